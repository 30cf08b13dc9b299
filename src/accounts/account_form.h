#pragma once

#include <QString>
#include <QStringList>
#include <QVector>
#include <array>
#include <optional>

// The rules of the account form that need no window: required fields, status and track names,
// block flags, the family balance text, the list's alphabetical place and the filter menus.
namespace AccountForm {

// The status codes that an added or saved account may carry.
const QStringList& acceptedStatuses();

// True when the five required fields hold: first and last name and class not empty, the ID a
// whole number above 0 (digits only), the status one of the accepted codes (letter case ignored,
// no blanks around it).
bool requiredFieldsValid(const QString& id, const QString& last, const QString& first, const QString& teacher,
                         const QString& status);

// The account number of a typed ID: digits only ("025" is 25), above 0. Blanks or letters make
// no ID.
std::optional<qint64> typedId(const QString& text);

// The status name shown beside the code when an account is loaded: empty for no known code.
QString loadedStatusName(const QString& code);
// The status name shown when the status field is left; nullopt (the caller beeps twice) for an
// empty code or one outside the table.
std::optional<QString> typedStatusName(const QString& code);

// "1*" or "0*" per flag: lunch, breakfast, a la carte, milk.
QString blockFlags(const std::array<bool, 4>& blocked);
// The four flags of a stored text: a flag is set when its field is exactly "1".
std::array<bool, 4> parseBlockFlags(const QString& text);

// A family balance with the mask "-$##.00": -$3.00, $.00, $1234.50.
QString familyMoney(const QString& amount);

// The account list's order of two rows as it shows them ({ID, Last, First}): by last name, then
// first name, then ID, so that children of one last name keep their places from fill to fill and
// save to save. Below 0, 0 or above 0 as a comes before, with or after b.
int listOrder(const QStringList& a, const QStringList& b);
// Where a new row goes in the list: before the first row that comes after it, else at the end.
int insertPosition(const QVector<QStringList>& rows, const QStringList& row);

// The member IDs of a family's member list to show as siblings of the account: the count field
// names how many follow; the account itself and empty fields are left out.
QStringList siblingIds(const QString& memberList, const QString& accountId);

// The account ID at the start of a sibling row ("103 Ann Lee"), when it is one.
std::optional<qint64> siblingRowId(const QString& row);

// The status filter menu: caption, the code listed and the code its application must show
// (empty for no check).
struct StatusChoice {
    QString caption;
    QString code;
    QString check;
};
const QVector<StatusChoice>& statusChoices();

// The track filter menu: "Track 0", then "n-name" for every named track 1..6, with the track
// number of each item.
struct TrackChoice {
    QString caption;
    int track;
};
QVector<TrackChoice> trackChoices(const QVector<QString>& tracks);

// The name shown for a typed track: "Track Zero" for "0", the track's name for "1".."6";
// nullopt for any other text.
std::optional<QString> trackName(const QString& text, const QVector<QString>& tracks);

}  // namespace AccountForm
