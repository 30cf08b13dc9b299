// Writing the open account's visit as pending entries, and the make-change hand-off.
#include "till/till_engine.h"

#include "app/app.h"
#include "store/account_support.h"
#include "store/schema.h"
#include "store/till_visit.h"
#include "store/vrn.h"
#include "till/student_buffer.h"

#include <cmath>
#include <optional>

QString TillEngine::goneWarning() const
{
    return m_restoredAway.isEmpty() ? AccountGone : m_restoredAway;
}

bool TillEngine::warnsGone() const
{
    return Warning == AccountGone || (!m_restoredAway.isEmpty() && Warning == m_restoredAway);
}

QString TillEngine::entryDateTime() const
{
    // The calendar's date with the time of day of the moment of writing.
    return m_host->calendarDate().toString(QStringLiteral("yyyy-MM-dd")) + QLatin1Char(' ') +
           app().clock().now().time().toString(QStringLiteral("HH:mm:ss"));
}

std::optional<bool> TillEngine::visitAccountGone()
{
    // The office may have changed the account's ID, or deleted the account, while its visit was
    // on screen. Where the account's row id outlives an ID change (on the server) the visit is
    // written under the ID the account has now; an account that cannot be found any more keeps
    // its visit on screen, and the till says why.
    App& a = app();
    m_restoredAway.clear();
    const bool anything = NumericValue(Meals) >= 1 || NumericValue(Milk) >= 1 || NumericValue(Ala) > 0.009 ||
                          NumericValue(Dep) > 0.009;
    if (!anything || !accountOpen() || !a.RDB)
        return false;
    if (m_rowKey <= 0)
        return false;
    const std::optional<QString> now = TillVisit::currentID(*a.RDB, {m_rowKey, m_last, m_first});
    if (!now)
        return std::nullopt;
    // A restore of the accounts from a backup puts each account back under the key it had: the
    // key names the child called up, under whatever names the backup holds, or nobody when the
    // backup does not hold the child, which is told as the restore's.
    if (now->isEmpty() && a.RDB->RestoredSince(QStringLiteral("Students"), m_restoreMark, m_rowKey)) {
        const std::optional<QString> names = a.RDB->NamesOfKey(false, m_rowKey);
        if (!names)
            return std::nullopt;
        if (names->isEmpty()) {
            const QString since = QStringLiteral("this account was called up");
            m_restoredAway =
                a.RDB->RestoredAway(false, ID, since, QStringLiteral("saved")) +
                QStringLiteral(" The entries are still on screen: clear them, and enter them again for the account "
                               "they are for.");
            return true;
        }
    }
    if (now->isEmpty())
        return true;
    if (AccountSupport::accountNumber(*now) != AccountSupport::accountNumber(ID))
        ID = *now;
    return false;
}

bool TillEngine::Flush(bool accountChecked)
{
    App& a = app();
    // A check that could not read goes on: the write meets the same trouble and says so.
    bool gone = !accountChecked && visitAccountGone().value_or(false);
    bool written = !gone;
    m_visitGone = false;

    // Each entry leaves the screen as soon as it is stored, so a failure leaves on screen exactly
    // what is still to be written.
    const qint64 meals = static_cast<qint64>(std::trunc(NumericValue(Meals)));
    for (qint64 j = 1; written && j <= meals; ++j) {
        if (Stuff(QStringLiteral("Meal"), QStringLiteral("1")))
            Meals = j == meals ? QString() : QString::number(meals - j);
        else
            written = false;
    }
    const qint64 milks = static_cast<qint64>(std::trunc(NumericValue(Milk)));
    for (qint64 j = 1; written && j <= milks; ++j) {
        if (Stuff(QStringLiteral("Milk"), QStringLiteral("2")))
            Milk = j == milks ? QString() : QString::number(milks - j);
        else
            written = false;
    }
    if (written && NumericValue(Ala) > 0.009) {
        AlaCarteSTR = QString::number(AlaList.size()) + QStringLiteral(":::");
        for (const QStringList& item : AlaList) {
            const QString price = NumericValue(item.value(2)) < 0.009 ? QStringLiteral("0") : item.value(2);
            AlaCarteSTR += item.value(0) + QStringLiteral(":*:") + item.value(1) + QStringLiteral(":*:") + price +
                           QStringLiteral(":::");
        }
        if (Stuff(Ala, QStringLiteral("3"))) {
            AlaList.clear();
            Ala.clear();
            AlaTotal.clear();
        } else {
            written = false;
        }
        AlaCarteSTR.clear();
    }
    if (written && NumericValue(Dep) > 0.009 && accountOpen()) {
        if (m_rowKey > 0 && a.RDB) {
            // The cash goes where the visit's meals go: to the account called up as it is now, or,
            // when deposits go to the family, to the family that account names at this write. Found
            // through the account's own row, never by a number another account may have now.
            const TillVisit::Written w =
                TillVisit::addDeposit(*a.RDB, {m_rowKey, m_last, m_first}, Dep, name, a.DepositInFamily);
            m_visitGone = w.otherAccount;
            if (w.rowId > 0)
                Dep.clear();
            else
                written = false;
        } else {
            QString depositID = ID;
            if (a.DepositInFamily && a.RDB) {
                // The family of the account being written; the buffers already hold the account just
                // called up, so they are put back afterwards. An account that is gone keeps its own ID.
                const StudentBuffer held = StudentBuffer::take();
                if (a.RDB->GetSingleRecordNoPicture(ID) && NumericValue(a.FamID) > 0)
                    depositID = QStringLiteral("F") + a.FamID;
                held.restore();
            }
            if (a.RDB && a.RDB->DepBulk(depositID, Dep, name) > 0)
                Dep.clear();
            else
                written = false;
        }
    }
    gone = gone || m_visitGone;

    // A day counter still held by the look-up is committed before any message waits. One the
    // database refused leaves only the repeat warning of a later call-up short, and is never put
    // in a box the next scan's Return would close.
    if (a.RDB)
        a.RDB->EndDayCounter(false);
    if (m_backupFailed)
        reportBackupFailure();
    if (!written) {
        Warning = gone ? goneWarning() : NotSaved;
        a.ui().beep();
        return false;
    }
    ClearLunch();
    return true;
}

bool TillEngine::Stuff(const QString& amount, const QString& code)
{
    App& a = app();
    const QString when = entryDateTime();
    if (!(std::trunc(NumericValue(ID)) > 0)) {
        ID.clear();
        name.clear();
        refreshTotalEntries();
        return true;
    }
    const qint64 number = TransNumber + 1;
    const QString shortName = AccountSupport::firstCharacters(name, 29);
    const qint64 trans = static_cast<qint64>(std::trunc(NumericValue(code)));
    // Drawn here, so that the list and both backup files carry the identity the entry is stored
    // with, and a rebuilt report knows the entry by it.
    const QString identity = Schema::newIdentity();
    qint64 rowId = 0;
    if (a.RDB && m_rowKey > 0) {
        // Written under the ID the account called up has at this write, or not at all when its row
        // now holds another account or none.
        const TillVisit::Written w =
            TillVisit::addEntry(*a.RDB, {m_rowKey, m_last, m_first}, Trans, amount, shortName, trans, when, number,
                                AlaCarteSTR, identity);
        m_visitGone = w.otherAccount;
        rowId = w.rowId;
        if (rowId > 0 && !w.accountID.isEmpty())
            ID = w.accountID;
    } else if (a.RDB) {
        rowId = a.RDB->AddMealRecord(Trans, amount, ID, shortName, trans, when, number, AlaCarteSTR, identity);
    }
    if (rowId <= 0) {
        refreshTotalEntries();
        return false;
    }
    // Only a stored entry is numbered, listed and copied to the running backup file.
    TransNumber = number;
    m_list->insertRow(0, {ID, shortName, amount, when, QString(), QString::number(number), AlaCarteSTR, QString(),
                          QString::number(rowId), identity});
    if (!m_backupFailed)
        SaveStuffBackupItem(Trans, amount, ID, shortName, trans, when, number, AlaCarteSTR, identity);
    refreshTotalEntries();
    return true;
}

bool TillEngine::ShowChange()
{
    App& a = app();
    if (!accountOpen()) {
        a.ui().beep();
        return false;
    }
    const qint64 meals = static_cast<qint64>(std::trunc(NumericValue(Meals)));
    const qint64 milks = static_cast<qint64>(std::trunc(NumericValue(Milk)));
    qint64 charges = meals * CentsValue(a.FigureMealPrice(Transaction)) + milks * CentsValue(a.FigureMilkPrice());
    if (NumericValue(Ala) >= 0.01)
        charges += CentsValue(Ala);
    m_host->showMakeChange(name + QStringLiteral("  #") + ID, App::SDollars(CentsText(charges)));
    return true;
}
