// What belongs to an account or a household by its number, and the three events that free, move
// or give a number: each walks the one list of belongings, so nothing is carried by hand.
#include "store/vrn.h"

#include <QSet>

#include "app/app.h"
#include "store/account_support.h"
#include "store/application_entries.h"
#include "store/schema.h"
#include "app/money.h"

#include <QRegularExpression>

#include <algorithm>

using AccountSupport::accountNumber;
using AccountSupport::AtomicChange;

namespace {

using Belonging = VRN::Belonging;
using Form = VRN::Belonging::Form;
using OnGo = VRN::Belonging::OnGo;

// The table and number column of a holder's own row.
QString ownTable(VRN::Holder holder)
{
    return holder == VRN::Holder::Account ? QStringLiteral("Students") : QStringLiteral("Families");
}

QString ownColumn(VRN::Holder holder)
{
    return holder == VRN::Holder::Account ? QStringLiteral("ID") : QStringLiteral("FamilyID");
}

// The bound value of the number in the belonging's column.
QVariant bound(const Belonging& b, qint64 number)
{
    if (b.form == Form::Number)
        return number;
    return VRN::BelongingValue(b, number);
}

QString counted(qint64 n, const Belonging& b)
{
    return QString::number(n) + QLatin1Char(' ') + (n == 1 ? b.one : b.many);
}

// The rows of a member-list belonging whose list names the number in a field: rowid, the
// household's number and the list. Held against other writers on the server.
std::optional<QVector<QStringList>> listsNaming(VRN& vrn, const Belonging& b, qint64 number)
{
    const QString sql = QStringLiteral("SELECT rowid, FamilyID, ") + b.column + QStringLiteral(" FROM ") + b.table +
                        QStringLiteral(" WHERE ") + b.column + QStringLiteral(" LIKE ? ORDER BY FamilyID, rowid") +
                        (vrn.RBData->hasSessionLocks() ? QStringLiteral(" FOR NO KEY UPDATE") : QString());
    QVector<QStringList> rows;
    if (!vrn.RBData->selectTexts(sql, {QStringLiteral("%") + QString::number(number) + QStringLiteral("%")}, rows))
        return std::nullopt;
    QVector<QStringList> naming;
    for (const QStringList& row : std::as_const(rows)) {
        const QStringList fields = row.value(2).split(QLatin1Char(':'));
        for (int i = 1; i < fields.size(); ++i) {
            if (accountNumber(fields[i]) == number) {
                naming << row;
                break;
            }
        }
    }
    return naming;
}

// Rewrites every list of the belonging that names from (to: the new number, or nothing to take
// it out), except the lists of household `keep`. The households changed, by number.
std::optional<QStringList> rewriteLists(VRN& vrn, AtomicChange& change, const Belonging& b, qint64 from,
                                        std::optional<qint64> to, qint64 keep = 0, const QString& routine = {})
{
    const auto naming = listsNaming(vrn, b, from);
    if (!naming) {
        change.fail(6);
        return std::nullopt;
    }
    QStringList changed;
    for (const QStringList& row : *naming) {
        if (keep > 0 && accountNumber(row.value(1)) == keep)
            continue;
        const QString sql = QStringLiteral("UPDATE ") + b.table + QStringLiteral(" SET ") + b.column +
                            QStringLiteral(" = ? WHERE rowid = ?");
        const db::Params params{AccountSupport::listRewritten(row.value(2), from, to), row.value(0).toLongLong()};
        if (!(routine.isEmpty() ? change.execute(6, sql, params) : change.execute(routine, 1, sql, params)))
            return std::nullopt;
        changed << row.value(1);
    }
    return changed;
}

// The lasting key of the record with the number; 0 when none has it.
std::optional<qint64> keyOf(VRN& vrn, VRN::Holder holder, qint64 number)
{
    auto rows = vrn.RBData->select(QStringLiteral("SELECT rowid FROM ") + ownTable(holder) + QStringLiteral(" WHERE ") +
                                       ownColumn(holder) + QStringLiteral(" = ? ORDER BY rowid"),
                                   {number});
    if (!rows)
        return std::nullopt;
    return rows->rowCount() > 0 ? db::RecordSet::asInteger(rows->at(0, 0)) : 0;
}

// What a set-apart link names of the record gone: "Deleted 101 #57 @6fdf..." names the key 57, the
// number 101 and the identity; key 0 for a link that names no key.
struct SetApartLink {
    qint64 key = 0;
    VRN::KeptApart record;
};
SetApartLink setApartLink(const QString& link)
{
    static const QRegularExpression kept(QStringLiteral("^Deleted (\\d+) #(\\d+)(?: @([0-9a-f]+))?$"));
    const QRegularExpressionMatch match = kept.match(link);
    if (!match.hasMatch())
        return {};
    return {match.captured(2).toLongLong(), {match.captured(1), match.captured(3)}};
}

// The identity of the record with the key; empty when it has none (or is gone).
std::optional<QString> identityOf(VRN& vrn, VRN::Holder holder, qint64 key)
{
    auto rows = vrn.RBData->select(QStringLiteral("SELECT ") + QLatin1String(Schema::IdentityColumn) +
                                       QStringLiteral(" FROM ") + ownTable(holder) + QStringLiteral(" WHERE rowid = ?"),
                                   {key});
    if (!rows)
        return std::nullopt;
    return rows->rowCount() > 0 ? rows->text(0) : QString();
}

// The record of holders: the kind of a number there ("A" an account's, "F" a household's).
QString holderKind(VRN::Holder holder)
{
    return holder == VRN::Holder::Account ? QStringLiteral("A") : QStringLiteral("F");
}

// The moment an event is recorded at, to the second.
QString eventMoment()
{
    return app().clock().now().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

// Records, inside the change, that the number is held from now by the record of the identity
// (empty: by none, it was freed). A number the record of holders does not know yet is first given
// the holder it had before this change (before: that record's identity, when one held it), as
// held since ever: a line dated before the change then still reaches it.
void recordHolder(VRN& vrn, AtomicChange& change, VRN::Holder holder, qint64 number, const QString& identity,
                  const QString& before = {})
{
    if (!change.ok())
        return;
    const QString insert = QStringLiteral("INSERT INTO ") + QLatin1String(Schema::HoldersTable) +
                           QStringLiteral(" (Kind, Number, Holder, Since) VALUES (?, ?, ?, ?)");
    if (!before.isEmpty()) {
        auto rows = vrn.RBData->select(QStringLiteral("SELECT COUNT(*) FROM ") + QLatin1String(Schema::HoldersTable) +
                                           QStringLiteral(" WHERE Kind = ? AND Number = ?"),
                                       {holderKind(holder), number});
        if (!rows || rows->rowCount() == 0) {
            change.fail(20);
            return;
        }
        if (db::RecordSet::asInteger(rows->at(0, 0)) == 0 &&
            !change.execute(21, insert, {holderKind(holder), number, before, QString()}))
            return;
    }
    change.execute(22, insert, {holderKind(holder), number, identity, eventMoment()});
}

// The statement that sets the rows of a belonging under a number apart under a link (bound first,
// then the number's value): the link in its column, or beside a number column that is emptied.
QString setApartStatement(const Belonging& b)
{
    return QStringLiteral("UPDATE ") + b.table + QStringLiteral(" SET ") + b.linkColumn() + QStringLiteral(" = ?") +
           (b.apartColumn.isEmpty() ? QString() : QStringLiteral(", ") + b.column + QStringLiteral(" = NULL")) +
           QStringLiteral(" WHERE ") + b.column + QStringLiteral(" = ?");
}

// The statement that gives a row set apart back to the number (bound first, then its rowid).
QString takenBackStatement(const Belonging& b)
{
    return QStringLiteral("UPDATE ") + b.table + QStringLiteral(" SET ") + b.column + QStringLiteral(" = ?") +
           (b.apartColumn.isEmpty() ? QString() : QStringLiteral(", ") + b.apartColumn + QStringLiteral(" = NULL")) +
           QStringLiteral(" WHERE rowid = ?");
}

}  // namespace

const QVector<VRN::Belonging>& VRN::Belongings()
{
    // In the order a change takes the rows: pending entries before the record, then the rest.
    static const QVector<Belonging> all = {
        {Holder::Account, QStringLiteral("Meal"), QStringLiteral("MealID"), Form::NumberText, OnGo::Pending,
         QStringLiteral("pending entry"), QStringLiteral("pending entries"), true},
        {Holder::Account, QStringLiteral("History"), QStringLiteral("HistoryID"), Form::Number, OnGo::Keep,
         QStringLiteral("history row"), QStringLiteral("history rows"), true},
        {Holder::Account, QStringLiteral("Application"), QStringLiteral("ApplicationLink"), Form::NumberText,
         OnGo::SetApart, QStringLiteral("application"), QStringLiteral("applications"), false},
        // The photo stays with the school's record of the child as her applications do, so that
        // the restore that brings her back has it back; kept apart beside its emptied number.
        {Holder::Account, QStringLiteral("Pictures"), QStringLiteral("PictureID"), Form::Number, OnGo::SetApart,
         QStringLiteral("photo"), QStringLiteral("photos"), false, QStringLiteral("PictureLink"), true},
        {Holder::Account, QStringLiteral("Families"), QStringLiteral("Students"), Form::MemberList, OnGo::Unlist,
         QStringLiteral("place in a family's member list"), QStringLiteral("places in family member lists"), false},
        {Holder::Household, QStringLiteral("Meal"), QStringLiteral("MealID"), Form::FamilyText, OnGo::Pending,
         QStringLiteral("pending deposit"), QStringLiteral("pending deposits"), true},
        {Holder::Household, QStringLiteral("History"), QStringLiteral("HistoryID"), Form::Number, OnGo::Keep,
         QStringLiteral("history row"), QStringLiteral("history rows"), true},
        // An account that names a number no household has is a living account: linked through
        // its FamilyID box before the household was made, it is the new household's, and nothing
        // a record gone left behind.
        {Holder::Household, QStringLiteral("Students"), QStringLiteral("FamilyID"), Form::Number, OnGo::Unlink,
         QStringLiteral("account linked to it"), QStringLiteral("accounts linked to it"), false},
    };
    return all;
}

QString VRN::BelongingValue(const Belonging& b, qint64 number)
{
    if (b.form == Form::FamilyText)
        return QStringLiteral("F") + QString::number(number);
    return QString::number(number);
}

std::optional<qint64> VRN::CountBelonging(const Belonging& b, qint64 number)
{
    if (!isOpen())
        return std::nullopt;
    if (b.form == Form::MemberList) {
        const auto naming = listsNaming(*this, b, number);
        if (!naming) {
            CheckError(QStringLiteral("CountBelonging"), 1);
            return std::nullopt;
        }
        return naming->size();
    }
    auto rows = RBData->select(QStringLiteral("SELECT COUNT(*) FROM ") + b.table + QStringLiteral(" WHERE ") + b.column +
                                   QStringLiteral(" = ?"),
                               {bound(b, number)});
    if (!rows || rows->rowCount() == 0) {
        CheckError(QStringLiteral("CountBelonging"), 2);
        return std::nullopt;
    }
    return db::RecordSet::asInteger(rows->at(0, 0));
}

VRN::RecordGone VRN::RecordGoes(Holder holder, qint64 number, qint64 key, PendingOnGo pending,
                                const QStringList& listedEntries, const QString& routine)
{
    RecordGone gone;
    if (number <= 0 || !isOpen())
        return gone;
    AtomicChange change(*this, routine);
    if (!change.ok())
        return gone;
    const QString what = holder == Holder::Account ? QStringLiteral("Account ") : QStringLiteral("Family ");
    // Stops the going, undoing its steps: Refused / EntriesChanged / Failed (reported).
    const auto stop = [&](RecordGone::Result result) {
        change.abandon();
        gone.result = result;
        gone.removed.clear();
        return gone;
    };
    // Pending money under the number: true when the going may go on.
    const auto settled = [&](const Belonging& b, bool after) -> std::optional<RecordGone::Result> {
        if (pending == PendingOnGo::TakeAll) {
            if (!change.execute(4, QStringLiteral("DELETE FROM ") + b.table + QStringLiteral(" WHERE ") + b.column +
                                       QStringLiteral(" = ?"),
                                {bound(b, number)}))
                return RecordGone::Failed;
            if (RBData->changes() > 0)
                gone.removed << counted(RBData->changes(), b) + QStringLiteral(" taken");
            return std::nullopt;
        }
        if (pending == PendingOnGo::TakeListed && !after) {
            for (const QString& entry : listedEntries) {
                if (!change.execute(4, QStringLiteral("DELETE FROM ") + b.table + QStringLiteral(" WHERE rowid = ? AND ") +
                                           b.column + QStringLiteral(" = ?"),
                                    {entry.toLongLong(), bound(b, number)}))
                    return RecordGone::Failed;
                if (RBData->changes() != 1)
                    return RecordGone::EntriesChanged;
            }
            if (!listedEntries.isEmpty())
                gone.removed << counted(listedEntries.size(), b) + QStringLiteral(" taken");
        }
        const auto left = CountBelonging(b, number);
        if (!left) {
            change.abandon();  // reported by the count
            return RecordGone::Failed;
        }
        if (*left > 0) {
            if (pending == PendingOnGo::TakeListed)
                return RecordGone::EntriesChanged;
            gone.refusal = what + QString::number(number) + QStringLiteral(" has ") + counted(*left, b) +
                           QLatin1Char('.');
            return RecordGone::Refused;
        }
        return std::nullopt;
    };
    const QVector<Belonging>& all = Belongings();
    for (const Belonging& b : all) {
        if (b.holder == holder && b.onGo == OnGo::Pending)
            if (const auto stopped = settled(b, false))
                return stop(*stopped);
    }
    if (key <= 0) {
        const auto found = keyOf(*this, holder, number);
        if (!found) {
            change.fail(6);
            return stop(RecordGone::Failed);
        }
        key = *found;
    }
    // What is set apart names the record by its identity too: a record of another copy of the data
    // file that a restore puts under this key never takes it.
    QString identity;
    if (key > 0) {
        const auto found = identityOf(*this, holder, key);
        if (!found) {
            change.fail(6);
            return stop(RecordGone::Failed);
        }
        identity = *found;
    }
    // The record's own row, by its key: another account given the number is never touched. A
    // household stored in several rows under its number (a data file has no key on it) goes whole.
    if (holder == Holder::Account && key > 0 &&
        !change.execute(1, QStringLiteral("DELETE FROM Students WHERE rowid = ? AND ID = ?"), {key, number}))
        return stop(RecordGone::Failed);
    if (holder == Holder::Household && key > 0 &&
        !change.execute(1, QStringLiteral("DELETE FROM Families WHERE FamilyID = ?"), {number}))
        return stop(RecordGone::Failed);
    // The number stands free from now; a line of an earlier moment still names the record gone.
    if (key > 0)
        recordHolder(*this, change, holder, number, QString(), identity);
    for (const Belonging& b : all) {
        if (b.holder != holder || !change.ok())
            continue;
        const QString where = QStringLiteral(" WHERE ") + b.column + QStringLiteral(" = ?");
        switch (b.onGo) {
        case OnGo::Pending:
        case OnGo::Keep:
            break;
        case OnGo::SetApart: {
            // The school's record of the child stays, linked to a text no number can be, so that
            // no later holder of the number takes it as its own; it comes back with the key.
            const QString link = ApplicationListed::deletedLink(number, key, identity);
            if (change.execute(2, setApartStatement(b), {link, bound(b, number)}) &&
                RBData->changes() > 0)
                gone.removed << counted(RBData->changes(), b) + QStringLiteral(" set apart as \"") + link +
                                    QLatin1Char('"');
            break;
        }
        case OnGo::Take:
            if (change.execute(3, QStringLiteral("DELETE FROM ") + b.table + where, {bound(b, number)}) &&
                RBData->changes() > 0)
                gone.removed << counted(RBData->changes(), b) + QStringLiteral(" taken");
            break;
        case OnGo::Unlist:
            if (const auto lists = rewriteLists(*this, change, b, number, std::nullopt); lists && !lists->isEmpty())
                gone.removed << counted(lists->size(), b) + QStringLiteral(" taken out");
            break;
        case OnGo::Unlink:
            if (change.execute(2, QStringLiteral("UPDATE ") + b.table + QStringLiteral(" SET ") + b.column +
                                      QStringLiteral(" = 0") + where,
                               {bound(b, number)}) &&
                RBData->changes() > 0)
                gone.removed << counted(RBData->changes(), b) + QStringLiteral(" unlinked");
            break;
        }
    }
    if (!change.ok())
        return stop(RecordGone::Failed);
    // A till's entry holds the record's row until it commits: one it committed while the going
    // waited for the row is there now, and is asked about as the first ones were.
    for (const Belonging& b : all) {
        if (b.holder == holder && b.onGo == OnGo::Pending)
            if (const auto stopped = settled(b, true))
                return stop(*stopped);
    }
    if (!change.commit())
        return stop(RecordGone::Failed);
    gone.result = RecordGone::Done;
    return gone;
}

bool VRN::NumberMoves(Holder holder, qint64 from, qint64 to, qint64 key, const QString& routine, QString* givenTo)
{
    if (givenTo)
        givenTo->clear();
    if (from <= 0 || to <= 0 || !isOpen())
        return false;
    AtomicChange change(*this, routine);
    const QString own = QStringLiteral("UPDATE ") + ownTable(holder) + QStringLiteral(" SET ") + ownColumn(holder) +
                        QStringLiteral(" = ? WHERE ") +
                        (key > 0 ? QStringLiteral("rowid = ? AND ") : QString()) + ownColumn(holder) +
                        QStringLiteral(" = ?");
    const db::Params ownParams = key > 0 ? db::Params{to, key, from} : db::Params{to, from};
    // Another station's Add or Change ID may give the number between the caller's check and this
    // write: the store refuses a second account under it, and the caller tells that in words.
    if (change.ok() && !RBData->execute(own, ownParams)) {
        const qint64 code = RBData->errorCode();
        const QString words = RBData->errorMessage();
        auto held = holder == Holder::Account && givenTo
                        ? RBData->select(QStringLiteral("SELECT COUNT(*) FROM Students WHERE ID = ?"), {to})
                        : nullptr;
        change.abandon();
        if (held && held->rowCount() > 0 && db::RecordSet::asInteger(held->at(0, 0)) > 0)
            *givenTo = QStringLiteral("another account");
        else
            app().ui().message(routineReport(routine, code, 1, words));
    } else if (change.ok() && RBData->changes() == 0) {
        if (holder == Holder::Account)
            app().ui().message(QStringLiteral("There is no account with the ID ") + QString::number(from) +
                               QStringLiteral("."));
        change.abandon();
    }
    // The record holds the new number from now, and the old one stands free: a line of an earlier
    // moment under the old number still reaches it.
    if (change.ok()) {
        const auto moved = key > 0 ? std::optional<qint64>(key) : keyOf(*this, holder, to);
        const auto identity = moved ? identityOf(*this, holder, *moved) : std::nullopt;
        if (!identity) {
            change.fail(7);
        } else {
            recordHolder(*this, change, holder, from, QString(), *identity);
            recordHolder(*this, change, holder, to, *identity);
        }
    }
    for (const Belonging& b : Belongings()) {
        if (b.holder != holder || !change.ok())
            continue;
        if (b.form == Form::MemberList) {
            rewriteLists(*this, change, b, from, to, 0, QStringLiteral("Change Student ID In Family"));
            continue;
        }
        // What still stands under the new number belongs to a record that is gone: it stays that
        // record's, apart, and is never merged into this one's.
        if (b.onGo == OnGo::SetApart &&
            !change.execute(2, setApartStatement(b), {ApplicationListed::deletedLink(to, 0), bound(b, to)}))
            continue;
        change.execute(2, QStringLiteral("UPDATE ") + b.table + QStringLiteral(" SET ") + b.column +
                              QStringLiteral(" = ? WHERE ") + b.column + QStringLiteral(" = ?"),
                       {bound(b, to), bound(b, from)});
    }
    return change.commit();
}

bool VRN::NumberGiven(Holder holder, qint64 number, qint64 key, const QString& routine,
                      const std::optional<SetApartUnder>& under)
{
    if (number <= 0 || !isOpen())
        return false;
    AtomicChange change(*this, routine);
    // The record given the number holds it from now. Called before the record has it (Change ID
    // gives the number first and moves it after), there is no one to record yet.
    {
        const auto given = key > 0 ? std::optional<qint64>(key) : keyOf(*this, holder, number);
        const auto identity = given && *given > 0 ? identityOf(*this, holder, *given) : std::optional<QString>(QString());
        if (!given || !identity)
            change.fail(5);
        else if (!identity->isEmpty())
            recordHolder(*this, change, holder, number, *identity);
    }
    for (const Belonging& b : Belongings()) {
        if (b.holder != holder || !change.ok())
            continue;
        if (b.onGo == OnGo::SetApart) {
            // Entries under the bare number are another child's, from an account gone (deleted by
            // an older version, or cleared with its table): set apart, never inherited. A record
            // stored already keeps what stands under its number: it is its own.
            if (!under)
                change.execute(2, setApartStatement(b), {ApplicationListed::deletedLink(number, 0), bound(b, number)});
            const qint64 apartKey = under ? under->key : key;
            if (apartKey <= 0 || !change.ok())
                continue;
            if (b.onlyOne) {
                const std::optional<qint64> own = CountBelonging(b, number);
                if (!own) {
                    change.fail(23);
                    continue;
                }
                if (*own > 0)
                    continue;
            }
            // Those set apart at this record's going come back to it, whatever number it had then;
            // a link that names another identity was another record's, under the same key in
            // another copy of the data file.
            const auto identity = under ? std::optional<QString>(under->identity) : identityOf(*this, holder, key);
            QVector<QStringList> rows;
            if (!identity ||
                !RBData->selectTexts(QStringLiteral("SELECT rowid, ") + b.linkColumn() + QStringLiteral(" FROM ") + b.table +
                                         QStringLiteral(" WHERE ") + b.linkColumn() + QStringLiteral(" LIKE ?"),
                                     {QStringLiteral("Deleted % #") + QString::number(apartKey) + QLatin1Char('%')}, rows)) {
                change.fail(3);
                continue;
            }
            for (const QStringList& row : std::as_const(rows))
                if (const SetApartLink link = setApartLink(row.value(1));
                    link.key == apartKey && (link.record.identity.isEmpty() || link.record.identity == *identity))
                    change.execute(3, takenBackStatement(b), {bound(b, number), row.value(0).toLongLong()});
        } else if (b.onGo == OnGo::Unlist) {
            // A list kept of a record gone would list the new holder in a household it never
            // joined: only the household the account names keeps it.
            qint64 household = 0;
            auto rows = RBData->select(key > 0 ? QStringLiteral("SELECT FamilyID FROM Students WHERE rowid = ?")
                                               : QStringLiteral("SELECT FamilyID FROM Students WHERE ID = ?"),
                                       {key > 0 ? key : number});
            if (!rows) {
                change.fail(4);
                continue;
            }
            if (rows->rowCount() > 0)
                household = db::RecordSet::asInteger(rows->at(0, 0));
            rewriteLists(*this, change, b, number, std::nullopt, household);
        }
    }
    return change.commit();
}

bool VRN::NumbersGiven(Holder holder, const QVector<std::pair<qint64, qint64>>& given, const QString& routine)
{
    if (given.isEmpty())
        return true;
    if (!isOpen())
        return false;
    AtomicChange change(*this, routine);
    // The identities of the records given the numbers, by key where it is known, else by number,
    // a few hundred a statement.
    QHash<qint64, QString> byKey, byNumber;
    QVector<qint64> keys, numbers;
    for (const auto& [number, key] : given)
        (key > 0 ? keys : numbers) << (key > 0 ? key : number);
    constexpr qsizetype piece = 400;
    for (const bool keyed : {true, false}) {
        const QVector<qint64>& asked = keyed ? keys : numbers;
        for (qsizetype at = 0; change.ok() && at < asked.size(); at += piece) {
            const qsizetype n = std::min(piece, asked.size() - at);
            QString marks;
            for (qsizetype i = 0; i < n; ++i)
                marks += i == 0 ? QStringLiteral("?") : QStringLiteral(", ?");
            QVector<QStringList> rows;
            if (!RBData->selectTexts(QStringLiteral("SELECT ") + (keyed ? QStringLiteral("rowid") : ownColumn(holder)) +
                                         QStringLiteral(", ") + QLatin1String(Schema::IdentityColumn) +
                                         QStringLiteral(" FROM ") + ownTable(holder) + QStringLiteral(" WHERE ") +
                                         (keyed ? QStringLiteral("rowid") : ownColumn(holder)) + QStringLiteral(" IN (") +
                                         marks + QStringLiteral(") ORDER BY rowid DESC"),
                                     db::Params(asked.begin() + at, asked.begin() + at + n), rows)) {
                change.fail(1);
                break;
            }
            // A household stored in several rows is its first row's.
            for (const QStringList& row : std::as_const(rows))
                (keyed ? byKey : byNumber).insert(row.value(0).toLongLong(), row.value(1));
        }
    }
    // One row each, several a statement.
    const qsizetype together = std::max<qsizetype>(1, std::min<qsizetype>(200, RBData->mostValues() / 4));
    const QString moment = eventMoment();
    QStringList values;
    db::Params params;
    const auto write = [&] {
        if (!values.isEmpty())
            change.execute(2, QStringLiteral("INSERT INTO ") + QLatin1String(Schema::HoldersTable) +
                                  QStringLiteral(" (Kind, Number, Holder, Since) VALUES ") + values.join(QStringLiteral(", ")),
                           params);
        values.clear();
        params.clear();
    };
    for (const auto& [number, key] : given) {
        if (!change.ok())
            break;
        const QString identity = key > 0 ? byKey.value(key) : byNumber.value(number);
        if (identity.isEmpty())
            continue;
        values << QStringLiteral("(?, ?, ?, ?)");
        params << holderKind(holder) << number << identity << moment;
        if (values.size() == together)
            write();
    }
    write();
    return change.commit();
}

std::optional<QSet<qint64>> VRN::NumbersWithBelongings(Holder holder, const QVector<qint64>& numbers)
{
    QSet<qint64> found;
    if (numbers.isEmpty())
        return found;
    if (!isOpen())
        return std::nullopt;
    const QSet<qint64> asked(numbers.cbegin(), numbers.cend());
    const QVector<qint64> all(asked.cbegin(), asked.cend());
    for (const Belonging& b : Belongings()) {
        if (b.holder != holder)
            continue;
        if (b.form == Form::MemberList) {
            QVector<QStringList> lists;
            if (!RBData->selectTexts(QStringLiteral("SELECT ") + b.column + QStringLiteral(" FROM ") + b.table +
                                         QStringLiteral(" WHERE ") + b.column + QStringLiteral(" IS NOT NULL"),
                                     {}, lists)) {
                CheckError(QStringLiteral("NumbersWithBelongings"), 1);
                return std::nullopt;
            }
            for (const QStringList& list : std::as_const(lists))
                for (const QString& id : AccountSupport::memberIds(list.value(0)))
                    if (const auto n = accountNumber(id); n && asked.contains(*n))
                        found.insert(*n);
            continue;
        }
        // A few hundred numbers a statement.
        constexpr qsizetype piece = 400;
        for (qsizetype at = 0; at < all.size(); at += piece) {
            QString marks;
            db::Params params;
            for (qsizetype i = at; i < std::min(all.size(), at + piece); ++i) {
                marks += marks.isEmpty() ? QStringLiteral("?") : QStringLiteral(", ?");
                params << bound(b, all.at(i));
            }
            QVector<QStringList> values;
            if (!RBData->selectTexts(QStringLiteral("SELECT DISTINCT ") + b.column + QStringLiteral(" FROM ") + b.table +
                                         QStringLiteral(" WHERE ") + b.column + QStringLiteral(" IN (") + marks +
                                         QLatin1Char(')'),
                                     params, values)) {
                CheckError(QStringLiteral("NumbersWithBelongings"), 2);
                return std::nullopt;
            }
            for (const QStringList& v : std::as_const(values)) {
                const QString value = v.value(0);
                if (const auto n = accountNumber(b.form == Form::FamilyText ? value.mid(1) : value))
                    found.insert(*n);
            }
        }
    }
    return found;
}

std::optional<QHash<qint64, QVector<VRN::KeptApart>>> VRN::KeysSetApart(Holder holder)
{
    QHash<qint64, QVector<KeptApart>> keys;
    if (!isOpen())
        return std::nullopt;
    for (const Belonging& b : Belongings()) {
        if (b.holder != holder || b.onGo != OnGo::SetApart)
            continue;
        QVector<QStringList> values;
        if (!RBData->selectTexts(QStringLiteral("SELECT DISTINCT ") + b.linkColumn() + QStringLiteral(" FROM ") + b.table +
                                     QStringLiteral(" WHERE ") + b.linkColumn() + QStringLiteral(" LIKE ?"),
                                 {QStringLiteral("Deleted % #%")}, values)) {
            CheckError(QStringLiteral("KeysSetApart"), 1);
            return std::nullopt;
        }
        for (const QStringList& v : std::as_const(values))
            if (const SetApartLink link = setApartLink(v.value(0)); link.key > 0 && !keys[link.key].contains(link.record))
                keys[link.key] << link.record;
    }
    return keys;
}

namespace {

// Whether no account and no household has the number: only then is what stands under it left by a
// record that went (history is kept by number for both). Nothing when the read failed.
std::optional<bool> numberFree(VRN& vrn, qint64 number)
{
    for (const VRN::Holder holder : {VRN::Holder::Account, VRN::Holder::Household}) {
        const auto holding = keyOf(vrn, holder, number);
        if (!holding)
            return std::nullopt;
        if (*holding > 0)
            return false;
    }
    return true;
}

// One pending entry as the user knows it: what it is, for whom and when it was entered, and what
// the next report of its kind does with it.
QString pendingEntryWords(const QStringList& row)
{
    // MealType, MealTrans, MealAmt, MealName, MealDate
    const QChar kind = row.value(0).trimmed().isEmpty() ? QChar() : row.value(0).trimmed().at(0).toUpper();
    const QString trans = row.value(1).trimmed();
    const Money::Amount amount = Money::read(row.value(2));
    const QString money = amount.ok ? QStringLiteral(" of ") + App::SDollars(Money::plain(amount.cents)) : QString();
    QString report;
    QString what;
    if (kind == QLatin1Char('D')) {
        what = QStringLiteral("a deposit") + money;
        report = QStringLiteral("credited by the deposit report");
    } else {
        const QString meal = kind == QLatin1Char('B')   ? QStringLiteral("breakfast")
                             : kind == QLatin1Char('S') ? QStringLiteral("snack")
                                                        : QStringLiteral("lunch");
        what = trans == QLatin1String("2")   ? QStringLiteral("a milk at ") + meal + money
               : trans == QLatin1String("3") ? QStringLiteral("an a la carte sale at ") + meal + money
                                             : QStringLiteral("a ") + meal + money;
        report = QStringLiteral("charged by the ") + meal + QStringLiteral(" report");
    }
    QString words = what;
    if (!row.value(3).trimmed().isEmpty())
        words += QStringLiteral(" for ") + row.value(3).trimmed();
    if (!row.value(4).trimmed().isEmpty())
        words += QStringLiteral(", entered ") + row.value(4).trimmed();
    return words + QStringLiteral(" (") + report + QLatin1Char(')');
}

}  // namespace

QString VRN::PendingUnder(Holder holder, qint64 number)
{
    if (number <= 0 || !isOpen())
        return {};
    const auto free = numberFree(*this, number);
    if (!free || !*free)
        return {};
    QVector<QStringList> rows;
    const Belonging* pending = nullptr;
    for (const Belonging& b : Belongings()) {
        if (b.holder != holder || b.onGo != OnGo::Pending)
            continue;
        pending = &b;
        if (!RBData->selectTexts(QStringLiteral("SELECT MealType, MealTrans, MealAmt, MealName, MealDate FROM ") + b.table +
                                     QStringLiteral(" WHERE ") + b.column + QStringLiteral(" = ? ORDER BY rowid"),
                                 {bound(b, number)}, rows)) {
            CheckError(QStringLiteral("PendingUnder"), 1);
            return {};
        }
    }
    if (rows.isEmpty() || !pending)
        return {};
    // A few are named; the count says how many there are.
    constexpr qsizetype named = 5;
    QStringList entries;
    for (qsizetype i = 0; i < std::min(rows.size(), named); ++i)
        entries << pendingEntryWords(rows.at(i));
    if (rows.size() > named)
        entries << QString::number(rows.size() - named) + QStringLiteral(" more");
    const bool account = holder == Holder::Account;
    const qint64 n = rows.size();
    return (account ? QStringLiteral("The ID ") : QStringLiteral("The family ID ")) + QString::number(number) +
           QStringLiteral(" has ") + counted(n, *pending) + QStringLiteral(" that no ") +
           (account ? QStringLiteral("account") : QStringLiteral("family")) + QStringLiteral(" holds, which ") +
           (n == 1 ? QStringLiteral("the next report posts") : QStringLiteral("the next reports post")) +
           QStringLiteral(" to the ") + (account ? QStringLiteral("account") : QStringLiteral("family")) +
           QStringLiteral(" given the ID: ") + entries.join(QStringLiteral("; ")) + QLatin1Char('.');
}

QString VRN::LeftUnder(Holder holder, qint64 number)
{
    if (number <= 0 || !isOpen())
        return {};
    // Nothing is left over while a record holds the number.
    const auto free = numberFree(*this, number);
    if (!free || !*free)
        return {};
    QStringList parts;
    // What is kept for ever first, then the rest; pending money is told by PendingUnder.
    for (const bool kept : {true, false}) {
        for (const Belonging& b : Belongings()) {
            if (b.holder != holder || !b.toldOnGive || b.onGo == OnGo::Pending || (b.onGo == OnGo::Keep) != kept)
                continue;
            const auto n = CountBelonging(b, number);
            if (n && *n > 0)
                parts << counted(*n, b);
        }
    }
    if (parts.isEmpty())
        return {};
    QString list = parts.takeLast();
    if (!parts.isEmpty())
        list = parts.join(QStringLiteral(", ")) + QStringLiteral(" and ") + list;
    return holder == Holder::Account
               ? QStringLiteral("The ID ") + QString::number(number) + QStringLiteral(" still has ") + list +
                     QStringLiteral(" from an account that was deleted.")
               : QStringLiteral("The family ID ") + QString::number(number) + QStringLiteral(" still has ") + list +
                     QStringLiteral(" from an account or family that was deleted.");
}

std::optional<QStringList> VRN::ListOnlyIn(qint64 account, qint64 household)
{
    if (account <= 0 || !isOpen())
        return std::nullopt;
    AtomicChange change(*this, QStringLiteral("FamilySave"));
    QStringList out;
    for (const Belonging& b : Belongings()) {
        if (b.holder != Holder::Account || b.form != Form::MemberList || !change.ok())
            continue;
        // The rows that name the account and the household's own, held against other writers.
        const auto naming = listsNaming(*this, b, account);
        QVector<QStringList> own;
        if (!naming || (household > 0 && !RBData->selectTexts(QStringLiteral("SELECT rowid, FamilyID, ") + b.column +
                                                                  QStringLiteral(" FROM ") + b.table +
                                                                  QStringLiteral(" WHERE FamilyID = ? ORDER BY rowid") +
                                                                  (RBData->hasSessionLocks() ? QStringLiteral(" FOR NO KEY UPDATE")
                                                                                             : QString()),
                                                              {household}, own))) {
            change.fail(7);
            continue;
        }
        QVector<AccountSupport::ListRow> rows;
        QSet<qint64> keys;
        for (const QVector<QStringList>& part : {std::cref(*naming), std::cref(own)})
            for (const QStringList& row : part)
                if (const qint64 key = row.value(0).toLongLong(); !keys.contains(key)) {
                    keys.insert(key);
                    rows.push_back({key, row.value(1), row.value(2)});
                }
        for (const AccountSupport::ListRow& row : AccountSupport::listedOnlyIn(rows, account, household)) {
            if (!change.execute(7, QStringLiteral("UPDATE ") + b.table + QStringLiteral(" SET ") + b.column +
                                       QStringLiteral(" = ? WHERE rowid = ?"),
                                {row.list, row.key}))
                break;
            if (household <= 0 || AccountSupport::familyNumber(row.household) != household)
                out << row.household;
        }
    }
    if (!change.commit())
        return std::nullopt;
    return out;
}

QString VRN::TakenOutOfList(const QString& account, const QString& household)
{
    return QStringLiteral("Account ") + account + QStringLiteral(" was taken out of the member list of family ") +
           household + QStringLiteral(": an account stands in one family's list at most.");
}

std::optional<VRN::NumberHeld> VRN::NumberHolderAt(Holder holder, qint64 number, const QDateTime& at)
{
    NumberHeld held;
    if (number <= 0 || !isOpen())
        return std::nullopt;
    QVector<QStringList> rows;
    if (!RBData->selectTexts(QStringLiteral("SELECT Holder, Since, rowid FROM ") +
                                 QLatin1String(Schema::HoldersTable) +
                                 QStringLiteral(" WHERE Kind = ? AND Number = ? ORDER BY Since, rowid"),
                             {holderKind(holder), number}, rows)) {
        CheckError(QStringLiteral("NumberHolderAt"), 1);
        return std::nullopt;
    }
    // Where a record is now, by its identity or (a number the record of holders does not know) by
    // the number.
    const auto findNow = [&](const QString& sql, const QVariant& value) {
        QVector<QStringList> now;
        if (!RBData->selectTexts(sql, {value}, now)) {
            CheckError(QStringLiteral("NumberHolderAt"), 2);
            return false;
        }
        if (now.isEmpty()) {
            held.gone = !held.identity.isEmpty();
            return true;
        }
        const QStringList& row = now.first();
        held.key = row.value(0).toLongLong();
        held.identity = row.value(1);
        held.numberNow = row.value(2).toLongLong();
        held.shown = row.value(3) + QStringLiteral(", ") + row.value(4);
        return true;
    };
    const QString columns = QStringLiteral("SELECT rowid, ") + QLatin1String(Schema::IdentityColumn) +
                            QStringLiteral(", ") + ownColumn(holder) + QStringLiteral(", Last, First FROM ") +
                            ownTable(holder) + QStringLiteral(" WHERE ");
    const auto holderNow = [&] {
        return findNow(columns + ownColumn(holder) + QStringLiteral(" = ? ORDER BY rowid"), number);
    };
    if (rows.isEmpty()) {
        // Not known: the number is its holder's now.
        if (!holderNow())
            return std::nullopt;
        return held;
    }
    // The record is trusted for the number only while it agrees with the present: the last holder
    // it wrote (or none, when it freed the number last) is the record under the number now. A
    // station that does not keep it (an older version's) renumbers, adds and deletes without a
    // word to it, so that it names a record that has another number now, or none where another
    // record stands.
    const QStringList* last = &rows.first();
    for (const QStringList& row : std::as_const(rows))
        if (row.value(2).toLongLong() > last->value(2).toLongLong())
            last = &row;
    const QString lastNamed = last->value(0);
    if (!holderNow())
        return std::nullopt;
    if (held.key > 0 ? held.identity.isEmpty() || held.identity != lastNamed : !lastNamed.isEmpty()) {
        held.untrusted = true;
        return held;
    }
    held = NumberHeld{};
    held.known = true;
    // The record that held it at the moment: the last one given it by then, also when it stood
    // free since (a record renumbered or gone still had it last); before its first holder, that
    // one. The holders of the moment's day: the one it had as the day began and each given it that
    // day.
    const QString moment = at.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    const QString dayStart = at.date().toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(" 00:00:00");
    const QString dayEnd = at.date().toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(" 23:59:59");
    QString atMoment, first, beforeDay;
    QSet<QString> ofTheDay;
    for (const QStringList& row : std::as_const(rows)) {
        const QString& identity = row.value(0);
        const QString& since = row.value(1);
        if (identity.isEmpty())
            continue;
        if (first.isEmpty())
            first = identity;
        if (since <= moment)
            atMoment = identity;
        if (since < dayStart)
            beforeDay = identity;
        else if (since <= dayEnd)
            ofTheDay.insert(identity);
    }
    if (!beforeDay.isEmpty())
        ofTheDay.insert(beforeDay);
    held.changedHands = ofTheDay.size() > 1;
    held.identity = atMoment.isEmpty() ? first : atMoment;
    if (!findNow(columns + QLatin1String(Schema::IdentityColumn) + QStringLiteral(" = ?"), held.identity))
        return std::nullopt;
    return held;
}
