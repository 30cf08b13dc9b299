// What a History restore with "Clear Table First" takes away: the stored rows the file does not
// hold, counted by kind with their money, for the question to name before they go.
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

}  // namespace

HistoryGone historyGone(const File& file, const Stored& now)
{
    HistoryGone gone;
    QVector<bool> numeric;
    qsizetype trans = -1, amount = -1, alaCarte = -1;
    for (qsizetype k = 0; k < file.header.size(); ++k) {
        const QString column = file.header.at(k).toLower();
        numeric << now.numeric.contains(column);
        if (column == QLatin1String("trans"))
            trans = k;
        else if (column == QLatin1String("amount"))
            amount = k;
        else if (column == QLatin1String("alacarte"))
            alaCarte = k;
    }
    // The file's rows, each matching one stored row at most.
    QHash<QString, qsizetype> held;
    for (const Row& r : file.rows)
        ++held[matchText(r.values, numeric)];
    QHash<QString, qsizetype> kindAt;
    for (const Row& r : now.rows) {
        const QString text = matchText(r.values, numeric);
        if (auto it = held.find(text); it != held.end() && *it > 0) {
            --*it;
            continue;
        }
        ++gone.rows;
        const QString code = trans >= 0 ? r.values.value(trans).trimmed() : QString();
        QString name = HistoryRows::ShownName(code, alaCarte >= 0 ? r.values.value(alaCarte) : QString());
        if (name.isEmpty())
            name = QStringLiteral("unnamed");
        auto at = kindAt.find(name);
        if (at == kindAt.end()) {
            at = kindAt.insert(name, gone.kinds.size());
            gone.kinds.push_back({name, 0, 0, true});
        }
        HistoryGone::Kind& kind = gone.kinds[*at];
        ++kind.rows;
        const Money::Amount money = Money::read(amount >= 0 ? r.values.value(amount) : QString());
        if (money.ok && kind.money)
            kind.money = Money::add(kind.cents, money.cents, &kind.cents);
        else
            kind.money = false;
    }
    std::stable_sort(gone.kinds.begin(), gone.kinds.end(),
                     [](const HistoryGone::Kind& a, const HistoryGone::Kind& b) { return a.rows > b.rows; });
    return gone;
}

}  // namespace TableRestorePlan
