// Where each child stands after a restore: in the list of the household her link names and in no
// other, by the store's one rule of the lists (AccountSupport::listedOnlyIn). The restored table
// decides: a Students restore puts a child into the list of the household her row names, a
// Families restore links the members its lists name and unlinks those it no longer lists. The
// plan says which children the restore places, and names each whose household changes.
#include "store/restore/table_restore_plan.h"

#include "app/money.h"
#include "store/account_support.h"

#include <QSet>
#include <map>

namespace TableRestorePlan {

namespace {

using AccountSupport::ListRow;

// The member lists as they stand once the rows are written, before any child is placed: found by
// the accounts they name and by household.
class Lists {
public:
    void add(const ListRow& row)
    {
        m_rows.push_back(row);
        index(m_rows.size() - 1, true);
        if (const auto h = AccountSupport::familyNumber(row.household))
            m_ofHousehold[*h].push_back(m_rows.size() - 1);
    }
    // Every row that names the account and every row of the household, the household's in key order.
    QVector<ListRow> rowsFor(qint64 account, qint64 household) const
    {
        QVector<ListRow> rows;
        std::map<qint64, qsizetype> byKey;  // in key order, once each
        for (const qsizetype i : m_naming.value(account))
            byKey.emplace(m_rows.at(i).key, i);
        for (const qsizetype i : m_ofHousehold.value(household))
            byKey.emplace(m_rows.at(i).key, i);
        for (const auto& [key, i] : byKey)
            rows << m_rows.at(i);
        return rows;
    }
    void rewrite(qint64 key, const QString& list)
    {
        for (qsizetype i = 0; i < m_rows.size(); ++i)
            if (m_rows.at(i).key == key) {
                index(i, false);
                m_rows[i].list = list;
                index(i, true);
            }
    }
    // Every list that names the number, with it put to `to` (nothing: taken out).
    void renumber(qint64 from, std::optional<qint64> to)
    {
        const QSet<qsizetype> naming = m_naming.value(from);
        for (const qsizetype i : naming)
            rewrite(m_rows.at(i).key, AccountSupport::listRewritten(m_rows.at(i).list, from, to));
    }
    // The rows whose lists name the account.
    QVector<ListRow> naming(qint64 account) const
    {
        QVector<ListRow> rows;
        for (const qsizetype i : m_naming.value(account))
            rows << m_rows.at(i);
        return rows;
    }

private:
    void index(qsizetype i, bool in)
    {
        for (const QString& id : AccountSupport::memberIds(m_rows.at(i).list))
            if (const auto n = AccountSupport::accountNumber(id)) {
                if (in)
                    m_naming[*n].insert(i);
                else
                    m_naming[*n].remove(i);
            }
    }
    QVector<ListRow> m_rows;
    QHash<qint64, QSet<qsizetype>> m_naming;
    QHash<qint64, QVector<qsizetype>> m_ofHousehold;
};

// "Amy Doe", as the office says a child's name.
QString childName(const QStringList& names)
{
    const QString firstName = names.value(1).trimmed(), lastName = names.value(0).trimmed();
    return firstName.isEmpty() ? lastName : lastName.isEmpty() ? firstName : firstName + QLatin1Char(' ') + lastName;
}

QString family(qint64 number)
{
    return QStringLiteral("family ") + QString::number(number);
}

// What becomes of a child, in words: her link from one household to another (from: the one she
// is linked to now, none for a record the restore adds), or, where her household stays, the lists
// she leaves or is put back into (before and after: the rows that list her, by key). Empty when
// nothing the office sees changes. back: the file says which record it meant, so that she goes
// back where she stood; a file that names its records by number alone only moves her.
QString moveWords(const QString& child, std::optional<qint64> from, qint64 to, const QVector<ListRow>& before,
                  const QVector<ListRow>& after, bool back)
{
    if (from && *from != to) {
        if (*from > 0 && to > 0)
            return child + (back ? QStringLiteral(" goes back from ") : QStringLiteral(" moves from ")) + family(*from) +
                   QStringLiteral(" to ") + family(to);
        if (to > 0)
            return child + (back ? QStringLiteral(" goes back to ") : QStringLiteral(" is linked to ")) + family(to);
        return child + QStringLiteral(" leaves ") + family(*from);
    }
    const auto households = [](const QVector<ListRow>& rows, const QVector<ListRow>& but) {
        QStringList numbers;
        for (const ListRow& r : rows) {
            const bool kept = std::any_of(but.cbegin(), but.cend(), [&](const ListRow& b) { return b.key == r.key; });
            const auto h = AccountSupport::familyNumber(r.household);
            if (!kept && h && !numbers.contains(family(*h)))
                numbers << family(*h);
        }
        return numbers;
    };
    const QStringList left = households(before, after), joined = from ? households(after, before) : QStringList();
    QStringList said;
    if (!left.isEmpty())
        said << QStringLiteral("leaves the list of ") + left.join(QStringLiteral(" and of "));
    if (!joined.isEmpty())
        said << (back ? QStringLiteral("is put back in the list of ") : QStringLiteral("is put in the list of ")) +
                    joined.join(QStringLiteral(" and of "));
    return said.isEmpty() ? QString() : child + QLatin1Char(' ') + said.join(QStringLiteral(" and "));
}

// Whether the account under a member's number now is plainly not the one a household's list
// meant: she is linked to another stored household of her surname, and the list's household is
// not of it.
bool plainlyAnothers(const Holder& member, const Row& household, const Named& named)
{
    const auto h = AccountSupport::familyNumber(Money::trimBlanks(member.household));
    if (!h || *h <= 0 || QString::number(*h) == household.number)
        return false;
    const Holder* linked = named.households.ofNumber(QString::number(*h));
    const auto same = [](const QString& a, const QString& b) {
        return a.simplified().compare(b.simplified(), Qt::CaseInsensitive) == 0;
    };
    const QString surname = member.names.value(0);
    return linked && !surname.trimmed().isEmpty() && same(surname, linked->names.value(0)) &&
           !same(surname, household.names.value(0));
}

// The rows whose lists change so that the account stands in the household's list only.
QVector<ListRow> placing(const Lists& lists, qint64 account, qint64 household)
{
    const QVector<ListRow> around = lists.rowsFor(account, household);
    return around.isEmpty() ? QVector<ListRow>() : AccountSupport::listedOnlyIn(around, account, household);
}

}  // namespace

void place(const QString& table, const File& file, const Stored& now, Plan& p)
{
    const bool students = isTable(table, "Students");
    const bool families = isTable(table, "Families");
    if (!students && !families)
        return;
    const QStringList& header = file.header;
    const qsizetype naming = columnIndex(header, students ? QStringLiteral("FamilyID") : QStringLiteral("Students"));
    if (naming < 0)
        return;
    const Named& named = now.named;
    const QVector<Row>& stored = now.rows;
    // Whether the file says, beside the numbers of the column, which record each meant.
    bool back = false;
    const QVector<Reference>& references = TableRestorePlan::references(table);
    for (qsizetype r = 0; r < references.size(); ++r)
        if (references.at(r).column.compare(header.at(naming), Qt::CaseInsensitive) == 0)
            back = file.referencesIdentified.value(r) || (p.keys == FileKeys::Own && file.referencesKeyed.value(r));
    const auto householdOf = [](const QString& link) -> qint64 {
        const auto h = AccountSupport::familyNumber(Money::trimBlanks(link));
        return h && *h > 0 ? *h : 0;
    };
    // The household an account is linked to now (0: none).
    const auto linkOf = [&](qint64 account) -> qint64 {
        const Holder* a = named.accounts.ofKey(account);
        return a ? householdOf(a->household) : 0;
    };
    // The records the restore takes away, each with what goes with it.
    QSet<qint64> numbersGoing, rowsGoing;
    for (const qsizetype s : std::as_const(p.removed))
        rowsGoing.insert(stored.at(s).key);
    for (const qsizetype s : std::as_const(p.recordsGone))
        if (const auto n = AccountSupport::accountNumber(stored.at(s).number))
            numbersGoing.insert(*n);

    // The lists as they are now, for what the office sees change.
    Lists before;
    for (const ListRow& row : named.lists)
        before.add(row);
    const auto listedNow = [&](const QString& numberNow) {
        const auto n = AccountSupport::accountNumber(numberNow);
        return n ? before.naming(*n) : QVector<ListRow>();
    };
    Lists lists;
    if (students) {
        // The lists stay; what goes with an account taken away, or moves with its number, goes
        // and moves in them as the store's events carry it.
        for (const ListRow& row : named.lists)
            lists.add(row);
        for (const qint64 n : std::as_const(numbersGoing))
            lists.renumber(n, std::nullopt);
        for (const NumberMove& m : std::as_const(p.numberMoves))
            lists.renumber(m.from, m.through);
        for (const NumberMove& m : std::as_const(p.numberMoves))
            lists.renumber(m.through, m.to);
        for (qsizetype f = 0; f < p.rows.size(); ++f) {
            const Row& row = p.rows.at(f);
            const auto number = AccountSupport::accountNumber(row.number);
            if (p.skip.at(f) || !number)
                continue;
            const qint64 household = householdOf(row.values.at(naming));
            const qsizetype s = p.matched.storedOf.at(f);
            const QVector<ListRow> changed = placing(lists, *number, household);
            const std::optional<qint64> from =
                s >= 0 ? std::optional<qint64>(linkOf(stored.at(s).key)) : std::nullopt;
            if (changed.isEmpty() && (!from || *from == household))
                continue;
            p.placements.push_back({s >= 0 ? stored.at(s).key : 0, row.number, household, false});
            for (const ListRow& r : changed)
                lists.rewrite(r.key, r.list);
            // A record the restore adds had no places; what a list holds under its number now
            // is another's, or left by a record gone.
            const QVector<ListRow> was = s >= 0                                         ? listedNow(stored.at(s).number)
                                         : named.accounts.ofNumber(row.number) != nullptr ? QVector<ListRow>()
                                                                                        : listedNow(row.number);
            if (const QString words = moveWords(childName(row.names), from, household, was, lists.naming(*number), back);
                !words.isEmpty())
                p.difference.moves.add([&] { return words; });
        }
        return;
    }

    // A Families restore: the file's rows take the place of the stored ones, the stored rows it
    // takes away go, and what a household taken away or renumbered leaves in the links follows
    // it. Each household row, by its key after the restore (a row added without one of its own:
    // after every stored key).
    qint64 lastKey = 0;
    for (const ListRow& row : named.lists)
        lastKey = std::max(lastKey, row.key);
    QHash<qint64, qsizetype> storedRow;  // stored key -> file row writing it
    QVector<std::pair<qint64, ListRow>> rows;  // key -> row
    QHash<qint64, qint64> keyOfRestored;      // file row -> its key after the restore
    QSet<QString> listsTakenFrom;             // households whose restored lists lost a member plainly another's
    for (qsizetype f = 0; f < p.rows.size(); ++f) {
        if (p.skip.at(f))
            continue;
        const qsizetype s = p.matched.storedOf.at(f);
        const qint64 key = s >= 0 ? stored.at(s).key
                                  : p.keys != FileKeys::None && p.rows.at(f).key > 0 && !p.matched.keyTaken.at(f)
                                      ? p.rows.at(f).key
                                      : ++lastKey + 1000000000000LL;
        if (s >= 0)
            storedRow.insert(key, f);
        keyOfRestored.insert(f, key);
        // A member no account holds leaves the list, as the resynchronisation would take her out;
        // so does one a file without identities names by a number that is plainly another child's
        // now (a swap, a number given again): linked to a household of her surname, not to this one.
        Row& row = p.rows[f];
        QStringList kept;
        for (const QString& id : AccountSupport::memberIds(row.values.at(naming))) {
            const auto n = AccountSupport::accountNumber(id);
            const Holder* member = n ? named.accounts.ofNumber(QString::number(*n)) : nullptr;
            if (!member) {
                p.linksLeftOut << id + QStringLiteral(" from family ") + shownRecord(row);
            } else if (!back && plainlyAnothers(*member, row, named)) {
                p.linksNotTheirs << id + QStringLiteral(" from family ") + shownRecord(row);
                listsTakenFrom.insert(row.number);
            } else {
                kept << QString::number(*n);
            }
        }
        if (kept != AccountSupport::memberIds(row.values.at(naming))) {
            row.values[naming] = AccountSupport::memberList(kept);
            if (s >= 0 && !p.writes.value(f).contains(naming))
                p.writes[f] << naming;
        }
        rows.push_back({key, {key, row.number, row.values.at(naming)}});
    }
    for (const ListRow& row : named.lists)
        if (!rowsGoing.contains(row.key) && !storedRow.contains(row.key))
            rows.push_back({row.key, row});
    std::sort(rows.begin(), rows.end(), [](const auto& x, const auto& y) { return x.first < y.first; });
    for (const auto& [key, row] : rows)
        lists.add(row);
    // What each household number names after the restore: the renumbered follow their records.
    QHash<qint64, qint64> movedTo;
    for (const NumberMove& m : std::as_const(p.numberMoves))
        movedTo.insert(m.from, m.to);
    // The households whose lists the file writes, by their number after; a list that lost a member
    // plainly another's does not say who its own are, and a child linked to it stays.
    QSet<qint64> restoredNumbers;
    for (auto it = keyOfRestored.cbegin(); it != keyOfRestored.cend(); ++it)
        if (const auto n = AccountSupport::accountNumber(p.rows.at(it.key()).number);
            n && !listsTakenFrom.contains(p.rows.at(it.key()).number))
            restoredNumbers.insert(*n);
    // The household whose restored list names the account, the last in the file's order.
    QHash<qint64, qint64> listedBy;
    for (qsizetype f = 0; f < p.rows.size(); ++f) {
        const auto n = AccountSupport::accountNumber(p.rows.at(f).number);
        if (p.skip.at(f) || !n)
            continue;
        for (const QString& id : AccountSupport::memberIds(p.rows.at(f).values.at(naming)))
            if (const auto a = AccountSupport::accountNumber(id))
                listedBy.insert(*a, *n);
    }
    // Each household's key now, and after the restore, by number: a child whose household was
    // only renumbered has not moved.
    const auto keyNow = [&](qint64 number) -> qint64 {
        const Holder* h = named.households.ofNumber(QString::number(number));
        return h ? h->key : 0;
    };
    QHash<qint64, qint64> keyAfter;
    for (const auto& [key, row] : rows)
        if (const auto n = AccountSupport::familyNumber(row.household); n && !keyAfter.contains(*n))
            keyAfter.insert(*n, key);

    QVector<qint64> keys = named.accounts.all().keys().toVector();
    std::sort(keys.begin(), keys.end());
    for (const qint64 key : std::as_const(keys)) {
        const Holder* a = named.accounts.ofKey(key);
        const auto number = a ? AccountSupport::accountNumber(a->number) : std::nullopt;
        if (!number)
            continue;
        const qint64 linkNow = linkOf(key);
        // Her link once the households the restore takes away have unlinked her and those it
        // renumbers have taken her along; then the household whose restored list names her, or
        // none where the household she names is one the file writes and its list leaves her out.
        const qint64 link = numbersGoing.contains(linkNow) ? 0 : movedTo.value(linkNow, linkNow);
        const qint64 target = listedBy.value(*number, restoredNumbers.contains(link) ? 0 : link);
        const QVector<ListRow> changed = placing(lists, *number, target);
        if (!changed.isEmpty() || target != link)
            p.placements.push_back({key, a->number, target, target != link});
        for (const ListRow& r : changed)
            lists.rewrite(r.key, r.list);
        // A household renumbered back is the same household.
        const bool same = linkNow == target || (linkNow > 0 && target > 0 && keyNow(linkNow) == keyAfter.value(target, -1));
        if (const QString words = moveWords(childName(a->names), same ? target : linkNow, target, listedNow(a->number),
                                            lists.naming(*number), back);
            !words.isEmpty())
            p.difference.moves.add([&] { return words; });
    }
}

}  // namespace TableRestorePlan
