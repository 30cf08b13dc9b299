// History rows in the restore's words: those a History restore with "Clear Table First" takes
// away (the stored rows the file does not hold), and those a record taken away leaves under a
// number that another record takes; counted by kind as an office names them, with their money.
#include "store/restore/table_restore_plan.h"

#include "app/money.h"
#include "history/history_rows.h"

#include <algorithm>

namespace TableRestorePlan {

namespace {

// A row's values as one text to match by, numbers in one form whatever form wrote them ("5",
// "5.0"), so that a row the file holds is known as stored.
QString matchText(const QStringList& values, const QVector<bool>& numeric)
{
    QStringList out;
    out.reserve(values.size());
    for (qsizetype k = 0; k < values.size(); ++k) {
        bool ok = false;
        const double n = numeric.value(k) ? values.at(k).trimmed().toDouble(&ok) : 0.0;
        out << (ok ? QString::number(n, 'g', 17) : values.at(k));
    }
    return out.join(QChar(0x1f));
}

// A kind of history row as an office names it, for one row and for several, and whether its
// amount is money (a correction's amount is the value it set: a count, a class, a status).
struct KindWords {
    QString one, many;
    bool money = false;
    QString after = {};  // what follows the count and the money: " charged to the family of Amy"
};

// By the name the History window shows for the row, so that a deposit's reference tells a deposit
// from an online payment as it does there.
KindWords kindWords(const QString& trans, const QString& alaCarte)
{
    static const QHash<QString, KindWords> kinds{
        {QStringLiteral("Lunch"), {QStringLiteral("lunch"), QStringLiteral("lunches"), true}},
        {QStringLiteral("Breakfast"), {QStringLiteral("breakfast"), QStringLiteral("breakfasts"), true}},
        {QStringLiteral("Snack"), {QStringLiteral("snack"), QStringLiteral("snacks"), true}},
        {QStringLiteral("Milk"), {QStringLiteral("milk"), QStringLiteral("milks"), true}},
        {QStringLiteral("Ala Carte"), {QStringLiteral("a la carte sale"), QStringLiteral("a la carte sales"), true}},
        {QStringLiteral("Deposit"), {QStringLiteral("deposit"), QStringLiteral("deposits"), true}},
        {QStringLiteral("Deposit-REF"),
         {QStringLiteral("deposit with a reference"), QStringLiteral("deposits with a reference"), true}},
        {QStringLiteral("QEV-Deposit"), {QStringLiteral("online payment"), QStringLiteral("online payments"), true}},
        {QStringLiteral("Year End Balance"),
         {QStringLiteral("year-end carry-over"), QStringLiteral("year-end carry-overs"), true}},
        {QStringLiteral("Change Lunches"),
         {QStringLiteral("correction of the lunch count"), QStringLiteral("corrections of the lunch count")}},
        {QStringLiteral("Change Breakfasts"),
         {QStringLiteral("correction of the breakfast count"), QStringLiteral("corrections of the breakfast count")}},
        {QStringLiteral("Change Snacks"),
         {QStringLiteral("correction of the snack count"), QStringLiteral("corrections of the snack count")}},
        {QStringLiteral("Change Milks"),
         {QStringLiteral("correction of the milk count"), QStringLiteral("corrections of the milk count")}},
        {QStringLiteral("Change Ala Carte"),
         {QStringLiteral("correction of the a la carte total"), QStringLiteral("corrections of the a la carte total")}},
        {QStringLiteral("Change Deposit"),
         {QStringLiteral("correction of the last deposit"), QStringLiteral("corrections of the last deposit")}},
        {QStringLiteral("Change Last Deposit"),
         {QStringLiteral("correction of the last deposit's date"), QStringLiteral("corrections of the last deposit's date")}},
        {QStringLiteral("Change LastTransDate"),
         {QStringLiteral("correction of the last transaction's date"),
          QStringLiteral("corrections of the last transaction's date")}},
        {QStringLiteral("Change Balance"),
         {QStringLiteral("correction of the balance"), QStringLiteral("corrections of the balance")}},
        {QStringLiteral("Change Deposit Total"),
         {QStringLiteral("correction of the deposit total"), QStringLiteral("corrections of the deposit total")}},
        {QStringLiteral("CFB"),
         {QStringLiteral("correction of the family balance"), QStringLiteral("corrections of the family balance")}},
        {QStringLiteral("Change Teacher"), {QStringLiteral("class change"), QStringLiteral("class changes")}},
        {QStringLiteral("Change Status"), {QStringLiteral("status change"), QStringLiteral("status changes")}},
        {QStringLiteral("Change Direct Correlation"),
         {QStringLiteral("change of direct correlation"), QStringLiteral("changes of direct correlation")}},
        {QStringLiteral("Application Date"), {QStringLiteral("application date"), QStringLiteral("application dates")}},
    };
    const QString code = trans.trimmed();
    // A household's row of a member's meal: the meal's letter, "--" and the member's first name.
    if (const qsizetype cut = code.indexOf(QLatin1String("--")); cut > 0) {
        const auto meal = kinds.constFind(HistoryRows::ShownName(code.left(cut), QString()));
        if (meal != kinds.cend() && meal->money) {
            const QString first = code.mid(cut + 2).trimmed();
            const QString charged = first.isEmpty() ? QStringLiteral(" charged to the family")
                                                    : QStringLiteral(" charged to the family of ") + first;
            return {meal->one, meal->many, true, charged};
        }
    }
    if (const auto it = kinds.constFind(HistoryRows::ShownName(code, alaCarte)); it != kinds.cend())
        return *it;
    return {QStringLiteral("row of another kind"), QStringLiteral("rows of another kind")};
}

}  // namespace

void HistoryByKind::add(const QString& trans, const QString& amount, const QString& alaCarte)
{
    ++rows;
    const KindWords words = kindWords(trans, alaCarte);
    auto at = std::find_if(kinds.begin(), kinds.end(),
                           [&](const Kind& k) { return k.one == words.one && k.after == words.after; });
    if (at == kinds.end())
        at = kinds.insert(kinds.end(), Kind{words.one, words.many, words.after, 0, 0, words.money});
    ++at->rows;
    const Money::Amount money = Money::read(amount);
    if (money.ok && at->money)
        at->money = Money::add(at->cents, money.cents, &at->cents);
    else
        at->money = false;
}

QString HistoryByKind::inWords() const
{
    QVector<Kind> sorted = kinds;
    std::stable_sort(sorted.begin(), sorted.end(), [](const Kind& a, const Kind& b) { return a.rows > b.rows; });
    QStringList parts;
    for (const Kind& k : std::as_const(sorted))
        parts << QString::number(k.rows) + QLatin1Char(' ') + (k.rows == 1 ? k.one : k.many) +
                     (k.money ? QStringLiteral(" of ") + Money::plain(k.cents) +
                                    (k.rows == 1 ? QString() : QStringLiteral(" in all"))
                              : QString()) +
                     k.after;
    if (parts.size() <= 1)
        return parts.join(QString());
    const QString last = parts.takeLast();
    return parts.join(QStringLiteral(", ")) + QStringLiteral(" and ") + last;
}

HistoryByKind historyGone(const QStringList& header, const QVector<Row>& rows, const Stored& now)
{
    HistoryByKind gone;
    QVector<bool> numeric;
    qsizetype trans = -1, amount = -1, alaCarte = -1;
    for (qsizetype k = 0; k < header.size(); ++k) {
        const QString column = header.at(k).toLower();
        numeric << now.numeric.contains(column);
        if (column == QLatin1String("trans"))
            trans = k;
        else if (column == QLatin1String("amount"))
            amount = k;
        else if (column == QLatin1String("alacarte"))
            alaCarte = k;
    }
    // The rows the restore writes, each matching one stored row at most.
    QHash<QString, qsizetype> held;
    for (const Row& r : rows)
        ++held[matchText(r.values, numeric)];
    for (const Row& r : now.rows) {
        const QString text = matchText(r.values, numeric);
        if (auto it = held.find(text); it != held.end() && *it > 0) {
            --*it;
            continue;
        }
        gone.add(r.values.value(trans), r.values.value(amount), r.values.value(alaCarte));
    }
    return gone;
}

}  // namespace TableRestorePlan
