#pragma once

#include <QString>

// The order in which people read names: accented letters with their plain letters (ÅSTRÖM among
// the A's, ŠTEFANEK among the S's, SÁNCHEZ before SANDERS... as a phone book has them), letter
// case ignored, digits within a text by their value. Code-point order would put every name with an
// accented initial after Z.
namespace NameOrder {

// Below 0, 0 or above 0 as a reads before, with or after b.
int compare(const QString& a, const QString& b);

// Whether a list column's text reads as a number (an ID, an amount of money such as "$1,234.50"
// or "-3.00", a count): such columns are ordered by value, not by their text.
bool isNumber(const QString& text);
// The value of such a text.
double numberValue(const QString& text);

}  // namespace NameOrder
