#pragma once

#include <QString>

// Money of the postings, exact in cents.
namespace PostingMoney {

// The money text (App::SDollars form) of an amount in cents.
QString text(qint64 cents);

}  // namespace PostingMoney
