#pragma once

#include "mail/outgoing_email.h"

#include <QString>
#include <QStringList>
#include <optional>

struct PrefsRecord;

// What the settings window does with values, apart from its widgets.
namespace PrefsRules {

// Capacity of the stored lists: teachers are settings 500 to 699, grades 700 to 749.
constexpr int MaxTeachers = 200;
constexpr int MaxGrades = 50;

// The value the settings window shows for a settings number, from the settings held in App
// (flags as "1" or "0").
QString shown(int setting);
// Puts a control's value into the record the settings save writes.
void store(PrefsRecord& record, int setting, const QString& value);

// A meal price as it is shown once its field is left: a price (through the one money check:
// never negative, at most two decimals; an empty field is 0) with two decimals and at least one
// digit before the point ("##0.00"): "2.5" -> "2.50", "" -> "0.00". Any other text is kept as
// typed, so that the user can correct it; the close refuses it, naming the field.
QString rateText(const QString& text);
// An a la carte price: the same with no digit before the point below one ("##.00"): "" -> ".00".
QString priceText(const QString& text);

// A price field's text through the one money check, as the close stores it: never negative, an
// empty field is 0, and a text that is not yet a plain amount with two decimals takes the form of
// its field (rateText or priceText). Nothing, and *problem the message naming the field by its
// caption, when the text is no price.
std::optional<QString> checkedPrice(const QString& caption, const QString& text, bool rate, QString* problem);

// The largest value of the counts of the "General" tab: 330 Meal Flag and 341 Print History Qty
// (Money::MaxCount), 331 Ririr Hist QTY (30); 0 for a setting that is no count.
qint64 countMax(int setting);

// The check of a stored setting's value, the one the settings window gives what is typed into
// it: the prices (101 to 140, 251 to 276: never negative, at most two decimals, empty is 0), the
// counts (330, 331, 341) and the last online deposit (412). Why the value cannot be used
// ("is negative"), or empty when it passes or the setting holds no figure.
QString storedProblem(int setting, const QString& value);
// Where the user sees and corrects a setting, for a message: "the Lunch price for Pay-1 on the
// Rates tab of Preferences".
QString settingPlace(int setting);
// What the user is told of a setting whose value fails its check: "The Lunch price for Pay-1 on
// the Rates tab of Preferences: the stored value "x" is not a number."; empty when it passes.
QString unusableText(int setting, const QString& value);

// A setting as the user knows it in Preferences, by its caption there: "Lunch price for Pay-1",
// "Free", "Give Change", "Teachers".
QString settingCaption(int setting);

// The history-days rule, on the field's text before a key takes effect: a number above 30 or
// below 0 empties the field. Returns the text the field keeps.
QString ririrGuard(const QString& text);

// The last online deposit: empty, or a date yyyy-mm-dd with an optional time hh:mm or hh:mm:ss.
bool isDepositDate(const QString& text);

// The fixed grade lists of "Short Names" and "Long Names".
const QStringList& shortGrades();
const QStringList& longGrades();

// The status-code fields in the order that Return moves through, back to the first.
const QStringList& codeRing();

// The test message of the "Email Info" tab, from the fields as they stand.
OutgoingEmail testEmail(const QString& returnAddress, const QString& testAddress, const QString& userName,
                        const QString& server, const QString& password);
// The outcome of a test: 0 sent, anything else libcurl's error code.
QString testOutcome(int result);
// The advice shown by "Gmail Issues".
QString gmailAdvice();

}  // namespace PrefsRules
