/*
 * Turns stored history records into list lines and reshapes that list. FromRecords builds one
 * seven-cell line per record, with kind and amount made readable but the item text kept raw in the
 * last cell. WithItemRows unpacks that text into extra rows under the entry, and WithoutItemRows
 * takes them out again. RemoveKind and RowDetails go by the shown names, so the wordings from
 * ShownName are part of their logic and cannot be changed alone.
 */
#include "history/history_rows.h"

#include "app/app.h"

#include <QSet>
#include <cmath>

namespace HistoryRows {

namespace {

// An item text is a count and then the items, as in "2:::x:*:Cookie:*:0.50:::y:*:Juice:*:0.75".
// This mark separates count and items, the next one the parts of an item: name in part 1, price in
// part 2.
const QString FieldMark = QStringLiteral(":::");
const QString PartMark = QStringLiteral(":*:");

// An item count beyond this is no till's entry: it is cut here, so a damaged text cannot make
// the list (or a printout) grow without end.
constexpr int MaxItems = 1000;

QString nameOfCode(const QString& code)
{
    static const QHash<QString, QString> names{
        {QStringLiteral("L"), QStringLiteral("Lunch")},
        {QStringLiteral("B"), QStringLiteral("Breakfast")},
        {QStringLiteral("S"), QStringLiteral("Snack")},
        {QStringLiteral("M"), QStringLiteral("Milk")},
        {QStringLiteral("A"), QStringLiteral("Ala Carte")},
        {QStringLiteral("CL"), QStringLiteral("Change Lunches")},
        {QStringLiteral("CB"), QStringLiteral("Change Breakfasts")},
        {QStringLiteral("CS"), QStringLiteral("Change Snacks")},
        {QStringLiteral("CM"), QStringLiteral("Change Milks")},
        {QStringLiteral("CD"), QStringLiteral("Change Deposit")},
        {QStringLiteral("CLD"), QStringLiteral("Change Last Deposit")},
        {QStringLiteral("CLT"), QStringLiteral("Change LastTransDate")},
        {QStringLiteral("CBA"), QStringLiteral("Change Balance")},
        {QStringLiteral("CDT"), QStringLiteral("Change Deposit Total")},
        {QStringLiteral("CA"), QStringLiteral("Change Ala Carte")},
        {QStringLiteral("CT"), QStringLiteral("Change Teacher")},
        {QStringLiteral("DC"), QStringLiteral("Change Direct Correlation")},
        {QStringLiteral("AD"), QStringLiteral("Application Date")},
    };
    // Codes match in either case; an unknown one gives an empty text, which ShownName takes as the
    // sign to show the code itself.
    return names.value(code.toUpper());
}

}  // namespace

QString ShownName(const QString& trans, const QString& alaCarte)
{
    if (trans.compare(QLatin1String("D"), Qt::CaseInsensitive) == 0) {
        // For a deposit this field holds a reference instead of items; up to two characters count
        // as none. RowDetails compares with the two names returned here, so they must stay the
        // same in both places.
        if (alaCarte.size() > 2)
            return alaCarte.contains(QLatin1String("QEV"), Qt::CaseInsensitive) ? QStringLiteral("QEV-Deposit")
                                                                                : QStringLiteral("Deposit-REF");
        return QStringLiteral("Deposit");
    }
    const QString name = nameOfCode(trans);
    return name.isEmpty() ? trans : name;
}

QString ShownAmount(const QString& trans, const QString& amount)
{
    // A status change carries the new status code in its amount: every status of the program
    // is shown as written, never as a sum of money.
    static const QSet<QString> statusCodes{QStringLiteral("P1"), QStringLiteral("P2"), QStringLiteral("P3"),
                                           QStringLiteral("F"),  QStringLiteral("R"),  QStringLiteral("A"),
                                           QStringLiteral("R2"), QStringLiteral("CG"), QStringLiteral("AG"),
                                           QStringLiteral("X")};
    // The transaction code is compared without regard to case, but a status code must match
    // exactly: "p1" would be formatted as money.
    if (trans.compare(QLatin1String("CT"), Qt::CaseInsensitive) == 0 || statusCodes.contains(amount))
        return amount;
    return App::SDollars(amount);
}

bool IsDayList(const QString& caption)
{
    return caption.size() >= 11 && caption.left(11).compare(QLatin1String("All history"), Qt::CaseInsensitive) == 0;
}

QString DayText(const QDate& day)
{
    return day.toString(QStringLiteral("yyyy-MM-dd"));
}

QVector<HistoryLine> FromRecords(db::RecordSet* rows, bool dayList, const std::function<QString(const QString&)>& nameOf)
{
    QVector<HistoryLine> out;
    // A missing record set gives an empty list, the same as one without rows.
    if (!rows)
        return out;
    for (rows->moveFirst(); !rows->eof(); rows->moveNext()) {
        const QString id = rows->text(QStringLiteral("HistoryID"));
        const QString alaCarte = rows->text(QStringLiteral("AlaCarte"));
        const QString trans = rows->text(QStringLiteral("Trans"));
        HistoryLine line;
        line.tag = rows->text(QStringLiteral("rowid"));
        // The order of the cells is fixed: printing, mail and the functions below read them by
        // position. In a day list the second cell holds the name instead of the date, and nameOf
        // is called in that case alone.
        line.cells = QStringList{id,
                                 dayList ? nameOf(id) : rows->text(QStringLiteral("TransDate")),
                                 ShownName(trans, alaCarte),
                                 ShownAmount(trans, rows->text(QStringLiteral("Amount"))),
                                 rows->text(QStringLiteral("Balance")),
                                 rows->text(QStringLiteral("MealDate")),
                                 alaCarte};
        out.push_back(line);
    }
    return out;
}

int ItemCount(const QString& text)
{
    if (!text.contains(FieldMark))
        return 0;
    // The count is taken from the text and not checked against the items that follow: "2.9:::"
    // counts 2 and "5000:::" is cut to 1000.
    const double n = std::trunc(NumericValue(text.section(FieldMark, 0, 0)));
    if (n <= 0)
        return 0;
    return n > MaxItems ? MaxItems : static_cast<int>(n);
}

QStringList Item(const QString& text, int k)
{
    const QStringList fields = text.split(FieldMark);
    // k starts at 1, since field 0 is the count. Past the last item the result has no name or
    // price, so callers read empty texts instead of failing.
    return fields.value(k).split(PartMark);
}

QVector<HistoryLine> WithoutItemRows(const QVector<HistoryLine>& lines)
{
    QVector<HistoryLine> out;
    for (const HistoryLine& l : lines)
        if (!l.isItemRow())
            out.push_back(l);
    return out;
}

QVector<HistoryLine> WithItemRows(const QVector<HistoryLine>& lines)
{
    QVector<HistoryLine> out;
    // Item rows already present are removed first, so expanding an expanded list does not double
    // them.
    for (const HistoryLine& l : WithoutItemRows(lines)) {
        out.push_back(l);
        const QString text = l.cell(ItemsColumn);
        const int count = ItemCount(text);
        // A single item is the entry itself; only lists of two or more are opened up.
        if (count < 2 || !text.contains(PartMark))
            continue;
        // The till stores the newest item first; shown under the entry, the oldest comes first.
        for (int k = count; k >= 1; --k) {
            const QStringList item = Item(text, k);
            HistoryLine row;
            // The name and price sit in the kind and amount columns. The empty first cell matters:
            // HistoryPrint::Dump skips such rows because it prints the items from the entry
            // itself.
            row.cells = QStringList{QString(), QString(), item.value(1), QStringLiteral("     ") + App::SDollars(item.value(2)),
                                    QString(), QString(), QString()};
            out.push_back(row);
        }
    }
    return out;
}

QString KindLetter(const QString& choice)
{
    static const QHash<QString, QString> letters{
        {QStringLiteral("Remove Lunches"), QStringLiteral("L")},  {QStringLiteral("Remove Breakfasts"), QStringLiteral("B")},
        {QStringLiteral("Remove Snacks"), QStringLiteral("S")},   {QStringLiteral("Remove Changes"), QStringLiteral("C")},
        {QStringLiteral("Remove Deposits"), QStringLiteral("D")}, {QStringLiteral("Remove Ala Carte"), QStringLiteral("A")},
        {QStringLiteral("Remove Milk"), QStringLiteral("M")},
    };
    // A choice not in the table gives an empty letter, which RemoveKind handles as a case of its
    // own.
    return letters.value(choice);
}

QVector<HistoryLine> RemoveKind(const QVector<HistoryLine>& lines, const QString& choice)
{
    const QString letter = KindLetter(choice);
    QVector<HistoryLine> out;
    for (const HistoryLine& l : lines) {
        const QString name = l.cell(2);
        // The first letter of the shown name is compared, not the stored code, so "C" removes all
        // the "Change ..." kinds at once. Without a letter, just the lines with an empty name go.
        const bool drop = letter.isEmpty() ? name.isEmpty() : name.left(1).compare(letter, Qt::CaseInsensitive) == 0;
        if (!drop)
            out.push_back(l);
    }
    return out;
}

std::optional<QString> RowDetails(const QString& shownName, const QString& itemsText)
{
    const QString cr = QStringLiteral("\r");
    // Both deposit names are tested before the count, because a reference is no item list and
    // would otherwise end as having no details. A plain "Deposit" has too short a text to hold
    // items and gives none.
    if (shownName.compare(QLatin1String("QEV-Deposit"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("Your QEV-Deposit Transaction_ID is : ") + cr + itemsText;
    if (shownName.compare(QLatin1String("Deposit-REF"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("Deposit Reference: ") + cr + itemsText;
    const int count = ItemCount(itemsText);
    if (count <= 0)
        return std::nullopt;
    QString text = QStringLiteral("Ala Carte Items:") + cr;
    // Items appear in stored order here, the reverse of the rows WithItemRows makes.
    for (int k = 1; k <= count; ++k)
        text += QStringLiteral("     ") + Item(itemsText, k).value(1) + cr;
    return text;
}

}  // namespace HistoryRows

QString HistoryNames::operator()(const QString& id)
{
    const auto it = m_names.constFind(id);
    if (it != m_names.constEnd())
        return *it;
    // An ID without a name stands for itself, and that answer is kept as well, so a repeated
    // unknown ID is looked up once. A name changed afterwards is not noticed by this object.
    const QString name = m_lookUp(id).value_or(id);
    m_names.insert(id, name);
    return name;
}
