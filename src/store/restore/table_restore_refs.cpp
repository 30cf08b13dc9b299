// The numbers inside a restored row: which record each one names, by the lasting key the
// program's own backups carry beside it, and the number that record has now.
#include "store/restore/table_restore_plan.h"

#include "app/money.h"
#include "store/account_support.h"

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

}  // namespace

void Holders::add(const Holder& holder)
{
    m_byKey.insert(holder.key, holder);
    const auto it = m_keyOfNumber.constFind(holder.number);
    if (!holder.number.isEmpty() && (it == m_keyOfNumber.cend() || holder.key < *it))
        m_keyOfNumber.insert(holder.number, holder.key);
}

const Holder* Holders::ofKey(qint64 key) const
{
    const auto it = m_byKey.constFind(key);
    return it == m_byKey.cend() ? nullptr : &*it;
}

const Holder* Holders::ofNumber(const QString& number) const
{
    const auto it = m_keyOfNumber.constFind(number);
    return it == m_keyOfNumber.cend() ? nullptr : ofKey(*it);
}

const QVector<Reference>& references(const QString& table)
{
    static const QVector<Reference> none;
    static const QVector<Reference> meal{{QStringLiteral("MealID"), QStringLiteral("MealID.rowid"), Naming::Entry}};
    static const QVector<Reference> students{
        {QStringLiteral("FamilyID"), QStringLiteral("FamilyID.rowid"), Naming::Household}};
    static const QVector<Reference> families{
        {QStringLiteral("Students"), QStringLiteral("Students.rowid"), Naming::Members}};
    if (table.compare(QLatin1String("Meal"), Qt::CaseInsensitive) == 0)
        return meal;
    if (table.compare(QLatin1String("Students"), Qt::CaseInsensitive) == 0)
        return students;
    if (table.compare(QLatin1String("Families"), Qt::CaseInsensitive) == 0)
        return families;
    return none;
}

bool referenceKeyColumn(const QString& table, const QString& column)
{
    for (const Reference& r : references(table))
        if (r.keyColumn.compare(column, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

QString referenceKeys(Naming naming, const QString& value, const Named& now)
{
    switch (naming) {
    case Naming::Entry: {
        const auto e = entryNumber(value);
        const Holder* h = !e ? nullptr : e->household ? now.households.ofNumber(e->number) : now.accounts.ofNumber(e->number);
        return h ? QString::number(h->key) : QString();
    }
    case Naming::Household: {
        const auto n = AccountSupport::familyNumber(Money::trimBlanks(value));
        const Holder* h = n ? now.households.ofNumber(QString::number(*n)) : nullptr;
        return h ? QString::number(h->key) : QString();
    }
    case Naming::Members: {
        QStringList keys;
        for (const QString& id : AccountSupport::memberIds(value)) {
            const auto n = AccountSupport::accountNumber(id);
            const Holder* h = n ? now.accounts.ofNumber(QString::number(*n)) : nullptr;
            keys << QString::number(h ? h->key : 0);
        }
        return keys.join(QLatin1Char(':'));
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
    if (household)
        return last.isEmpty() || name.contains(last);
    const QString full = plainName(AccountSupport::firstCharacters(
        holder.names.value(0) + QStringLiteral(", ") + holder.names.value(1), 29));
    return name == full || name == plainName(holder.names.value(0) + QStringLiteral(", ") + holder.names.value(1));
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

QStringList keyOverNumber(Naming naming, const QString& value, const std::optional<QString>& keys, const Named& now)
{
    QStringList differ;
    if (!keys)
        return differ;
    const auto pair = [&](const Holders& holders, const QString& number, const QString& keyText_, bool household) {
        const auto key = keyText(keyText_);
        const Holder* byKey = key ? holders.ofKey(*key) : nullptr;
        const Holder* byNumber = holders.ofNumber(number);
        if (byKey && byNumber && byKey->key != byNumber->key)
            differ << shownHolder(*byNumber, household) + QStringLiteral(" by number and ") + shownHolder(*byKey, household) +
                          QStringLiteral(" by key");
    };
    switch (naming) {
    case Naming::Entry:
        if (const auto e = entryNumber(value))
            pair(e->household ? now.households : now.accounts, e->number, *keys, e->household);
        break;
    case Naming::Household:
        if (const auto n = AccountSupport::familyNumber(Money::trimBlanks(value)))
            pair(now.households, QString::number(*n), *keys, true);
        break;
    case Naming::Members: {
        const QStringList ids = AccountSupport::memberIds(value);
        const QStringList memberKeys = keys->split(QLatin1Char(':'));
        for (qsizetype i = 0; i < ids.size(); ++i)
            if (const auto n = AccountSupport::accountNumber(ids.at(i)))
                pair(now.accounts, QString::number(*n), memberKeys.value(i), false);
        break;
    }
    }
    return differ;
}

Reached reach(Naming naming, const QString& value, const std::optional<QString>& keys, const QString& entryName,
              const Named& now)
{
    Reached r;
    r.value = value;
    switch (naming) {
    case Naming::Entry: {
        const auto e = entryNumber(value);
        if (!e)
            return r;  // a bulk account: no record
        const Holders& holders = e->household ? now.households : now.accounts;
        const QString kind = e->household ? QStringLiteral("family") : QStringLiteral("account");
        const QString prefix = e->household ? QStringLiteral("F") : QString();
        if (const auto key = keys ? keyText(*keys) : std::nullopt) {
            if (const Holder* h = holders.ofKey(*key)) {
                r.value = prefix + h->number;
                r.confirmed = true;
            } else {
                r.leftOut = true;
                r.why = QStringLiteral("its ") + kind + QStringLiteral(" is no longer stored");
            }
            return r;
        }
        // No key beside it: in a file that carries them, its number named no record at the backup,
        // and the record holding it now is another; otherwise the holder of the number now, when
        // the entry's name is his.
        const Holder* h = holders.ofNumber(e->number);
        if (h && (keys || !entryNameAgrees(entryName, *h, e->household))) {
            r.leftOut = true;
            QString names = h->names.value(0);
            if (!h->names.value(1).isEmpty())
                names += QStringLiteral(", ") + h->names.value(1);
            r.why = e->number + QStringLiteral(" is now ") + names;
        }
        return r;
    }
    case Naming::Household: {
        const auto key = keys ? keyText(*keys) : std::nullopt;
        const auto n = AccountSupport::familyNumber(Money::trimBlanks(value));
        // A link that named no household at the backup does not link to the one holding its number now.
        if (keys && !key && n && now.households.ofNumber(QString::number(*n))) {
            r.value = QStringLiteral("0");
            r.unlinked << QString::number(*n);
            return r;
        }
        if (!key || !n)
            return r;
        if (const Holder* h = now.households.ofKey(*key)) {
            r.value = h->number;
            r.confirmed = true;
        } else {
            r.value = QStringLiteral("0");
            r.unlinked << QString::number(*n);
        }
        return r;
    }
    case Naming::Members: {
        if (!keys)
            return r;
        const QStringList ids = AccountSupport::memberIds(value);
        const QStringList memberKeys = keys->split(QLatin1Char(':'));
        QStringList kept;
        for (qsizetype i = 0; i < ids.size(); ++i) {
            const auto key = keyText(memberKeys.value(i));
            const Holder* h = key ? now.accounts.ofKey(*key) : nullptr;
            if (h) {
                if (!kept.contains(h->number))
                    kept << h->number;
            } else {
                r.unlinked << ids.at(i);
            }
        }
        r.value = AccountSupport::memberList(kept);
        if (r.unlinked.isEmpty() && AccountSupport::memberIds(value) == kept)
            r.value = value;  // unchanged, as the file writes it
        r.confirmed = true;
        return r;
    }
    }
    return r;
}

}  // namespace TableRestorePlan
