#include "reports/deposit_entry.h"

#include "app/app.h"
#include "app/money.h"
#include "store/vrn.h"
#include "store/account_support.h"
#include "store/keyed_entry.h"
#include "store/like_text.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>

namespace {

const QString kMilk = QStringLiteral("Milk");
const QString kMilkName = QStringLiteral("Milk ticket Deposit");
const QString kBackupFailed = QStringLiteral(
    "We were unable to create the backup file. The program will now quit. Try restarting the program and doing the "
    "deposit report one more time. If this problem continues, call Norvex.");

bool isMilk(const QString& text)
{
    return text.compare(kMilk, Qt::CaseInsensitive) == 0;
}

// Cents as a plain amount text ("-12.05"), for the money forms.
QString centsText(qint64 cents)
{
    const bool negative = cents < 0;
    const qint64 a = negative ? -cents : cents;
    return (negative ? QStringLiteral("-") : QString()) + QString::number(a / 100) + QLatin1Char('.') +
           QString::number(a % 100).rightJustified(2, QLatin1Char('0'));
}

QString sqlNow()
{
    return app().clock().now().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Look-up and projected balance
// ---------------------------------------------------------------------------------------------

QString DepositEntry::panel(const QString& balance) const
{
    return TransName + QLatin1Char('\r') + QStringLiteral("Current Balance = ") +
           App::SDollars(centsText(CentsValue(balance))) + QLatin1Char('\r');
}

DepositEntry::LookUp DepositEntry::showStudent()
{
    App& a = app();
    TransName = a.Last + QStringLiteral(", ") + a.First;
    DepMsg = panel(a.Balance);
    m_shownKey = a.AccountKey.toLongLong();
    m_shownNumber = a.ID;
    // Taken once the look-up has read the record (and met and told a lost server).
    m_shownMark = a.RDB->RestoreMark();
    LookUp r;
    r.found = true;
    r.text = DepMsg;
    r.idText = a.ID;
    r.notes = a.Notes;
    r.picture = a.pict;
    return r;
}

DepositEntry::LookUp DepositEntry::showFamily()
{
    App& a = app();
    TransName = a.FamLast + QStringLiteral(", ") + a.FamFirst;
    DepMsg = panel(a.FamBalance);
    DepType = true;
    m_shownKey = a.FamKey.toLongLong();
    m_shownNumber = a.FamID;
    m_shownMark = a.RDB->RestoreMark();
    LookUp r;
    r.found = true;
    r.text = DepMsg;
    r.idText = a.FamID;
    r.notes = a.FamNote;
    return r;
}

DepositEntry::LookUp DepositEntry::failed(const QString& kind, const QString& typed)
{
    LookUp r;
    r.text = kind + QLatin1Char(' ') + typed + QStringLiteral(" account doesn't exist. Try again.");
    DepMsg = r.text;
    return r;
}

QString DepositEntry::notLookedUp(const QString& typed)
{
    return QStringLiteral("The account ") + typed +
           QStringLiteral(" could not be looked up just now, so nothing was stored. Please try again.");
}

DepositEntry::LookUp DepositEntry::FillInfoNew(const QString& typed)
{
    App& a = app();
    VRN& vrn = *a.RDB;
    // A look-up that could not read the data says so: the ID is not called unknown.
    const auto unread = [&] {
        LookUp r;
        r.unread = vrn.RBData && vrn.RBData->error();
        if (r.unread) {
            r.text = notLookedUp(typed);
            DepMsg.clear();
        }
        return r;
    };
    // A pick calls up the account its row showed, by key; a typed ID the account that has it.
    const auto loadStudent = [&] { return m_pickedKey > 0 ? vrn.GetRecordByKey(m_pickedKey) : vrn.GetSingleRecord(typed); };
    TransNumber = 0;
    a.ID.clear();
    a.FamID.clear();
    DepType = a.DepositInFamily;
    m_lookedUpValid = false;
    m_shownKey = 0;
    m_shownNumber.clear();
    m_shownMark.reset();
    if (isMilk(typed)) {
        DepMsg.clear();
        LookUp r;
        r.milk = true;
        r.idText = typed;
        return r;
    }
    LookUp r;
    if (a.DepositInFamily) {
        // A student who belongs to a family pays into the family; a family can also be called up
        // by its own number; a student without a family pays into the student's own account.
        const bool student = loadStudent();
        if (!student && (r = unread()).unread)
            return r;
        if (!student && m_pickedKey > 0)
            return failed(QStringLiteral("Student"), typed);
        if (student && NumericValue(a.FamID) > 0) {
            const QString family = a.FamID;
            if (vrn.FamilyGet(family) && NumericValue(a.FamID) > 0)
                r = showFamily();
            else if ((r = unread()).unread)
                return r;
            else
                return failed(QStringLiteral("Family"), typed);
        } else if (student && m_pickedKey > 0) {
            // The picked account has no family: it pays into its own account, whatever family
            // may have the number it was listed under.
            DepType = false;
            r = showStudent();
        } else if (vrn.FamilyGet(typed) && NumericValue(a.FamID) > 0) {
            r = showFamily();
        } else if ((r = unread()).unread) {
            return r;
        } else if (vrn.GetSingleRecord(typed) && NumericValue(a.ID) > 0) {
            DepType = false;
            r = showStudent();
        } else if ((r = unread()).unread) {
            return r;
        } else {
            return failed(QStringLiteral("Student"), typed);
        }
    } else if (loadStudent() && NumericValue(a.ID) > 0) {
        r = showStudent();
    } else if ((r = unread()).unread) {
        return r;
    } else {
        r = failed(QStringLiteral("Student"), typed);
        // A family's number, typed while deposits do not go into family accounts, is not dropped
        // unsaid: the cashier learns why it was not taken.
        const auto number = m_pickedKey > 0 ? std::nullopt : AccountSupport::accountNumber(typed);
        if (const auto family = number ? vrn.FamilyKey(*number) : std::nullopt; family && *family > 0)
            r.told = QString::number(*number) +
                     QStringLiteral(" is a family's number, and family deposits are taken only when \"Deposit Student "
                                    "Money In Family Account When Family Account Exists\" is checked in Preferences.");
        return r;
    }
    // What the ID field shows from now on: the family's number for a family, the text typed for
    // an account (kept as typed, so that the field does not change under the operator).
    if (!DepType && m_pickedKey == 0)
        r.idText = typed;
    m_lookedUpId = r.idText;
    m_lookedUpValid = true;
    return r;
}

DepositEntry::LookUp DepositEntry::FillInfoPicked(qint64 key, const QString& listed, QString* told)
{
    App& a = app();
    told->clear();
    if (key <= 0)
        return FillInfoNew(listed);
    m_pickedKey = key;
    LookUp r = FillInfoNew(listed);
    m_pickedKey = 0;
    if (r.found) {
        if (a.ID != listed)
            *told = VRN::NowNumbered(QStringLiteral("account"), listed, a.ID,
                                     QStringLiteral("it is called up under its number now."));
        return r;
    }
    if (r.unread)
        return r;
    // Gone: say whether another account has its number now, which the pick did not call up.
    const qint64 number = AccountSupport::accountNumber(listed).value_or(0);
    const VRN::ListedNow now = a.RDB->ListedRecordNow(false, key, number);
    QString why = VRN::PassedOver(false, listed, now);
    if (why.isEmpty() || now.result == VRN::FormSaved::Saved)
        why = QStringLiteral("account ") + listed + QStringLiteral(" is no longer in the data file");
    why[0] = why[0].toUpper();
    *told = why + QStringLiteral("; nothing was called up.");
    return r;
}

bool DepositEntry::isLookedUp(const QString& idText) const
{
    return isMilk(idText) || (m_lookedUpValid && idText == m_lookedUpId);
}

QString DepositEntry::FillInfo2(const QString& idText, const QString& amount) const
{
    if (isMilk(idText) || DepMsg.isEmpty() || !isLookedUp(idText))
        return {};
    App& a = app();
    // An amount that would be refused adds nothing; the sum is checked, never wrapped.
    const Money::Amount typed = Money::read(amount);
    qint64 sum = 0;
    if (!Money::add(CentsValue(DepType ? a.FamBalance : a.Balance), typed.ok ? typed.cents : 0, &sum))
        return DepMsg;
    return DepMsg + QStringLiteral("Future Balance = ") + App::SDollars(centsText(sum));
}

// ---------------------------------------------------------------------------------------------
// Accepting
// ---------------------------------------------------------------------------------------------

bool DepositEntry::isAmount(const QString& text)
{
    return Money::read(text).ok;
}

DepositEntry::Accepted DepositEntry::Accept(const QString& idText, const QString& amount, const QString& reference)
{
    App& a = app();
    Accepted r;
    if (idText.isEmpty()) {
        r.outcome = Accepted::NoId;
        return r;
    }
    if (amount.isEmpty()) {
        r.outcome = Accepted::NoAmount;
        return r;
    }
    const Money::Amount typed = Money::read(amount);
    if (!typed.ok) {
        a.ui().message(Money::refusal(amount, typed) + QStringLiteral("\rA minus sign makes a correction."));
        r.outcome = Accepted::BadAmount;
        return r;
    }
    const bool milk = isMilk(idText);
    QString id = idText;
    if (!milk && !isLookedUp(idText)) {
        // The ID was changed since it was last looked up: the name and routing must be those of
        // the ID that is stored.
        r.lookedUp = true;
        r.lookUp = FillInfoNew(idText);
        if (!r.lookUp.found) {
            a.ui().message(r.lookUp.text);
            r.outcome = r.lookUp.unread ? Accepted::NotLookedUp : Accepted::UnknownId;
            return r;
        }
        id = r.lookUp.idText;
    }
    if (!milk && static_cast<qint64>(NumericValue(id)) < 1) {
        r.outcome = Accepted::UnknownId;
        return r;
    }
    // The office restored the accounts (or families) from a backup since the look-up: a restore
    // puts each record back under the key it had, so the key names the same record, or none when
    // the backup does not hold it; that is told as the restore's.
    if (!milk && a.RDB->RestoredSince(DepType ? QStringLiteral("Families") : QStringLiteral("Students"), m_shownMark, m_shownKey)) {
        const std::optional<QString> names = a.RDB->NamesOfKey(DepType, m_shownKey);
        if (names && names->isEmpty()) {
            const QString since = DepType ? QStringLiteral("this family was looked up")
                                          : QStringLiteral("this account was looked up");
            a.ui().message(a.RDB->RestoredAway(DepType, m_shownNumber, since, QStringLiteral("stored")) +
                           QStringLiteral(" The amount is still in the form: type the ID of the account it is for."));
            m_lookedUpValid = false;
            r.outcome = Accepted::AccountGone;
            return r;
        }
    }

    const QString money = App::SDollars(Money::plain(typed.cents));
    const QString when = sqlNow();
    ++TransNumber;
    QStringList row;
    qint64 rowId = 0;
    if (milk) {
        TransName = kMilkName;
        row = {QStringLiteral("-5"), kMilkName};
        rowId = a.RDB->AddMealRecord(Trans, money, row.at(ColID), TransName.left(29), 0, when, TransNumber, reference);
    } else {
        // The account or family shown, by its lasting key, under the number it has at this write.
        const KeyedEntry::Written w = KeyedEntry::insert(
            *a.RDB, DepType ? KeyedEntry::Under::Family : KeyedEntry::Under::Account, m_shownKey,
            {{QStringLiteral("MealType"), VRN::StationKind(Trans)},
             {QStringLiteral("MealAmt"), money},
             {QStringLiteral("MealName"), TransName.left(29)},
             {QStringLiteral("MealTrans"), qint64(0)},
             {QStringLiteral("MealDate"), when},
             {QStringLiteral("TransNumber"), TransNumber},
             {QStringLiteral("AlaCarte"), reference}},
            QStringLiteral("addMealRdb"), 2);
        if (w.gone || w.ranOut) {
            --TransNumber;
            a.ui().message(notStored(w.ranOut));
            r.outcome = w.gone ? Accepted::AccountGone : Accepted::StoreFailed;
            if (w.gone)
                m_lookedUpValid = false;
            return r;
        }
        rowId = w.rowId;
        const QString prefix = DepType ? QStringLiteral("F") : QString();
        const QString stored = w.mealID.isEmpty() ? prefix + m_shownNumber : w.mealID;
        row = {stored, TransName};
        const QString numberNow = stored.mid(prefix.size());
        if (rowId > 0 && AccountSupport::accountNumber(numberNow) != AccountSupport::accountNumber(m_shownNumber))
            a.ui().message(VRN::NowNumbered(DepType ? QStringLiteral("family") : QStringLiteral("account"),
                                            m_shownNumber, numberNow,
                                            QStringLiteral("the deposit was stored under ") + numberNow +
                                                QLatin1Char('.')));
    }
    row << money << when << QString() << QString() << reference << QString();
    if (rowId <= 0) {
        r.outcome = Accepted::StoreFailed;
        return r;
    }
    row[ColRowId] = QString::number(rowId);
    r.row = row;
    r.outcome = Accepted::Stored;
    // The form is emptied after a stored deposit; the next deposit is looked up afresh.
    m_lookedUpValid = false;
    return r;
}

QString DepositEntry::notStored(bool ranOut) const
{
    const QString what = DepType ? QStringLiteral("family") : QStringLiteral("account");
    if (ranOut)
        return QStringLiteral("The ") + what + QLatin1Char(' ') + m_shownNumber +
               QStringLiteral(" is being changed at another station just now, so the deposit was not stored. It is "
                              "still in the form: press Return again in a moment.");
    VRN& vrn = *app().RDB;
    const auto number = AccountSupport::accountNumber(m_shownNumber).value_or(0);
    const VRN::FormSaved now =
        vrn.RecordNow(DepType ? VRN::FamilyRef(m_shownKey, number) : VRN::AccountRef(m_shownKey, number));
    QString told;
    if (now.result == VRN::FormSaved::OtherRecord) {
        told = VRN::NowAnother(m_shownNumber, DepType ? QStringLiteral("family") : QStringLiteral("student's account"),
                               QStringLiteral("stored"));
    } else if (now.result == VRN::FormSaved::Missing) {
        told = VRN::NoLonger(what, m_shownNumber, QStringLiteral("stored"));
    } else {
        // Gone for certain; whether another has its number could not be read.
        if (vrn.RBData)
            vrn.RBData->clearError();
        told = QStringLiteral("The ") + what + QStringLiteral(" shown as ") + m_shownNumber +
               QStringLiteral(" is gone; nothing was stored.");
    }
    return told + QStringLiteral(" The amount is still in the form: type the ID of the account it is for.");
}

// ---------------------------------------------------------------------------------------------
// List total, name search, deleting
// ---------------------------------------------------------------------------------------------

QString DepositEntry::SumDeposits(const QStringList& amounts)
{
    qint64 cents = 0;
    for (const QString& amount : amounts)
        if (!Money::add(cents, CentsValue(amount), &cents))
            return QStringLiteral("too large");
    const bool negative = cents < 0;
    const qint64 a = negative ? -cents : cents;
    QString whole;
    if (a / 100 > 0) {
        const QString digits = QString::number(a / 100);
        for (int i = 0; i < digits.size(); ++i) {
            if (i > 0 && (digits.size() - i) % 3 == 0)
                whole += QLatin1Char(',');
            whole += digits.at(i);
        }
    }
    return (negative ? QStringLiteral("-") : QString()) + whole + QLatin1Char('.') +
           QString::number(a % 100).rightJustified(2, QLatin1Char('0'));
}

// The lock row and the bulk accounts (IDs below 1) are no accounts to pick.
void DepositEntry::ReadNames(RowSink& list)
{
    app().RDB->DisplayLRM(QStringLiteral("SELECT rowid, First, Last, ID FROM Students WHERE ID > 0 ORDER BY Last"), {}, list);
}

void DepositEntry::SearchNames(const QString& text, RowSink& list)
{
    app().RDB->DisplayLRM(
        QStringLiteral("SELECT rowid, ID, Last, First FROM Students WHERE ID > 0 AND Last LIKE ?") +
            QLatin1String(LikeText::Escape) + QStringLiteral(" ORDER BY Last"),
        {LikeText::startsWith(text)}, list);
}

QString DepositEntry::deleteExplanation(const QStringList& row)
{
    return QStringLiteral("Account ID = ") + row.value(ColID) + QLatin1Char('\r') + QStringLiteral("Account Name = ") +
           row.value(ColName) + QLatin1Char('\r') + QStringLiteral("Deposit = ") + row.value(ColAmount) +
           QLatin1Char('\r');
}

namespace {

ListedEntry::Shown shownDeposit(const QStringList& row)
{
    // A deposit accepted in this window shows no number: its number is then not compared.
    const qint64 number = row.value(DepositEntry::ColTransNumber).toLongLong();
    return {QStringLiteral("D"),
            row.value(DepositEntry::ColRowId).toLongLong(),
            row.value(DepositEntry::ColID),
            row.value(DepositEntry::ColName),
            row.value(DepositEntry::ColTime),
            number > 0 ? std::optional<qint64>(number) : std::nullopt,
            row.value(DepositEntry::ColAmount)};
}

}  // namespace

ListedEntry::Outcome DepositEntry::DeleteDeposit(const QStringList& row)
{
    if (row.value(ColRowId).toLongLong() <= 0)
        return ListedEntry::Outcome::Deleted;  // never stored: nothing to delete, and no equal deposit may go in its place
    return ListedEntry::remove(*app().RDB, shownDeposit(row));
}

QString DepositEntry::notDeleted(ListedEntry::Outcome why, const QStringList& row, bool restored)
{
    return ListedEntry::notDeleted(why, shownDeposit(row), restored);
}

// ---------------------------------------------------------------------------------------------
// Backup file at close
// ---------------------------------------------------------------------------------------------

QString DepositEntry::backupText(const QVector<QStringList>& rows)
{
    const qint64 station = app().ActLike;
    const QString kind = station > 0 ? QStringLiteral("D") + QString::number(station) : QStringLiteral("D");
    const QChar tab(9);
    QString out = QStringList{QStringLiteral("mealamt"), QStringLiteral("mealid"), QStringLiteral("mealname"),
                              QStringLiteral("mealtrans"), QStringLiteral("mealtype"), QStringLiteral("MealDate"),
                              QStringLiteral("TransNumber"), QStringLiteral("AlaCarte")}
                      .join(tab) +
                  QLatin1Char('\n');
    for (const QStringList& row : rows) {
        out += QStringList{row.value(ColAmount), row.value(ColID), row.value(ColName), row.value(ColMealTrans), kind,
                           row.value(ColTime), row.value(ColTransNumber), row.value(ColReference)}
                   .join(tab) +
               QLatin1Char('\n');
    }
    return out;
}

QString DepositEntry::BackupDeposit(const QVector<QStringList>& rows)
{
    App& a = app();
    a.RestoreDate();
    QString name = QStringLiteral("Deposit-") + a.TodaysDate.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")) +
                   QStringLiteral(".txt");
    name.replace(QLatin1Char(':'), QLatin1Char('_'));
    const QString folder = a.ExternalsLocation + QStringLiteral("LWBackup");
    if (a.ExternalsLocation.isEmpty() || !QDir(folder).exists()) {
        a.ui().message(kBackupFailed);
        a.quit();
        return {};
    }
    const QString path = QDir(folder).filePath(name);
    QFile file(path);
    const QByteArray bytes = backupText(rows).toUtf8();
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size() || !file.flush()) {
        a.ui().message(QStringLiteral("There was an error: ") + QString::number(static_cast<int>(file.error())));
        a.ui().message(kBackupFailed);
        a.quit();
        return {};
    }
    file.close();
    return path;
}
