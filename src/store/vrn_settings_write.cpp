// Writing the numbered settings back: the whole save in one transaction, and single settings.
#include "store/vrn.h"

#include "app/app.h"
#include "app/app_shell.h"
#include "app/protected_text.h"
#include "store/account_support.h"
#include "store/prefs_record.h"

#include <QMap>

#include <utility>

namespace {

constexpr int MaxTeachers = 200;
constexpr int MaxGrades = 50;

QString flag(bool on)
{
    return on ? QStringLiteral("1") : QStringLiteral("0");
}

QString perfAddFailure(const db::Connection& c, const QString& value)
{
    const QChar cr(13);
    return QStringLiteral("There is an error Writing Perfs:") + cr + QStringLiteral("error number: ") +
           QString::number(c.errorCode()) + cr + QStringLiteral("Location ") + value + cr + QStringLiteral("Message: ") +
           c.errorMessage();
}

// The stored form of a secret setting. A stored value that this station cannot read (it was
// protected under another installation key) is kept as it is while the field stays empty, so a
// save never wipes it.
// Without an installation key a typed secret cannot be protected: the stored value is kept, and
// the secret's name is added to `unsaved` for the user to be told.
QString protectedValue(const VRN& vrn, const QString& number, const QString& clear, const QString& name,
                       QStringList& unsaved)
{
    const QString stored = vrn.GetPerf(number);
    if (!clear.isEmpty() && app().installationKey().size() != 32) {
        if (clear != stored)
            unsaved << name;
        return stored;
    }
    if (clear.isEmpty() && ProtectedText::isProtected(stored) &&
        !ProtectedText::reveal(stored, app().installationKey()).has_value())
        return stored;
    return ProtectedText::protect(clear, app().installationKey());
}

}  // namespace

bool VRN::PerfAdd(const QString& number, const QString& value)
{
    if (!RBData)
        return false;
    App& a = app();
    // Delete and insert belong together: alone, they run in a transaction of their own.
    const bool own = !RBData->inTransaction();
    if (own && !RBData->begin()) {
        a.ui().message(perfAddFailure(*RBData, value));
        return false;
    }
    const bool ok = RBData->execute(QStringLiteral("Delete from Prefs where PNumber = ?"), {number}) &&
                    RBData->execute(QStringLiteral("Insert into Prefs (PNumber, PValue) values (?, ?)"), {number, value}) &&
                    (!own || RBData->commit());
    if (!ok) {
        a.ui().message(perfAddFailure(*RBData, value));
        if (own)
            RBData->rollback();
        return false;
    }
    return true;
}

namespace {

// Every settings row the settings window writes, by number, with the text the record gives it
// (the two secrets as their clear texts). The teacher and grade lists fill their whole ranges,
// an empty text past the last name. The import maps (2000) belong to the import wizard and are
// not among them; the last online deposit (412) is the online-payment import's, and is written
// here only when the user typed a date in its field (as every row, only when changed here).
QMap<int, QString> prefsRows(const PrefsRecord& r)
{
    QMap<int, QString> rows;
    for (int i = 0; i < 40; ++i)
        rows[101 + i] = r.MR[i];
    for (int i = 0; i < 26; ++i) {
        rows[201 + i] = r.AlaName[i];
        rows[251 + i] = r.AlaPrice[i];
    }
    rows[300] = flag(r.UseTracks);
    for (int i = 0; i < 6; ++i)
        rows[301 + i] = flag(r.TrackBtn[i]);
    for (int i = 0; i < 6; ++i)
        rows[311 + i] = r.EFTrack[i];
    rows[320] = flag(r.ShowStatus);
    rows[321] = r.EFFreeCode;
    rows[322] = r.EFReducedCode;
    rows[323] = r.EFPay1Code;
    rows[324] = r.EFPay2Code;
    rows[325] = r.EFPay3Code;
    rows[326] = r.EFAdultCode;
    rows[327] = r.EFGuestCCode;
    rows[328] = r.EFGuestACode;
    rows[329] = r.EFR2Code;
    rows[330] = r.EFMealFlag;
    rows[331] = r.EFRirirHist;
    rows[332] = flag(r.SecondMeal);
    rows[333] = flag(r.SecondMilk);
    rows[334] = flag(r.GiveChange);
    rows[335] = flag(r.ShowNotes);
    rows[336] = flag(r.ShowNotes);
    rows[337] = flag(r.ShowPic);
    rows[338] = r.ShowAllBal   ? QStringLiteral("1")
                : r.ShowNegBal ? QStringLiteral("2")
                : r.ShowNoneBal ? QStringLiteral("3")
                                : QString();
    rows[339] = flag(r.FamBal);
    rows[340] = flag(r.Master2page);
    rows[341] = r.HistoryQTY;
    rows[342] = flag(r.DistDeposit);
    rows[343] = flag(r.DistMealRept);
    rows[344] = flag(r.DepositInFamily);
    rows[346] = flag(r.smallWindow);
    rows[347] = flag(r.NoLunchDefault);
    rows[350] = r.smtpserver;
    rows[351] = r.Password;
    rows[352] = r.UserName;
    rows[353] = r.TestAddrs;
    rows[355] = r.ReturnAddress;
    rows[360] = r.EmailMsg1;
    rows[361] = r.EmailMsg2;
    rows[362] = flag(r.UseSSLSMTP);
    rows[363] = r.Port;
    rows[370] = flag(r.UseSSLSMTP);
    rows[410] = r.MerchantID;
    rows[411] = r.MerchantCode;
    rows[412] = r.QEVLastDeposit;
    rows[413] = flag(r.QEVAutoCheck);
    rows[414] = flag(r.PrintStatusOnReport);
    for (int i = 0; i < MaxTeachers; ++i)
        rows[500 + i] = r.TeacherList.value(i);
    for (int i = 0; i < MaxGrades; ++i)
        rows[700 + i] = r.GradeList.value(i);
    rows[750] = r.SNACSsingleCode;
    for (int i = 0; i < 6; ++i)
        rows[751 + i] = r.SNACSCode[i];
    rows[1000] = r.SchoolName;
    rows[1001] = r.SchoolAddrs;
    rows[1002] = r.PhNumber;
    return rows;
}

bool listRow(int number)
{
    return (number >= 500 && number < 500 + MaxTeachers) || (number >= 700 && number < 700 + MaxGrades);
}

}  // namespace

VRN::FormSaved VRN::PrefsWrite(const PrefsOpened& opened, const PrefsRecord& r, OnChangedElsewhere onChanged)
{
    App& a = app();
    FormSaved saved;
    if (!RBData)
        return saved;
    if (RBData->inTransaction()) {
        a.ui().message(QStringLiteral("The settings were not saved: another change to the data file is still open. "
                                      "Close it and save the settings again."));
        return saved;
    }

    // The rows the user changed: those whose value differs from the one the window showed when
    // it opened. A list the user changed is written row by row where it differs from what was
    // stored, so a list stored with gaps comes back whole.
    const QMap<int, QString> before = prefsRows(opened.shown);
    const QMap<int, QString> now = prefsRows(r);
    auto storedAtOpen = [&opened](int n) { return opened.stored.value(QString::number(n)); };
    bool teachersChanged = false, gradesChanged = false;
    for (auto it = now.cbegin(); it != now.cend(); ++it) {
        if (it.value() == before.value(it.key()))
            continue;
        teachersChanged = teachersChanged || (it.key() >= 500 && it.key() < 700);
        gradesChanged = gradesChanged || (it.key() >= 700 && it.key() < 750);
    }
    QList<int> mine;
    for (auto it = now.cbegin(); it != now.cend(); ++it) {
        const int n = it.key();
        const bool changed = listRow(n) ? ((n < 700 ? teachersChanged : gradesChanged) && it.value() != storedAtOpen(n))
                                        : it.value() != before.value(n);
        if (changed)
            mine << n;
    }
    const bool messageChanged = r.message != opened.shown.message;

    QStringList unsavedSecrets;
    // A row another writer holds is waited for a short time only, as every form save waits.
    const AccountSupport::BoundedWait wait(*this);
    const auto failed = [&] {
        saved.written.clear();
        saved.result = wait.ranOut() ? FormSaved::Held : FormSaved::Failed;
        return saved;
    };
    AccountSupport::AtomicChange change(*this, QStringLiteral("PrefsWrite"));
    if (!change.ok())
        return failed();  // reported
    // One setting row through the compare-and-write; a row that is not there is added when it
    // was not there (or empty) when the window opened either.
    auto writeRow = [&](const RecordRef& ref, const QString& column, const QString& name, const QString& loaded,
                        const QString& value, const QString& insertSql, const db::Params& insertValues) {
        const FormSaved one =
            SaveRecordEdit(ref, {column}, FormEdit{{loaded}, {value}, {true}, {}}, onChanged,
                           QStringLiteral("PrefsWrite"));
        switch (one.result) {
        case FormSaved::Saved:
            if (!one.theirs.isEmpty())
                saved.theirs << name;
            if (!one.written.isEmpty())
                saved.written << name;
            return;
        case FormSaved::ChangedElsewhere: saved.theirs << name; return;
        case FormSaved::Failed:
        case FormSaved::Held: change.abandon(); return;
        case FormSaved::OtherRecord:  // a settings row has no who columns
        case FormSaved::Missing: break;
        }
        if (!loaded.isEmpty()) {
            // Removed at another station since the window opened.
            saved.theirs << name;
            if (onChanged != OnChangedElsewhere::Overwrite)
                return;
        }
        if (change.execute(120, insertSql, insertValues))
            saved.written << name;
    };
    for (int n : std::as_const(mine)) {
        if (!change.ok())
            break;
        QString value = now.value(n);
        if (n == 351)
            value = protectedValue(*this, QStringLiteral("351"), value, QStringLiteral("the e-mail password"), unsavedSecrets);
        else if (n == 411)
            value = protectedValue(*this, QStringLiteral("411"), value, QStringLiteral("the merchant code"), unsavedSecrets);
        const QString number = QString::number(n);
        writeRow({QStringLiteral("Prefs"), QStringLiteral("PNumber = ?"), {number}, {}, {}}, QStringLiteral("PValue"),
                 number, storedAtOpen(n), value, QStringLiteral("Insert into Prefs (PNumber, PValue) values (?, ?)"),
                 {number, value});
    }
    if (messageChanged && change.ok())
        writeRow({QStringLiteral("Message"), MessageRowCondition(), {}, {}, {}},
                 QStringLiteral("Notes"), QStringLiteral("Message"), opened.storedMessage, r.message,
                 QStringLiteral("Insert into Message (Notes) values (?)"), {r.message});
    if (!change.ok()) {
        change.commit();  // undoes it; the failed statement was reported, a held row is told by the caller
        return failed();
    }
    if (!saved.theirs.isEmpty() && onChanged == OnChangedElsewhere::Ask) {
        // Asked before anything is kept: the caller asks its user with nothing held.
        change.abandon();
        change.commit();
        saved.written.clear();
        saved.result = FormSaved::ChangedElsewhere;
        return saved;
    }
    if (!change.commit())
        return failed();  // reported
    saved.result = FormSaved::Saved;

    // What is stored is what the program runs on from now: every setting is taken up again by the
    // load of the start-up (prices, status names, switches, lists and secrets alike), never a
    // copy of some of the fields.
    PerfsMassLoad();
    PrefsReadRates();
    PrefsReadTeachers();
    PrefsRead();
    MessageRead();
    if (!unsavedSecrets.isEmpty()) {
        QString names = unsavedSecrets.join(QStringLiteral(" and "));
        names[0] = names[0].toUpper();
        a.ui().message(names + QStringLiteral(" could not be saved: this station has no installation key to protect "
                                              "secrets with, because its station settings file \"Station.cfg\" could not "
                                              "be written. Make the program's folder writable, start the program "
                                              "again and type them once more. The other settings were saved."));
    }
    if (r.TeacherList.size() > MaxTeachers || r.GradeList.size() > MaxGrades)
        a.ui().message(QStringLiteral("Only the first 200 teachers and the first 50 grades can be saved; the rest "
                                      "were left out."));
    return saved;
}
