// The numbers inside a restored row: which record each one names, by the identity the program's
// own backups carry beside it (a keyed backup of the previous version: the lasting key), else by
// the number and names, and the number that record has now.
#include "store/restore/table_restore_plan.h"

#include "app/money.h"
#include "store/account_support.h"

#include <functional>

namespace TableRestorePlan {

namespace {

// "101" or "F57": the number and whether it names a household; nothing for a bulk account or a
// text that names no record.
struct EntryNumber {
    QString number;
    bool household = false;
};
std::optional<EntryNumber> entryNumber(const QString& value)
{
    const QString t = Money::trimBlanks(value);
    const bool household = t.startsWith(QLatin1Char('F'), Qt::CaseInsensitive);
    const auto n = AccountSupport::accountNumber(household ? t.mid(1) : t);
    if (!n)
        return std::nullopt;
    return EntryNumber{QString::number(*n), household};
}

// A name as writers store it: without quotes and backslashes, blanks made single, any case.
QString plainName(const QString& name)
{
    QString text = name;
    text.remove(QLatin1Char('\''));
    text.remove(QLatin1Char('\\'));
    text.remove(QLatin1Char('"'));
    return text.simplified().toLower();
}

std::optional<qint64> keyText(const QString& text)
{
    bool ok = false;
    const qint64 key = Money::trimBlanks(text).toLongLong(&ok);
    return ok && key > 0 ? std::optional<qint64>(key) : std::nullopt;
}

bool sameName(const QString& a, const QString& b)
{
    const QString x = plainName(a);
    return !x.isEmpty() && x == plainName(b);
}

// A name as an entry writes it: "Last, First", cut to 29 characters, or whole.
bool nameOf(const QString& entryName, const QString& last, const QString& first)
{
    const QString name = plainName(entryName);
    const QString full = last + QStringLiteral(", ") + first;
    return name == plainName(AccountSupport::firstCharacters(full, 29)) || name == plainName(full);
}

// What the number names, by the one rule: the record of the identity (or of the key; of an entry,
// whose name the file holds, when its number or name agree); else the stored record with the
// file's number whose names agree (entered again by hand). Gone: the file names a record that is
// not stored; NoneNamed: the file says the number named no record at the backup; NotSaid: the
// file carries nothing beside it. With emptyFallsBack, a cell beside the number left empty (by the
// backup, or by a spreadsheet) names the stored record with the file's number and names: Another
// when the record under the number has other names.
enum class Found { Record, Gone, NoneNamed, NotSaid, Another };
struct Resolved {
    Found found = Found::NotSaid;
    const Holder* holder = nullptr;
};
Resolved resolve(const Beside& beside, const Holders& holders, const QString& number,
                 const std::function<bool(const Holder&)>& agrees, bool keyChecked = false, bool emptyFallsBack = false)
{
    if (beside.kind == Beside::Nothing)
        return {};
    const std::optional<qint64> key = beside.kind == Beside::Key ? keyText(beside.text) : std::nullopt;
    const QString identity = beside.kind == Beside::Identity ? Money::trimBlanks(beside.text) : QString();
    if (!key && identity.isEmpty()) {
        const Holder* under = emptyFallsBack && !number.isEmpty() ? holders.ofNumber(number) : nullptr;
        if (!under)
            return {Found::NoneNamed, nullptr};
        return agrees(*under) ? Resolved{Found::Record, under} : Resolved{Found::Another, nullptr};
    }
    const Holder* named = key ? holders.ofKey(*key) : holders.ofIdentity(identity);
    // A key of the previous version's files may be another copy's record: beside an entry, whose
    // name the file holds, it is the one named only when its number or name agree.
    if (named && (!key || !keyChecked || named->number == number || agrees(*named)))
        return {Found::Record, named};
    const Holder* again = number.isEmpty() ? nullptr : holders.ofNumber(number);
    if (again && again != named && agrees(*again))
        return {Found::Record, again};
    return {Found::Gone, nullptr};
}

}  // namespace

void Holders::add(const Holder& holder)
{
    m_byKey.insert(holder.key, holder);
    const auto it = m_keyOfNumber.constFind(holder.number);
    if (!holder.number.isEmpty() && (it == m_keyOfNumber.cend() || holder.key < *it))
        m_keyOfNumber.insert(holder.number, holder.key);
    if (!holder.identity.isEmpty())
        m_keyOfIdentity.insert(holder.identity, holder.key);
}

const Holder* Holders::ofKey(qint64 key) const
{
    const auto it = m_byKey.constFind(key);
    return it == m_byKey.cend() ? nullptr : &*it;
}

const Holder* Holders::ofIdentity(const QString& identity) const
{
    const auto it = m_keyOfIdentity.constFind(identity);
    return it == m_keyOfIdentity.cend() ? nullptr : ofKey(*it);
}

const Holder* Holders::ofNumber(const QString& number) const
{
    const auto it = m_keyOfNumber.constFind(number);
    return it == m_keyOfNumber.cend() ? nullptr : ofKey(*it);
}

const QVector<Reference>& references(const QString& table)
{
    static const QVector<Reference> none;
    static const QVector<Reference> meal{
        {QStringLiteral("MealID"), QStringLiteral("MealID.rowid"), QStringLiteral("MealID.Guid"), Naming::Entry}};
    static const QVector<Reference> students{
        {QStringLiteral("FamilyID"), QStringLiteral("FamilyID.rowid"), QStringLiteral("FamilyID.Guid"), Naming::Household}};
    static const QVector<Reference> families{
        {QStringLiteral("Students"), QStringLiteral("Students.rowid"), QStringLiteral("Students.Guid"), Naming::Members}};
    // A history row names its account or household by number only.
    static const QVector<Reference> history{{QStringLiteral("HistoryID"), QString(), QStringLiteral("HistoryID.Guid"), Naming::Number}};
    if (table.compare(QLatin1String("Meal"), Qt::CaseInsensitive) == 0)
        return meal;
    if (table.compare(QLatin1String("Students"), Qt::CaseInsensitive) == 0)
        return students;
    if (table.compare(QLatin1String("Families"), Qt::CaseInsensitive) == 0)
        return families;
    if (table.compare(QLatin1String("History"), Qt::CaseInsensitive) == 0)
        return history;
    return none;
}

bool referenceKeyColumn(const QString& table, const QString& column)
{
    for (const Reference& r : references(table))
        if ((!r.keyColumn.isEmpty() && r.keyColumn.compare(column, Qt::CaseInsensitive) == 0) ||
            r.identityColumn.compare(column, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

EntryHolder entryHolder(const QString& value, const Named& now)
{
    const auto e = entryNumber(value);
    if (!e)
        return {};
    return {true, e->household ? now.households.ofNumber(e->number) : now.accounts.ofNumber(e->number)};
}

QString referenceIdentities(Naming naming, const QString& value, const Named& now)
{
    switch (naming) {
    case Naming::Entry: {
        const Holder* h = entryHolder(value, now).holder;
        return h ? h->identity : QString();
    }
    case Naming::Household: {
        const auto n = AccountSupport::familyNumber(Money::trimBlanks(value));
        const Holder* h = n ? now.households.ofNumber(QString::number(*n)) : nullptr;
        return h ? h->identity : QString();
    }
    case Naming::Members: {
        QStringList identities;
        for (const QString& id : AccountSupport::memberIds(value)) {
            const auto n = AccountSupport::accountNumber(id);
            const Holder* h = n ? now.accounts.ofNumber(QString::number(*n)) : nullptr;
            identities << (h ? h->identity : QString());
        }
        return identities.join(QLatin1Char(':'));
    }
    case Naming::Number: {
        const auto n = AccountSupport::accountNumber(Money::trimBlanks(value));
        if (!n)
            return {};
        const Holder* h = now.accounts.ofNumber(QString::number(*n));
        if (!h)
            h = now.households.ofNumber(QString::number(*n));
        return h ? h->identity : QString();
    }
    }
    return {};
}

bool entryNameAgrees(const QString& entryName, const Holder& holder, bool household)
{
    const QString name = plainName(entryName);
    if (name.isEmpty())
        return true;
    const QString last = plainName(holder.names.value(0));
    if (!household)
        return nameOf(entryName, holder.names.value(0), holder.names.value(1));
    if (last.isEmpty() || name.contains(last))
        return true;
    // A family deposit at the till carries the name of the member who brought it.
    for (const QStringList* names : {&holder.memberNames, &holder.linkedNames})
        for (const QString& member : *names)
            if (nameOf(entryName, member.section(QStringLiteral(", "), 0, 0), member.section(QStringLiteral(", "), 1)))
                return true;
    return false;
}

namespace {

// "family 57 Jones", "102 Cole, Di".
QString shownHolder(const Holder& h, bool household)
{
    const QString names = shownNames(h.names);
    return (household ? QStringLiteral("family ") : QString()) + h.number +
           (names.isEmpty() ? QString() : QLatin1Char(' ') + names);
}

}  // namespace

QStringList keyOverNumber(Naming naming, const QString& value, const Beside& beside, const Named& now)
{
    QStringList differ;
    if (beside.kind == Beside::Nothing)
        return differ;
    // The record that the key or the identity beside the number names, by itself.
    const auto pair = [&](const Holders& holders, const QString& number, const QString& besideText, bool household) {
        const auto key = beside.kind == Beside::Key ? keyText(besideText) : std::nullopt;
        const QString identity = beside.kind == Beside::Identity ? Money::trimBlanks(besideText) : QString();
        const Holder* byKey = key ? holders.ofKey(*key) : !identity.isEmpty() ? holders.ofIdentity(identity) : nullptr;
        const Holder* byNumber = holders.ofNumber(number);
        if (byKey && byNumber && byKey->key != byNumber->key)
            differ << shownHolder(*byNumber, household) + QStringLiteral(" by number but means ") +
                          shownHolder(*byKey, household);
    };
    switch (naming) {
    case Naming::Entry:
        if (const auto e = entryNumber(value))
            pair(e->household ? now.households : now.accounts, e->number, beside.text, e->household);
        break;
    case Naming::Household:
        if (const auto n = AccountSupport::familyNumber(Money::trimBlanks(value)))
            pair(now.households, QString::number(*n), beside.text, true);
        break;
    case Naming::Members: {
        const QStringList ids = AccountSupport::memberIds(value);
        const QStringList memberKeys = beside.text.split(QLatin1Char(':'));
        for (qsizetype i = 0; i < ids.size(); ++i)
            if (const auto n = AccountSupport::accountNumber(ids.at(i)))
                pair(now.accounts, QString::number(*n), memberKeys.value(i), false);
        break;
    }
    case Naming::Number:
        break;
    }
    return differ;
}

Reached reach(Naming naming, const QString& value, const Beside& beside, const Holding& row, const Named& now)
{
    Reached r;
    r.value = value;
    const auto held = [](const Holder& h) {
        QString names = h.names.value(0);
        if (!h.names.value(1).isEmpty())
            names += QStringLiteral(", ") + h.names.value(1);
        return h.number + QStringLiteral(" is now ") + names;
    };
    switch (naming) {
    case Naming::Entry: {
        const auto e = entryNumber(value);
        if (!e)
            return r;  // a bulk account: no record
        const Holders& holders = e->household ? now.households : now.accounts;
        const QString prefix = e->household ? QStringLiteral("F") : QString();
        const auto agrees = [&](const Holder& h) { return entryNameAgrees(row.entryName, h, e->household); };
        const Resolved got = resolve(beside, holders, e->number, agrees, true);
        const Holder* holder = holders.ofNumber(e->number);
        // The identity names one stored record, the number and the name another: the cells no
        // longer sit beside their row.
        if (got.found == Found::Record && beside.kind == Beside::Identity && holder && holder != got.holder &&
            agrees(*holder) && !agrees(*got.holder)) {
            r.byNumber = shownHolder(*holder, e->household);
            r.byIdentity = shownHolder(*got.holder, e->household);
            return r;
        }
        switch (got.found) {
        case Found::Record:
            r.value = prefix + got.holder->number;
            r.confirmed = true;
            break;
        case Found::Gone:
            r.leftOut = true;
            r.why = QStringLiteral("its ") + (e->household ? QStringLiteral("family") : QStringLiteral("account")) +
                    QStringLiteral(" is no longer stored");
            break;
        case Found::Another:
        case Found::NoneNamed:
            // Its number named no record at the backup, and the record holding it now is another.
            if (holder) {
                r.leftOut = true;
                r.why = held(*holder);
            }
            break;
        case Found::NotSaid:
            // The holder of the number now, when the entry's name is his.
            if (holder && !agrees(*holder)) {
                r.leftOut = true;
                r.why = held(*holder);
            }
            break;
        }
        return r;
    }
    case Naming::Household: {
        const auto n = AccountSupport::familyNumber(Money::trimBlanks(value));
        if (!n)
            return r;
        const QString number = QString::number(*n);
        const QString child = shownNames(row.names);
        // By number and names, never by number alone: her number in its list counts only while
        // the account under it has her names (a number given again with its household is another
        // child's in another household).
        const Holder* numberNow = row.number.isEmpty() ? nullptr : now.accounts.ofNumber(row.number);
        const bool stillHers = numberNow && sameName(numberNow->names.value(0), row.names.value(0)) &&
                               plainName(numberNow->names.value(1)) == plainName(row.names.value(1));
        const auto agrees = [&](const Holder& h) {
            return (stillHers && h.members.contains(row.number)) ||
                   (!child.isEmpty() && std::any_of(h.memberNames.cbegin(), h.memberNames.cend(),
                                                    [&](const QString& m) { return sameName(m, child); })) ||
                   sameName(h.names.value(0), row.names.value(0));
        };
        const Resolved got = resolve(beside, now.households, number, agrees, false, true);
        // The identity names one stored household, the number another that is hers: the cell
        // beside the number no longer sits in its row.
        if (const Holder* holder = now.households.ofNumber(number); got.found == Found::Record &&
            beside.kind == Beside::Identity && holder && holder->key != got.holder->key && agrees(*holder) &&
            !agrees(*got.holder)) {
            r.byNumber = shownHolder(*holder, true);
            r.byIdentity = shownHolder(*got.holder, true);
            return r;
        }
        // A link that named no household at the backup does not link to the one holding its number now.
        if (got.found == Found::Gone) {
            r.value = QStringLiteral("0");
            r.unlinked << number;
        } else if (got.found == Found::Another) {
            r.value = QStringLiteral("0");
            r.unlinkedOther << number;
        } else if (got.found == Found::Record) {
            r.value = got.holder->number;
            r.confirmed = true;
        }
        return r;
    }
    case Naming::Members: {
        if (beside.kind == Beside::Nothing)
            return r;
        const QStringList ids = AccountSupport::memberIds(value);
        const QStringList memberKeys = beside.text.split(QLatin1Char(':'));
        // By number and names, never by number alone: a member's link to this number counts only
        // while the household under it has this row's names.
        const Holder* numberNow = row.number.isEmpty() ? nullptr : now.households.ofNumber(row.number);
        const bool stillThis = numberNow && sameName(numberNow->names.value(0), row.names.value(0));
        const auto agrees = [&](const Holder& h) {
            return (stillThis && h.household == row.number) || sameName(h.names.value(0), row.names.value(0));
        };
        QStringList kept, seen;
        for (qsizetype i = 0; i < ids.size(); ++i) {
            const auto n = AccountSupport::accountNumber(ids.at(i));
            const QString number = n ? QString::number(*n) : QString();
            // A member written twice is one member: what the list holds of her is said once.
            if (seen.contains(number))
                continue;
            seen << number;
            const Resolved got = resolve({beside.kind, memberKeys.value(i)}, now.accounts, number, agrees, false, true);
            // So for a member whose identity names another account than her number, which is one
            // of this household's.
            if (const Holder* holder = now.accounts.ofNumber(number); got.found == Found::Record &&
                beside.kind == Beside::Identity && holder && holder->key != got.holder->key && agrees(*holder) &&
                !agrees(*got.holder)) {
                r.byNumber = shownHolder(*holder, false);
                r.byIdentity = shownHolder(*got.holder, false);
                return r;
            }
            if (got.found == Found::Record) {
                if (!kept.contains(got.holder->number))
                    kept << got.holder->number;
            } else if (got.found == Found::Gone) {
                r.unlinked << ids.at(i);
            } else {
                r.unlinkedOther << ids.at(i);
            }
        }
        r.value = AccountSupport::memberList(kept);
        if (r.unlinked.isEmpty() && r.unlinkedOther.isEmpty() && AccountSupport::memberIds(value) == kept)
            r.value = value;  // unchanged, as the file writes it
        r.confirmed = true;
        return r;
    }
    case Naming::Number: {
        // A history row goes under the number its record has now; of a record gone, it stays
        // under its number, as the record's delete left it.
        if (beside.kind != Beside::Identity || beside.text.isEmpty() || !AccountSupport::accountNumber(value))
            return r;
        const Holder* h = now.accounts.ofIdentity(beside.text);
        if (!h)
            h = now.households.ofIdentity(beside.text);
        if (h && h->number != TableRestorePlan::accountNumberText(value)) {
            r.value = h->number;
            r.confirmed = true;
        }
        return r;
    }
    }
    return r;
}

}  // namespace TableRestorePlan
