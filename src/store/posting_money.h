#pragma once

#include <QString>

// Money of the postings, exact in cents.
namespace PostingMoney {

// The money text (App::SDollars form) of an amount in cents.
QString text(qint64 cents);
// The stored amount plus a change in cents, as text; false (out untouched) when the sum would
// overflow, so a posting is refused rather than wrapping a balance round.
bool plus(const QString& stored, qint64 change, QString* out);

}  // namespace PostingMoney
