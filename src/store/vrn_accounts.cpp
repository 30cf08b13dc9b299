// One account record: load into the student buffer, add from it, save it back.
#include "store/vrn.h"

#include "app/app.h"
#include "store/account_support.h"
#include "store/application_entries.h"

#include <algorithm>
#include <array>

using AccountSupport::accountNumber;
using AccountSupport::cleanText;
using AccountSupport::firstCharacters;

namespace {

// The student buffer: one App property per Students column, in the order the load copies them.
struct BufferField {
    const char* column;
    QString App::*property;
};

const BufferField kStudentFields[] = {
    {"Address", &App::Address},
    {"Ala_Carte", &App::Ala_Carte},
    {"Balance", &App::Balance},
    {"Block_Activity", &App::Blocked},
    {"Breakfasts", &App::Breakfasts},
    {"City", &App::City},
    {"Deposit_Total", &App::Deposit_Total},
    {"Extra", &App::Extra},
    {"First", &App::First},
    {"ID", &App::ID},
    {"Last", &App::Last},
    {"Last_Deposit", &App::Last_Deposit},
    {"Last_Deposit_Date", &App::Last_Deposit_Date},
    {"Last_Transaction_Date", &App::Last_Transaction_Date},
    {"Lunches", &App::Lunches},
    {"Marked", &App::Marked},
    {"Milks", &App::Milks},
    {"Note", &App::Notes},
    {"Phone", &App::Phone},
    {"Snacks", &App::Snacks},
    {"State", &App::ST},
    {"Status", &App::Status},
    {"Teacher", &App::Teacher},
    {"Track", &App::Track},
    {"Zip", &App::Zip},
    {"FamilyID", &App::FamID},
    {"Email", &App::email},
    {"Pin", &App::PIN},
    {"Grade", &App::Grade},
    {"EnrollmentDate", &App::EnrollmentDate},
    {"BirthDate", &App::Birthdate},
    {"rowid", &App::AccountKey},
};

// How each writer prepares a buffer text before it stores it.
enum class Prep { AsHeld, Clean, Upper, Cut19, Cut34 };

QString prepared(const QString& text, Prep prep)
{
    switch (prep) {
    case Prep::AsHeld:
        return text;
    case Prep::Clean:
        return cleanText(text);
    case Prep::Upper:
        return text.toUpper();
    case Prep::Cut19:
        return firstCharacters(text, 19);
    case Prep::Cut34:
        return firstCharacters(text, 34);
    }
    return text;
}

// What AddRecord and SaveOpenRecordAsLoaded do to each column (the ID is written by AddRecord only).
struct WriteRule {
    const char* column;
    QString App::*property;
    Prep add;
    Prep save;
};

const WriteRule kWriteRules[] = {
    {"Address", &App::Address, Prep::Cut34, Prep::Clean},
    {"Ala_Carte", &App::Ala_Carte, Prep::AsHeld, Prep::Clean},
    {"Balance", &App::Balance, Prep::AsHeld, Prep::AsHeld},
    {"Block_Activity", &App::Blocked, Prep::AsHeld, Prep::AsHeld},
    {"Breakfasts", &App::Breakfasts, Prep::AsHeld, Prep::AsHeld},
    {"City", &App::City, Prep::AsHeld, Prep::Clean},
    {"Deposit_Total", &App::Deposit_Total, Prep::AsHeld, Prep::AsHeld},
    {"Extra", &App::Extra, Prep::AsHeld, Prep::AsHeld},
    {"FamilyID", &App::FamID, Prep::AsHeld, Prep::AsHeld},
    {"First", &App::First, Prep::Cut19, Prep::Clean},
    {"Grade", &App::Grade, Prep::AsHeld, Prep::AsHeld},
    {"Last", &App::Last, Prep::Cut19, Prep::Clean},
    {"Last_Deposit", &App::Last_Deposit, Prep::AsHeld, Prep::AsHeld},
    {"Last_Deposit_Date", &App::Last_Deposit_Date, Prep::AsHeld, Prep::AsHeld},
    {"Last_Transaction_Date", &App::Last_Transaction_Date, Prep::AsHeld, Prep::AsHeld},
    {"Lunches", &App::Lunches, Prep::AsHeld, Prep::AsHeld},
    {"Marked", &App::Marked, Prep::AsHeld, Prep::AsHeld},
    {"Milks", &App::Milks, Prep::AsHeld, Prep::AsHeld},
    {"Note", &App::Notes, Prep::AsHeld, Prep::Clean},
    {"Phone", &App::Phone, Prep::AsHeld, Prep::AsHeld},
    {"Snacks", &App::Snacks, Prep::AsHeld, Prep::AsHeld},
    {"State", &App::ST, Prep::AsHeld, Prep::AsHeld},
    {"Status", &App::Status, Prep::AsHeld, Prep::Upper},
    {"Teacher", &App::Teacher, Prep::AsHeld, Prep::Clean},
    {"Track", &App::Track, Prep::AsHeld, Prep::AsHeld},
    {"Zip", &App::Zip, Prep::AsHeld, Prep::AsHeld},
    {"Email", &App::email, Prep::AsHeld, Prep::AsHeld},
    {"Pin", &App::PIN, Prep::AsHeld, Prep::Clean},
    {"EnrollmentDate", &App::EnrollmentDate, Prep::Clean, Prep::Clean},
    {"BirthDate", &App::Birthdate, Prep::Clean, Prep::Clean},
};

const QString kLoadFailure = QStringLiteral("Error happened in GetSingleRecord.  Trying to access record number ");

}  // namespace

namespace {

void clearAccountBuffer(App& a)
{
    for (const BufferField& f : kStudentFields)
        (a.*(f.property)).clear();
    a.pict = QImage();
}

// Loads the account into the student buffer; the photo too when asked. Found / not found; a
// failure to read ends the program with the record failure report.
bool loadAccount(VRN& vrn, const QString& id, bool withPicture)
{
    App& a = app();
    if (!vrn.isOpen()) {
        AccountSupport::recordFailure(kLoadFailure, id);
        return false;
    }
    bool found = false;
    // Only a real account can be loaded: the lock row (-1) and texts that are no account number
    // are misses, as are numbers that no account has.
    if (const auto number = accountNumber(id)) {
        constexpr size_t n = std::size(kStudentFields);
        const QStringList& columns = VRN::accountLoadColumns();
        static const QString sql = QStringLiteral("SELECT ") + columns.join(QStringLiteral(", ")) +
                                   QStringLiteral(" FROM Students WHERE ID = ?");
        static const QVector<qsizetype> postingAt = VRN::postingPositions(false, columns);
        QVector<QStringList> rows;
        const QVector<QStringList>* held = withPicture ? nullptr : vrn.StretchRows(false, *number);
        if (held) {
            // Read with the posting's stretch, and as the posting has changed it since.
            rows = *held;
        } else if (!AccountSupport::readThroughLoss(vrn, QStringLiteral("GetSingleRecord"), 1,
                                                    [&] { return vrn.RBData->selectTexts(sql, {*number}, rows); })) {
            AccountSupport::recordFailure(kLoadFailure, id);
            return false;
        }
        QStringList posting;
        if (!rows.isEmpty()) {
            const QStringList& row = rows.first();
            for (size_t k = 0; k < n; ++k)
                a.*(kStudentFields[k].property) = row.value(qsizetype(k));
            // What the stretch holds is the posting's already.
            if (!held) {
                posting.reserve(postingAt.size());
                for (const qsizetype k : postingAt)
                    posting << row.value(k);
            }
            found = true;
        }
        vrn.keepPostingRead(false, held ? 0 : *number, static_cast<int>(rows.size()), std::move(posting));
    }
    if (!found) {
        // A miss leaves nothing behind: a caller that goes on regardless merges, shows or saves an
        // empty account, never the one loaded before.
        clearAccountBuffer(a);
        a.ui().beep();
        a.ui().beep();
    } else if (withPicture) {
        a.pict = QImage();
        a.pict = vrn.GetImage(a.ID);
    } else {
        a.pict = QImage();
    }
    vrn.CheckError(QStringLiteral("GetSingleRecord"), 99);
    return found;
}

}  // namespace

const QStringList& VRN::accountLoadColumns()
{
    // The columns named in the buffer's order, so that each value is read by its position.
    static const QStringList columns = [] {
        QStringList names;
        for (const BufferField& f : kStudentFields)
            names << QString::fromLatin1(f.column);
        return names;
    }();
    return columns;
}

void VRN::LoadAccountRead(const QStringList& texts)
{
    App& a = app();
    for (size_t k = 0; k < std::size(kStudentFields); ++k)
        a.*(kStudentFields[k].property) = texts.value(qsizetype(k));
    a.pict = QImage();
}

bool VRN::GetSingleRecord(const QString& id)
{
    return loadAccount(*this, id, true);
}

bool VRN::GetSingleRecordNoPicture(const QString& id)
{
    return loadAccount(*this, id, false);
}

bool VRN::GetRecordByKey(qint64 key)
{
    App& a = app();
    QString id;
    if (isOpen() && key > 0) {
        // A read a lost server cut is told, and read again once Retry has connected.
        QVector<QStringList> rows;
        if (AccountSupport::readThroughLoss(*this, QStringLiteral("GetSingleRecord"), 2, [&] {
                return RBData->selectTexts(QStringLiteral("SELECT ID FROM Students WHERE rowid = ?"), {key}, rows);
            }) &&
            !rows.isEmpty())
            id = rows.first().value(0);
    }
    // The number read first may be given to another account before the load: only the keyed
    // account counts.
    if (!id.isEmpty() && loadAccount(*this, id, false) && a.AccountKey == QString::number(key))
        return true;
    clearAccountBuffer(a);
    return false;
}

bool VRN::AddRecord(QString* givenTo, bool* held)
{
    if (held)
        *held = false;
    const auto row = NewAccountRow();
    return row && AddAccountRow(*accountNumber(app().ID), *row, givenTo, held);
}

std::optional<db::Record> VRN::NewAccountRow()
{
    App& a = app();
    const auto number = accountNumber(a.ID);
    if (!number) {
        a.ui().message(QStringLiteral("The account could not be added: the ID \"") + a.ID +
                       QStringLiteral("\" is not a whole number from 1 to 999999999999."));
        return std::nullopt;
    }
    if (!isOpen()) {
        a.ui().message(QStringLiteral("The account could not be added: the data file is not open."));
        return std::nullopt;
    }
    db::Record record;
    for (const WriteRule& r : kWriteRules) {
        record.push_back({QLatin1String(r.column), prepared(a.*(r.property), r.add)});
        if (qstrcmp(r.column, "Extra") == 0)
            record.push_back({QStringLiteral("ID"), *number});
    }
    return record;
}

bool VRN::AddAccountRow(qint64 number, const db::Record& row, QString* givenTo, bool* held)
{
    if (givenTo)
        givenTo->clear();
    if (held)
        *held = false;
    if (!isOpen())
        return false;
    // The account, and the giving of its number (VRN::Belongings): what an account gone left
    // under it (applications, places in family lists) is set apart or taken out, so a new child
    // starts with no other child's.
    const bool own = !RBData->inTransaction();
    AccountSupport::AtomicChange change(*this, QStringLiteral("addRecordRdb"));
    // Accounts and households share one number space: a household given the number meanwhile is
    // seen while no Family Manager's Add and no restore of the families can add one. (A run of
    // adds in its own transaction, as the import's, holds the families for adding from its start
    // and reads their numbers under that hold itself.)
    if (own && givenTo && change.ok()) {
        // Another station's import or restore may hold the families for adding a long while: the
        // Add waits a bounded time, then stores nothing, and its window keeps what was typed.
        const AccountSupport::BoundedWait wait(*this);
        QVector<QStringList> families;
        const bool holds = RBData->holdForAdding(QStringLiteral("Families"));
        if (!holds && wait.ranOut()) {
            change.abandon();
            app().pict = QImage();
            if (held)
                *held = true;
            return false;
        }
        if (!holds ||
            !RBData->selectTexts(QStringLiteral("SELECT COUNT(*) FROM Families WHERE FamilyID = ?"), {number}, families))
            change.fail(97);
        else if (families.value(0).value(0).toLongLong() > 0) {
            *givenTo = QStringLiteral("a family");
            app().pict = QImage();
            return false;
        }
    }
    const bool inserted = change.ok() && RBData->insert(QStringLiteral("Students"), row);
    if (!inserted && change.ok()) {
        // One account to an ID: another station's Add or a restore that gave the ID since it was
        // checked has it now, and the caller tells that in words, not the database's refusal.
        const qint64 code = RBData->errorCode();
        const QString words = RBData->errorMessage();
        const bool ranOut = RBData->lockWaitLimited() && RBData->lockWaitRanOut();
        auto stored = RBData->select(QStringLiteral("SELECT COUNT(*) FROM Students WHERE ID = ?"), {number});
        change.abandon();
        if (givenTo && stored && stored->rowCount() > 0 && db::RecordSet::asInteger(stored->at(0, 0)) > 0)
            *givenTo = QStringLiteral("another account");
        else if (ranOut && held)
            *held = true;
        else if (!ranOut)
            app().ui().message(routineReport(QStringLiteral("addRecordRdb"), code, 98, words));
    }
    if (inserted && !NumberGiven(Holder::Account, number))
        change.abandon();
    // Added with a household's number in its FamilyID, it stands in that household's member list,
    // which the resynchronisation links by.
    for (const auto& [column, value] : row) {
        if (column != QLatin1String("FamilyID") || !change.ok())
            continue;
        const qint64 family = AccountSupport::familyNumber(db::RecordSet::asText(value)).value_or(0);
        if (family > 0 && !ListOnlyIn(number, family))
            change.abandon();
    }
    const bool added = change.commit();
    app().pict = QImage();
    return added;
}

QString VRN::AddHeld(const QString& what, const QString& again)
{
    // On the server the numbers are held by another station that gives them (an Add, an import,
    // a restore); a data file is held whole by any other program that writes it.
    return (app().postgres ? QStringLiteral("Another station is adding, importing or restoring accounts or families at "
                                            "the moment")
                           : QStringLiteral("Another program is using the data file")) +
           QStringLiteral(", so ") + what + QStringLiteral(" could not be added now. The form still holds what you "
                                                           "entered: ") +
           again + QStringLiteral(" in a moment.");
}

QString VRN::NumberJustGiven(const QString& what, const QString& toWhom, const QString& notAdded,
                             const QString& notDone)
{
    return QStringLiteral("The ") + what + QStringLiteral(" was just given to ") + toWhom +
           QStringLiteral(" (at another station, or by a restore), so ") + notAdded + QStringLiteral(" was not ") +
           notDone + QStringLiteral(". Choose another ID; the form still holds what you entered.");
}

const QStringList& VRN::openRecordColumns()
{
    static const QStringList columns = [] {
        QStringList names;
        for (const WriteRule& r : kWriteRules)
            names << QLatin1String(r.column);
        return names;
    }();
    return columns;
}

VRN::FormSaved VRN::SaveOpenRecordAsLoaded(const QString& id, const QStringList& loaded, OnChangedElsewhere onChanged,
                                           const QStringList& only)
{
    const auto number = accountNumber(id);
    if (!number || !isOpen())
        return {};
    const QStringList& columns = only.isEmpty() ? openRecordColumns() : only;
    const auto edit = OpenRecordEdit(columns, loaded);
    if (!edit)
        return {};
    return SaveRecordEdit(AccountNumbered(*number), columns, *edit, onChanged, QStringLiteral("SaveOpenRecord"));
}

std::optional<VRN::FormEdit> VRN::OpenRecordEdit(const QStringList& only, const QStringList& loaded)
{
    App& a = app();
    const QStringList& columns = only.isEmpty() ? openRecordColumns() : only;
    FormEdit edit;
    edit.loaded = loaded;
    for (qsizetype i = 0; i < columns.size(); ++i) {
        const auto rule = std::find_if(std::begin(kWriteRules), std::end(kWriteRules),
                                       [&](const WriteRule& r) { return columns.at(i) == QLatin1String(r.column); });
        if (rule == std::end(kWriteRules))
            return std::nullopt;
        const QString value = prepared(a.*(rule->property), rule->save);
        edit.values << value;
        edit.changed << (i >= loaded.size() || value != loaded.at(i));
    }
    return edit;
}
