/*
 * Turns what the account window's boxes show into decisions and texts: whether the required fields
 * hold, what a status or track code is called, how four block flags pack into one text, where a
 * row belongs in the sorted list. The functions take plain strings and lists and touch no widget
 * and no record, so the window passes in its texts and acts on the results itself. Typed IDs and
 * sibling rows go through the same ID check, and both status names come from one table. Nothing is
 * kept between calls but constant tables.
 */
#include "accounts/account_form.h"

#include "app/app.h"
#include "store/account_support.h"
#include "ui/name_order.h"

#include <QRegularExpression>

namespace AccountForm {

const QStringList& acceptedStatuses()
{
    static const QStringList codes{QStringLiteral("F"),  QStringLiteral("R"),  QStringLiteral("R2"), QStringLiteral("P1"),
                                   QStringLiteral("P2"), QStringLiteral("P3"), QStringLiteral("A"),  QStringLiteral("AG"),
                                   QStringLiteral("CG"), QStringLiteral("X")};
    return codes;
}

std::optional<qint64> typedId(const QString& text)
{
    // The form takes digits only; the number itself passes the program's account-number check.
    static const QRegularExpression digits(QStringLiteral("^[0-9]+$"));
    // An empty text fails here as well, because the pattern asks for at least one digit.
    if (!digits.match(text).hasMatch())
        return std::nullopt;
    return AccountSupport::accountNumber(text);
}

bool requiredFieldsValid(const QString& id, const QString& last, const QString& first, const QString& teacher,
                         const QString& status)
{
    const bool names = !first.isEmpty() && !last.isEmpty();
    const bool idOk = typedId(id).has_value();
    const bool classOk = !teacher.isEmpty();
    const bool statusOk = acceptedStatuses().contains(status.toUpper());
    return names && idOk && classOk && statusOk;
}

namespace {

// loaded is the name loadedStatusName returns, typed the one typedStatusName returns. They differ
// for R2 alone: "Reduced-2" against "Reduced2".
struct StatusName {
    const char* code;
    const char* loaded;
    const char* typed;
};

const StatusName kStatusNames[] = {
    {"F", "Free", "Free"},           {"R", "Reduced", "Reduced"},         {"R2", "Reduced-2", "Reduced2"},
    {"P1", "Pay 1", "Pay 1"},        {"P2", "Pay 2", "Pay 2"},            {"P3", "Pay 3", "Pay 3"},
    {"A", "Adult", "Adult"},         {"CG", "Child Guest", "Child Guest"}, {"AG", "Adult Guest", "Adult Guest"},
    {"X", "X-ed out", "X-ed out"},
};

// The pointer leads into the static table, so it stays valid for the whole run and the caller
// frees nothing. An empty or unlisted code gives null, which both callers test.
const StatusName* findStatus(const QString& code)
{
    const QString upper = code.toUpper();
    for (const StatusName& s : kStatusNames)
        if (upper == QLatin1String(s.code))
            return &s;
    return nullptr;
}

}  // namespace

QString loadedStatusName(const QString& code)
{
    const StatusName* s = findStatus(code);
    return s ? QLatin1String(s->loaded) : QString();
}

std::optional<QString> typedStatusName(const QString& code)
{
    const StatusName* s = findStatus(code);
    if (!s)
        return std::nullopt;
    return QString(QLatin1String(s->typed));
}

// The last flag gets its star too: lunch and milk blocked gives "1*0*0*1*".
QString blockFlags(const std::array<bool, 4>& blocked)
{
    QString out;
    for (bool b : blocked)
        out += b ? QStringLiteral("1*") : QStringLiteral("0*");
    return out;
}

// value(i) is empty past the end, so a short text leaves the missing flags clear: "1*0" sets lunch
// alone. The star that blockFlags puts last makes a fifth, empty field, which the loop does not
// reach.
std::array<bool, 4> parseBlockFlags(const QString& text)
{
    const QStringList fields = text.split(QLatin1Char('*'));
    std::array<bool, 4> flags{};
    for (int i = 0; i < 4; ++i)
        flags[i] = fields.value(i) == QLatin1String("1");
    return flags;
}

// The minus has to come off before the dollar sign goes on: "-3.00" becomes "-$" plus "3.00".
QString familyMoney(const QString& amount)
{
    const QString plain = App::SDollars(amount);
    if (plain.startsWith(QLatin1Char('-')))
        return QStringLiteral("-$") + plain.mid(1);
    return QLatin1Char('$') + plain;
}

int listOrder(const QStringList& a, const QStringList& b)
{
    // The first column that differs decides. A cell the row lacks compares as an empty text.
    for (const int column : {1, 2, 0})
        if (const int c = NameOrder::compare(a.value(column), b.value(column)); c != 0)
            return c;
    return 0;
}

// Relies on rows already standing in listOrder. An equal row does not stop the search, so the new
// one lands after its equals.
int insertPosition(const QVector<QStringList>& rows, const QStringList& row)
{
    for (int i = 0; i < rows.size(); ++i)
        if (listOrder(rows[i], row) > 0)
            return i;
    return static_cast<int>(rows.size());
}

// Field 0 is the count and the members start at field 1: "3:101:102:103" for account 102 gives 101
// and 103. The loop also stops at the last field, so a count that is too high reads nothing past
// the end, and fields beyond the count are ignored.
QStringList siblingIds(const QString& memberList, const QString& accountId)
{
    const QStringList fields = memberList.split(QLatin1Char(':'));
    const int count = static_cast<int>(NumericValue(fields.value(0)));
    QStringList ids;
    for (int i = 1; i <= count && i < fields.size(); ++i) {
        const QString member = fields[i];
        if (member.trimmed().isEmpty() || member.compare(accountId, Qt::CaseInsensitive) == 0)
            continue;
        ids << member;
    }
    return ids;
}

// A row without a blank is tried whole. That is how the pop-up's "...Siblings" caption comes out
// as no ID.
std::optional<qint64> siblingRowId(const QString& row)
{
    const qsizetype blank = row.indexOf(QLatin1Char(' '));
    return typedId(blank < 0 ? row : row.left(blank));
}

// The order is part of the contract: the window's menu hands back an entry's position in this
// list.
const QVector<StatusChoice>& statusChoices()
{
    static const QVector<StatusChoice> choices{
        {QStringLiteral("Free"), QStringLiteral("F"), QStringLiteral("F")},
        {QStringLiteral("Reduced"), QStringLiteral("R"), QStringLiteral("R")},
        {QStringLiteral("Reduced 2"), QStringLiteral("R2"), QStringLiteral("R")},
        {QStringLiteral("Pay 1"), QStringLiteral("P1"), QString()},
        {QStringLiteral("Pay 2"), QStringLiteral("P2"), QString()},
        {QStringLiteral("Pay 3"), QStringLiteral("P3"), QString()},
        {QStringLiteral("Adult"), QStringLiteral("A"), QString()},
        {QStringLiteral("X-ed Out"), QStringLiteral("X"), QString()},
    };
    return choices;
}

// With only tracks 1 and 3 named, the items at positions 0, 1 and 2 are tracks 0, 1 and 3, so each
// item has to carry its number.
QVector<TrackChoice> trackChoices(const QVector<QString>& tracks)
{
    QVector<TrackChoice> out{{QStringLiteral("Track 0"), 0}};
    for (int n = 1; n <= 6; ++n)
        if (!tracks.value(n).isEmpty())
            out.push_back({QString::number(n) + QLatin1Char('-') + tracks.value(n), n});
    return out;
}

// A track "1" to "6" without a name gives an empty text, not nullopt: the track is known, it just
// has no name.
std::optional<QString> trackName(const QString& text, const QVector<QString>& tracks)
{
    if (text == QLatin1String("0"))
        return QStringLiteral("Track Zero");
    if (text.size() == 1 && text[0] >= QLatin1Char('1') && text[0] <= QLatin1Char('6'))
        return tracks.value(text.toInt());
    return std::nullopt;
}

}  // namespace AccountForm
