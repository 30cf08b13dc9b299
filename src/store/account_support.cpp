/*
 * Reads account and family numbers from text, rewrites the member lists of households, and
 * supplies the guards that keep database changes whole. The list functions are pure text work:
 * listedOnlyIn decides which rows must change, and the caller stores them. PostingLockHold,
 * BoundedWait and AtomicChange act in their constructors and clean up in their destructors. The
 * first two must be declared before the change, because C++ destroys locals in reverse order and
 * the change has to end while lock and bound still stand. Database failures in a change go through
 * CheckError before anything is undone.
 */
#include "store/account_support.h"

#include "app/app.h"
#include "app/support_contact.h"
#include "store/vrn.h"

#include <algorithm>

namespace AccountSupport {

std::optional<qint64> accountNumber(const QString& text)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return std::nullopt;
    for (const QChar c : t) {
        // Testing each character keeps out signs, which toLongLong would accept ("+5"). isDigit
        // also accepts digits of other scripts, hence the limit to ASCII.
        if (!c.isDigit() || c.unicode() > 127)
            return std::nullopt;
    }
    bool ok = false;
    const qint64 n = t.toLongLong(&ok);
    // ok is false when the digits overflow 64 bits; "000" passes the digit test and is refused
    // here as 0.
    if (!ok || n <= 0 || n > MaxAccountNumber)
        return std::nullopt;
    return n;
}

std::optional<qint64> familyNumber(const QString& text)
{
    const double v = NumericValue(text.trimmed());
    // Written as a negation so that NaN is refused too. The upper bound is tested before the cast,
    // since converting a double out of range is undefined; 999999999999.5 still passes and gives
    // 999999999999.
    if (!(v >= 1) || v >= static_cast<double>(MaxAccountNumber + 1))
        return std::nullopt;
    return static_cast<qint64>(v);
}

QString cleanText(const QString& text)
{
    QString t = text;
    t.remove(QLatin1Char('"'));
    t.remove(QLatin1Char('\''));
    return t;
}

QString firstCharacters(const QString& text, int n)
{
    if (text.size() <= n)
        return text;
    QString t = text.left(n);
    // The cut may fall inside a surrogate pair. The half left over is dropped, so the result can
    // be n - 1 units long.
    if (!t.isEmpty() && t.back().isHighSurrogate())
        t.chop(1);
    return t;
}

void recordFailure(const QString& lead, const QString& id, const QString& tail)
{
    App& a = app();
    a.ui().message(lead + id + QStringLiteral(". Please report exactly what was going on when this error occured to Norvex:  ") +
                   QLatin1String(SupportContact::Phone) + tail);
    // A lost server is no broken data file: the program connects again and goes on.
    if (a.RDB && a.RDB->RBData && a.RDB->RBData->connectionLost())
        return;
    a.quit();
}

QList<qint64> sortedNumbers(const QStringList& ids)
{
    QList<qint64> numbers;
    for (const QString& id : ids)
        if (const auto n = accountNumber(id))
            numbers << *n;
    std::sort(numbers.begin(), numbers.end());
    // unique removes only neighbouring duplicates and so needs the sorted order: "7", "x", "3",
    // "007" gives 3, 7.
    numbers.erase(std::unique(numbers.begin(), numbers.end()), numbers.end());
    return numbers;
}

QString numberArray(const QList<qint64>& numbers)
{
    QStringList texts;
    texts.reserve(numbers.size());
    for (qint64 n : numbers)
        texts << QString::number(n);
    return QLatin1Char('{') + texts.join(QLatin1Char(',')) + QLatin1Char('}');
}

// Gives one position for each name, in the order of the names. For names ID, Track and columns
// track, name the result is 2, 0, where 2 is past the end. Of columns with equal names the first
// counts.
QVector<qsizetype> columnPositions(const QStringList& names, const QStringList& columns)
{
    QVector<qsizetype> at;
    at.reserve(names.size());
    for (const QString& name : names) {
        qsizetype k = 0;
        while (k < columns.size() && name.compare(columns[k], Qt::CaseInsensitive) != 0)
            ++k;
        at << k;
    }
    return at;
}

bool selectByNumbers(db::Connection& c, const QString& head, const QList<qint64>& numbers, const QString& tail,
                     QVector<QStringList>& rows, const QString& serverLock)
{
    rows.clear();
    // No numbers means no rows and no statement, as an empty IN list is not valid everywhere.
    if (numbers.isEmpty())
        return true;
    // A connection with session locks is treated as the server: one array parameter carries any
    // count of numbers.
    if (c.hasSessionLocks())
        return c.selectTexts(head + QStringLiteral(" = ANY (CAST(? AS bigint[]))") + tail + serverLock,
                             {numberArray(numbers)}, rows);
    QVector<QStringList> piece;
    for (qsizetype at = 0; at < numbers.size();) {
        // Halving from 512 keeps the counts to powers of two, so few different statement texts
        // arise. If 512 values are allowed, 700 numbers go as 512, 128, 32, 16, 8 and 4. The tail
        // applies to each piece alone, so an ORDER BY in it does not order the whole result.
        qsizetype n = 512;
        while (n > 1 && (n > numbers.size() - at || n > c.mostValues()))
            n /= 2;
        db::Params values;
        values.reserve(n);
        for (qsizetype i = at; i < at + n; ++i)
            values << numbers.at(i);
        at += n;
        if (!c.selectTexts(head + QStringLiteral(" IN (") + QStringList(n, QStringLiteral("?")).join(QStringLiteral(", ")) +
                               QLatin1Char(')') + tail,
                           values, piece)) {
            // Rows of earlier pieces are dropped, so a failure never leaves a partial result.
            rows.clear();
            return false;
        }
        rows << piece;
    }
    return true;
}

// May call read twice, so read must start its results afresh each time. vrn.RBData must not be
// null.
bool readThroughLoss(VRN& vrn, const QString& routine, qint64 location, const std::function<bool()>& read)
{
    if (read())
        return true;
    db::Connection& c = *vrn.RBData;
    // Noted before CheckError, which may connect again and so change the answer.
    const bool lost = c.connectionLost();
    vrn.CheckError(routine, location);
    if (!lost || c.connectionLost() || c.inTransaction())
        return false;
    if (read())
        return true;
    vrn.CheckError(routine, location);
    return false;
}

QStringList memberIds(const QString& list)
{
    QStringList ids;
    const QStringList fields = list.split(QLatin1Char(':'));
    // Field 0 is the count, which is neither returned nor compared: "5:101::0:102:" gives 101 and
    // 102.
    for (int i = 1; i < fields.size(); ++i) {
        if (NumericValue(fields[i]) > 0)
            ids << fields[i];
    }
    return ids;
}

QString memberList(const QStringList& ids)
{
    if (ids.isEmpty())
        return QStringLiteral("0");
    QString text = QString::number(ids.size()) + QLatin1Char(':');
    for (const QString& id : ids)
        text += id + QLatin1Char(':');
    return text;
}

// Works on fields by number, then lets memberIds drop the emptied ones and memberList count the
// rest. "3:7:9:7:" with 7 put to 9 becomes "1:9:", as does the same list with 7 taken out.
QString listRewritten(const QString& list, qint64 from, std::optional<qint64> to)
{
    QStringList fields = list.split(QLatin1Char(':'));
    QList<qint64> seen;
    for (int i = 1; i < fields.size(); ++i) {
        const auto id = accountNumber(fields[i]);
        // An empty optional never equals from, so fields that are no account number are left alone
        // here.
        if (id == from)
            fields[i] = to ? QString::number(*to) : QString();
        // Read again after the replacement, so that a new number already listed is recognised as a
        // duplicate. "007" and "7" count as the same member, and the first spelling stays.
        const auto now = accountNumber(fields[i]);
        if (now) {
            if (seen.contains(*now))
                fields[i].clear();
            else
                seen << *now;
        }
    }
    return memberList(memberIds(fields.join(QLatin1Char(':'))));
}

// Looks at every field after the count, including those the count does not cover; listedOnlyIn
// tells the two apart.
bool listNames(const QString& list, qint64 account)
{
    const QStringList fields = list.split(QLatin1Char(':'));
    for (int i = 1; i < fields.size(); ++i)
        if (accountNumber(fields[i]) == account)
            return true;
    return false;
}

QVector<ListRow> listedOnlyIn(const QVector<ListRow>& rows, qint64 account, qint64 household)
{
    QVector<ListRow> changed;
    // Points into rows, which must stay unchanged until the function returns.
    QVector<const ListRow*> own;
    for (const ListRow& row : rows) {
        // The household's own rows are set aside for the second part; every other row that names
        // the account loses it.
        if (household > 0 && familyNumber(row.household) == household) {
            own << &row;
            continue;
        }
        if (listNames(row.list, account))
            changed.push_back({row.key, row.household, listRewritten(row.list, account, std::nullopt)});
    }
    // With no household, or none of its rows given, only the removals are returned.
    if (household <= 0 || own.isEmpty())
        return changed;
    // The lists are what the resynchronisation links by: the household's own list names the
    // account among the members its count covers, or a link made at any door would be undone
    // there.
    const ListRow* naming = nullptr;
    for (const ListRow* row : std::as_const(own)) {
        const QStringList fields = row->list.split(QLatin1Char(':'));
        const qsizetype covered = static_cast<qsizetype>(std::max(0.0, NumericValue(fields.value(0))));
        for (qsizetype i = 1; i < fields.size(); ++i) {
            if (accountNumber(fields[i]) != account)
                continue;
            // A covered entry in any own row settles the matter, and just the removals from other
            // households remain. In "1:5:7:" account 5 is covered, while 7 stands past the count.
            if (i <= covered)
                return changed;
            naming = naming ? naming : row;
        }
    }
    // Named past the count, the list is counted afresh; named nowhere, the account is added.
    const ListRow& target = naming ? *naming : *own.first();
    // For account 7, "1:5:7:" is recounted to "2:5:7:", and "1:5:" without the account becomes
    // "2:5:7:" as well.
    QStringList members = memberIds(target.list);
    if (!naming)
        members << QString::number(account);
    changed.push_back({target.key, target.household, memberList(members)});
    return changed;
}

QString lockHeldText()
{
    return QStringLiteral("The data file is locked at this time. Please try again in a few moments. If this problem "
                          "persists, contact your Cantora administrator to see if the data file is in use or needs to "
                          "be reset.");
}

PostingLockHold::PostingLockHold(VRN& vrn, HeldElsewhere held) : m_vrn(vrn)
{
    // A lock already held, or no connection at all, counts as taken; m_own stays false so that the
    // destructor leaves an outer holder's lock alone.
    if (vrn.holdsLock() || !vrn.RBData) {
        m_taken = true;
        return;
    }
    if (vrn.RBData->inTransaction()) {
        // Told here whatever held says, and m_heldElsewhere stays false, so a caller need not tell
        // it again.
        app().ui().message(lockHeldText());
        return;
    }
    m_taken = m_own = held == HeldElsewhere::WaitedFor ? vrn.WaitForPostingLock()
                                                       : vrn.TakePostingLock(held == HeldElsewhere::Said);
    // Separates a lock held by another station from a statement that failed.
    m_heldElsewhere = !m_taken && !vrn.lockFailed();
}

PostingLockHold::~PostingLockHold()
{
    if (m_own)
        m_vrn.GivePostingLockBack();
}

AtomicChange::AtomicChange(VRN& vrn, const QString& routine) : m_vrn(vrn), m_routine(routine)
{
    db::Connection* c = vrn.RBData.get();
    // Without an open connection nothing is reported; ok() is false and each execute is refused.
    if (!c || !c->isOpen())
        return;
    m_nested = c->inTransaction();
    // The fixed name can be reused at deeper levels, because RELEASE and ROLLBACK TO act on the
    // newest savepoint of that name.
    m_open = m_nested ? c->execute(QStringLiteral("SAVEPOINT account_change")) : c->begin(routine);
    m_ok = m_open;
    if (!m_open)
        m_vrn.CheckError(m_routine, 0);
}

AtomicChange::~AtomicChange()
{
    if (m_open)
        undo();
}

bool AtomicChange::execute(qint64 location, const QString& sql, const db::Params& params)
{
    return execute(m_routine, location, sql, params);
}

bool AtomicChange::execute(const QString& routine, qint64 location, const QString& sql, const db::Params& params)
{
    if (!m_ok)
        return false;
    if (!m_vrn.RBData->execute(sql, params)) {
        m_vrn.CheckError(routine, location);
        m_ok = false;
    }
    return m_ok;
}

void AtomicChange::fail(qint64 location)
{
    // Only the first failure is reported; a change that has already failed or been abandoned stays
    // silent.
    if (m_ok)
        m_vrn.CheckError(m_routine, location);
    m_ok = false;
}

bool AtomicChange::commit()
{
    if (!m_open)
        return false;
    if (!m_ok) {
        undo();
        return false;
    }
    db::Connection& c = *m_vrn.RBData;
    // Releasing a savepoint only merges the work into the outer transaction, whose own commit or
    // rollback still decides its fate.
    const bool done = m_nested ? c.execute(QStringLiteral("RELEASE SAVEPOINT account_change")) : c.commit();
    if (!done) {
        m_vrn.CheckError(m_routine, 999);
        m_ok = false;
        undo();
        return false;
    }
    // Keeps the destructor from undoing what has just been committed.
    m_open = false;
    return true;
}

void AtomicChange::undo()
{
    // Cleared first, so that the destructor does not undo a second time.
    m_open = false;
    db::Connection* c = m_vrn.RBData.get();
    if (!c || !c->isOpen())
        return;
    if (m_nested) {
        c->execute(QStringLiteral("ROLLBACK TO SAVEPOINT account_change"));
        // ROLLBACK TO leaves the savepoint standing, so it is released as well; the outer
        // transaction stays open.
        c->execute(QStringLiteral("RELEASE SAVEPOINT account_change"));
    } else {
        c->rollback();
    }
}

BoundedWait::BoundedWait(VRN& vrn) : m_connection(vrn.RBData.get())
{
    // A limit already set belongs to an outer guard, which alone ends it.
    if (!m_connection || !m_connection->isOpen() || m_connection->lockWaitLimited())
        return;
    m_own = true;
    m_connection->setLockWait(VRN::SaveLockWaitMs);
}

BoundedWait::~BoundedWait()
{
    if (m_own)
        m_connection->setLockWait(0);
}

// Also answers for a limit set by an outer guard. Ask while the limit stands: once it has ended,
// the answer is false.
bool BoundedWait::ranOut() const
{
    return m_connection && m_connection->lockWaitLimited() && m_connection->lockWaitRanOut();
}

QString leftHistory(VRN& vrn, const QString& number)
{
    const auto n = accountNumber(number);
    return n ? vrn.LeftUnder(VRN::Holder::Account, *n) : QString();
}

QString leftPending(VRN& vrn, const QString& number)
{
    const auto n = accountNumber(number);
    return n ? vrn.PendingUnder(VRN::Holder::Account, *n) : QString();
}

// Asks at most one question, covering history and pending entries together. Without a store, or
// when neither is found, it returns true unasked.
bool takeIdWithLeftHistory(const QString& number, const QString& goOn, const QString& explanation,
                           const QString& pendingExplanation)
{
    App& a = app();
    const QString left = a.RDB ? leftHistory(*a.RDB, number) : QString();
    const QString pending = a.RDB ? leftPending(*a.RDB, number) : QString();
    if (left.isEmpty() && pending.isEmpty())
        return true;
    platform::Question q;
    QStringList said;
    QStringList why;
    // Message and explanation are added in pairs, so both texts keep the same order.
    if (!left.isEmpty()) {
        said << left;
        why << explanation;
    }
    if (!pending.isEmpty()) {
        said << pending;
        why << pendingExplanation;
    }
    q.message = said.join(QLatin1Char('\r'));
    q.explanation = why.join(QLatin1Char(' '));
    q.buttons = {goOn, QStringLiteral("Cancel")};
    q.icon = platform::Icon::Caution;
    q.defaultButton = 1;
    // The answer is compared by caption, so goOn must differ from "Cancel"; any other answer
    // refuses the ID.
    return a.ui().ask(q) == goOn;
}

}  // namespace AccountSupport
