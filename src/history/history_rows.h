#pragma once

#include "platform/db/connection.h"

#include <QDate>
#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>
#include <functional>
#include <optional>

// One row of the history window's list: seven cells (ID, Date, Trans, Amount, Balance, Scan Date
// and the hidden item list or payment reference) and the History row's id as its tag. Item rows
// (the a la carte items shown under an entry) have an empty ID cell and no tag.
struct HistoryLine {
    QStringList cells;
    QVariant tag;

    QString cell(int column) const { return cells.value(column); }
    bool isItemRow() const { return cells.value(0).isEmpty(); }
};

// How the history list is filled, expanded and filtered; the window works on its rows through these.
namespace HistoryRows {

constexpr int Columns = 7;
constexpr int ItemsColumn = 6;

// The shown name of a transaction code (letter case ignored); a deposit by its reference.
QString ShownName(const QString& trans, const QString& alaCarte);
// The Amount cell: as stored for a class change and for a status code, else the money form.
QString ShownAmount(const QString& trans, const QString& amount);
// True when a caption marks a list of one day's rows of many accounts ("All history ...").
bool IsDayList(const QString& caption);
// The day as yyyy-mm-dd.
QString DayText(const QDate& day);

// The list rows of a record set of History rows, in its order. In a day list the Date cell holds
// the name that nameOf gives for the row's ID.
QVector<HistoryLine> FromRecords(db::RecordSet* rows, bool dayList, const std::function<QString(const QString&)>& nameOf);

// An item list ("count:::letter:*:name:*:price:::..."): its count, the whole part of the number
// before the first ":::" (0 without ":::"), and item k (1-based) as its ":*:" parts (empty for an
// item past the end of the text).
int ItemCount(const QString& text);
QStringList Item(const QString& text, int k);

// The list with one row per item under each a la carte entry of two or more items (earlier item
// rows removed first).
QVector<HistoryLine> WithItemRows(const QVector<HistoryLine>& lines);
QVector<HistoryLine> WithoutItemRows(const QVector<HistoryLine>& lines);
// The letter of a kind filter choice ("Remove Lunches" -> "L"); "" for "Remove Nothing".
QString KindLetter(const QString& choice);
// The list without the rows whose shown name begins with the choice's letter.
QVector<HistoryLine> RemoveKind(const QVector<HistoryLine>& lines, const QString& choice);
// The message a double-click on a row shows; nothing when the row has nothing to tell.
std::optional<QString> RowDetails(const QString& shownName, const QString& itemsText);

}  // namespace HistoryRows

// The Date cell of a day list: each ID's holder looked up once, without photos. A family row
// shows the family's name; an ID that names no account and no family shows the ID itself.
class HistoryNames {
public:
    explicit HistoryNames(std::function<std::optional<QString>(const QString&)> lookUp) : m_lookUp(std::move(lookUp)) {}
    QString operator()(const QString& id);

private:
    std::function<std::optional<QString>(const QString&)> m_lookUp;
    QHash<QString, QString> m_names;
};
