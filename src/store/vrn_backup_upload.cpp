// The upload file for the parent web service: students, families, settings and recent history
// copied into an SQLite file (encrypted with the station's upload key) that the user uploads.
#include "store/vrn.h"

#include "app/app.h"
#include "platform/db/sqlite_connection.h"
#include "ui/progress.h"
#include "ui/zrm.h"

#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <climits>
#include <cmath>
#include <filesystem>

namespace {

// Copies the station's data into a second database through the connection UD, in one transaction.
// CreateUploadFile opens UD with OpenUpLoadData, then walks four sections in turn: students,
// families, settings, histories. In each, a query on RBData hands over one row at a time, and the
// section's writer passes it to the matching AddUpload method, which inserts it through UD. A
// failed read or insert rolls everything back and deletes the working file. Only a committed and
// closed file is renamed to its final name.
const QString WorkingSuffix = QStringLiteral(".new");

// The service reads these columns with their apostrophes doubled, as it always has.
QString doubled(const QString& text)
{
    QString t = text;
    t.replace(QLatin1Char('\''), QStringLiteral("''"));
    return t;
}

QString noBlanks(const QString& text)
{
    QString t = text;
    t.remove(QLatin1Char(' '));
    return t;
}

// The whole number at the start of a text, cut toward zero; 0 when there is none.
qint64 wholeNumber(const QString& text)
{
    // Both checks come before the cast because converting NaN, an infinity or an out-of-range
    // double to qint64 is undefined. Up to 9.0e15 a double still holds each whole number exactly.
    // So 12.9 gives 12, -3.7 gives -3, and 1e16 gives 0.
    const double v = NumericValue(text.trimmed());
    if (!std::isfinite(v) || std::fabs(v) > 9.0e15)
        return 0;
    return static_cast<qint64>(std::trunc(v));
}

}  // namespace

// Settings with these numbers are left out of the Prefs copy. The comparison is on trimmed text,
// not on value: " 351 " matches, "0351" does not.
bool VRN::isSecretSetting(const QString& number)
{
    const QString n = number.trimmed();
    return n == QLatin1String("351") || n == QLatin1String("411");
}

// Turns "school.db.new" into "school.db". A path without the suffix comes back unchanged, which
// CreateUploadFile takes to mean that no rename is needed.
QString VRN::uploadFinalPath(const QString& workingFile)
{
    if (workingFile.endsWith(WorkingSuffix))
        return workingFile.left(workingFile.size() - WorkingSuffix.size());
    return workingFile;
}

bool VRN::OpenUpLoadData(const QString& file)
{
    App& a = app();
    auto connection = std::make_unique<db::SqliteConnection>();
    const QByteArray key = a.SendEncrypted ? a.station().UploadKey.toUtf8() : QByteArray();
    const bool opened = connection->open(file, false, key);
    // Read before the move below, which leaves connection null. UD takes the new connection even
    // when opening failed, so a set UD alone does not prove that the file is open.
    const qint64 code = connection->errorCode();
    UD = std::move(connection);
    if (!opened) {
        a.ui().message(QStringLiteral("Can't open Database. Error: ") + QString::number(code));
        a.ui().beep();
        return false;
    }
    return true;
}

bool VRN::AddUploadRecord(const db::RecordSet& s)
{
    auto t = [&](const char* column) { return s.text(QLatin1String(column)); };
    // The cuts to 19 and 34 characters are made after the doubling, so an added apostrophe counts
    // toward the limit: a 19-character name with one apostrophe loses its last character.
    const db::Record row = {
        {QStringLiteral("Ala_Carte"), doubled(t("Ala_Carte"))},
        {QStringLiteral("Balance"), t("Balance")},
        {QStringLiteral("Breakfasts"), t("Breakfasts")},
        {QStringLiteral("Deposit_Total"), t("Deposit_Total")},
        {QStringLiteral("First"), doubled(t("First")).left(19)},
        {QStringLiteral("ID"), t("ID")},
        {QStringLiteral("Last"), doubled(t("Last")).left(19)},
        {QStringLiteral("Lunches"), t("Lunches")},
        {QStringLiteral("Milks"), t("Milks")},
        {QStringLiteral("Snacks"), t("Snacks")},
        {QStringLiteral("Status"), t("Status")},
        {QStringLiteral("Teacher"), doubled(t("Teacher"))},
        {QStringLiteral("FamilyID"), t("FamilyID")},
        {QStringLiteral("Email"), t("Email")},
        {QStringLiteral("Pin"), noBlanks(t("Pin"))},
        {QStringLiteral("Address"), doubled(t("Address")).left(34)},
        {QStringLiteral("City"), doubled(t("City"))},
        {QStringLiteral("Phone"), t("Phone")},
        {QStringLiteral("State"), t("State")},
        {QStringLiteral("Zip"), t("Zip")},
        {QStringLiteral("Grade"), t("Grade")},
    };
    if (UD && UD->insert(QStringLiteral("Students"), row))
        return true;
    // The writer shows the database's own message here, so the caller must not report the same
    // failure again; it only needs the false.
    app().ui().message(UD ? UD->errorMessage() : QStringLiteral("The upload file is not open."));
    return false;
}

// Unlike in the student row, FamilyID goes up as a whole number, so a blank one becomes 0.
// Dep_Total is not read from the station's table: it is written empty for each family.
bool VRN::AddUploadFamily(const db::RecordSet& f)
{
    auto t = [&](const char* column) { return f.text(QLatin1String(column)); };
    const db::Record row = {
        {QStringLiteral("Family_Amt"), t("Family_Amt")},
        {QStringLiteral("First"), doubled(t("First")).left(19)},
        {QStringLiteral("FamilyID"), wholeNumber(t("FamilyID"))},
        {QStringLiteral("Last"), doubled(t("Last")).left(19)},
        {QStringLiteral("Status"), t("Status")},
        {QStringLiteral("Email"), doubled(t("Email"))},
        {QStringLiteral("Students"), doubled(t("Students"))},
        {QStringLiteral("Dep_Total"), QStringLiteral("")},
        {QStringLiteral("FamilyPIN"), noBlanks(t("FamilyPIN"))},
        {QStringLiteral("Address"), t("Address").left(34)},
        {QStringLiteral("City"), doubled(t("City"))},
        {QStringLiteral("Phone"), t("Phone")},
        {QStringLiteral("State"), t("State")},
        {QStringLiteral("Zip"), t("Zip")},
    };
    if (UD && UD->insert(QStringLiteral("Families"), row))
        return true;
    app().ui().message(UD ? UD->errorMessage() : QStringLiteral("The upload file is not open."));
    return false;
}

// Seven of the parameters are texts in a row, so the compiler cannot notice two that are swapped;
// keep the call in the histories section in this order.
bool VRN::AddUploadHistory(const QString& historyID, const QString& transDate, const QString& trans,
                           const QString& amount, const QString& balance, const QString& mealDate,
                           const QString& alaCarte, qint64 transNumber)
{
    const db::Record row = {
        {QStringLiteral("Amount"), amount},       {QStringLiteral("Balance"), balance},
        {QStringLiteral("HistoryID"), historyID}, {QStringLiteral("Trans"), trans},
        {QStringLiteral("MealDate"), mealDate},   {QStringLiteral("AlaCarte"), alaCarte},
        {QStringLiteral("TransNumber"), transNumber}, {QStringLiteral("TransDate"), transDate},
    };
    if (UD && UD->insert(QStringLiteral("History"), row))
        return true;
    app().ui().message(UD ? UD->errorMessage() : QStringLiteral("The upload file is not open."));
    return false;
}

// Writes whatever number it is given. Leaving out the secret settings is up to the caller, which
// must ask isSecretSetting first.
bool VRN::AddUploadPrefs(const QString& number, const QString& value)
{
    if (UD && UD->insert(QStringLiteral("Prefs"), {{QStringLiteral("PNumber"), number}, {QStringLiteral("PValue"), value}}))
        return true;
    app().ui().message(UD ? UD->errorMessage() : QStringLiteral("The upload file is not open."));
    return false;
}

// The path is a working file: most failures delete what stands there, so it must never name a file
// worth keeping. An empty path returns false without a message.
bool VRN::CreateUploadFile(const QString& file)
{
    if (file.isEmpty())
        return false;
    App& a = app();
    ProgressHandle& progress = ProgressHandle::shared();
    progress.show();
    if (!isOpen() || !OpenUpLoadData(file)) {
        progress.close();
        QFile::remove(file);
        a.ui().message(QStringLiteral("Unable to create upload file"));
        return false;
    }

    // Nothing half made is ever offered for upload: any failure undoes the file and says so.
    auto fail = [&](const QString& why) {
        // The connection is closed before the file is removed, since Windows does not normally
        // delete a file that is still open.
        if (UD) {
            UD->rollback();
            UD->close();
        }
        progress.close();
        QFile::remove(file);
        QString text = QStringLiteral("Unable to create upload file");
        if (!why.isEmpty())
            text += QLatin1Char('\r') + why;
        a.ui().message(text);
        return false;
    };

    // One transaction spans all four sections, so a failure in the last also undoes the first. It
    // also spares SQLite a separate commit for each row.
    if (!UD->begin())
        return fail(UD->errorMessage());

    // Each section is read row by row and each row written at once: the upload file never holds
    // a section in memory. The columns are named, so each row reads by name as a record would.
    struct Section {
        // Shown as the progress stage and also put in front of the error text when a read of this
        // section fails.
        QString label;
        // Builds the SELECT and also names the values that come back, so the two cannot drift
        // apart. A column that the writer asks for must be listed here.
        QStringList columns;
        // Starts with a blank because it is glued straight onto the count and onto the column
        // list. Both queries share it and the params, so they apply the same conditions.
        QString from;
        db::Params params;
        // False stops the whole upload; a row that is merely skipped must return true.
        std::function<bool(const db::RecordSet&)> write;
    };
    // The comparison in the histories section is strict: with a cut-off of 2024-03-01, a row dated
    // 2024-03-01 stays out and one dated 2024-03-02 goes up.
    const QString cutOff = ZRM::RangeDate().toString(QStringLiteral("yyyy-MM-dd"));
    const QVector<Section> sections = {
        {QStringLiteral("Backing up students..."),
         {QStringLiteral("Ala_Carte"), QStringLiteral("Balance"), QStringLiteral("Breakfasts"),
          QStringLiteral("Deposit_Total"), QStringLiteral("First"), QStringLiteral("ID"), QStringLiteral("Last"),
          QStringLiteral("Lunches"), QStringLiteral("Milks"), QStringLiteral("Snacks"), QStringLiteral("Status"),
          QStringLiteral("Teacher"), QStringLiteral("FamilyID"), QStringLiteral("Email"), QStringLiteral("Pin"),
          QStringLiteral("Address"), QStringLiteral("City"), QStringLiteral("Phone"), QStringLiteral("State"),
          QStringLiteral("Zip"), QStringLiteral("Grade")},
         QStringLiteral(" FROM Students WHERE ID > 0"), {},
         [this](const db::RecordSet& r) { return AddUploadRecord(r); }},
        {QStringLiteral("Backing up Families..."),
         {QStringLiteral("Family_Amt"), QStringLiteral("First"), QStringLiteral("FamilyID"), QStringLiteral("Last"),
          QStringLiteral("Status"), QStringLiteral("Email"), QStringLiteral("Students"), QStringLiteral("FamilyPIN"),
          QStringLiteral("Address"), QStringLiteral("City"), QStringLiteral("Phone"), QStringLiteral("State"),
          QStringLiteral("Zip")},
         QStringLiteral(" FROM Families"), {},
         [this](const db::RecordSet& r) { return AddUploadFamily(r); }},
        {QStringLiteral("Backing up Preferences..."), {QStringLiteral("PNumber"), QStringLiteral("PValue")},
         QStringLiteral(" FROM Prefs"), {},
         [this](const db::RecordSet& r) {
             const QString number = r.text(QStringLiteral("PNumber"));
             // A secret setting counts as handled. Returning false here would end the read and
             // undo the file.
             if (isSecretSetting(number))
                 return true;
             return AddUploadPrefs(number, r.text(QStringLiteral("PValue")));
         }},
        {QStringLiteral("Backing up Histories..."),
         {QStringLiteral("HistoryID"), QStringLiteral("TransDate"), QStringLiteral("Trans"), QStringLiteral("Amount"),
          QStringLiteral("Balance"), QStringLiteral("MealDate"), QStringLiteral("AlaCarte"),
          QStringLiteral("TransNumber")},
         QStringLiteral(" FROM History WHERE TransDate > ?"), {cutOff},
         [this](const db::RecordSet& r) {
             auto t = [&](const char* column) { return r.text(QLatin1String(column)); };
             return AddUploadHistory(t("HistoryID"), t("TransDate"), t("Trans"), t("Amount"), t("Balance"),
                                     t("MealDate"), t("AlaCarte"), wholeNumber(t("TransNumber")));
         }},
    };
    for (const Section& section : sections) {
        progress.setStage(section.label);
        progress.refresh();
        // The count serves only as the maximum of the progress bar, yet a failure to get it ends
        // the upload like any other failed read.
        auto count = RBData->select(QStringLiteral("SELECT COUNT(*)") + section.from, section.params);
        if (!count)
            return fail(section.label + QLatin1Char(' ') + RBData->errorMessage());
        progress.setMaximum(static_cast<int>(std::min<qint64>(db::RecordSet::asInteger(count->value(0)), INT_MAX)));
        const auto names = std::make_shared<const db::ColumnNames>(section.columns);
        qint64 counter = 0;
        // Starts true so that an empty section, for which the callback never runs, passes as
        // written.
        bool written = true;
        const bool read = RBData->selectEach(
            QStringLiteral("SELECT ") + section.columns.join(QStringLiteral(", ")) + section.from, section.params,
            [&](const QVector<QVariant>& values) {
                ++counter;
                // The bar moves on every tenth row only: with 25 rows it is set at 10 and at 20.
                if (counter % 10 == 0) {
                    progress.setValue(static_cast<int>(std::min<qint64>(counter, INT_MAX)));
                    progress.refresh();
                }
                const db::RecordSet row(names, {values});
                written = section.write(row);
                return written;
            });
        // Asked before the read's result, because a writer that fails also cuts the read short,
        // and RBData's message would then name the wrong cause. The reason is left empty as the
        // writer has already shown it.
        if (!written)
            return fail({});
        if (!read)
            return fail(section.label + QLatin1Char(' ') + RBData->errorMessage());
    }
    if (!UD->commit())
        return fail(UD->errorMessage());
    // Closed before the rename below, which Windows would normally refuse while the file is open.
    UD->close();
    progress.close();

    const QString target = uploadFinalPath(file);
    if (target != file) {
        // Has to be asked before the rename; afterwards the target exists in either case.
        const bool replacing = QFileInfo::exists(target);
        std::error_code error;
        // The UTF-16 form keeps accented letters in the path intact whatever the system's code
        // page. With the error_code argument, a failed rename is reported through error instead of
        // as a filesystem exception.
        std::filesystem::rename(std::filesystem::path(file.toStdU16String()),
                                std::filesystem::path(target.toStdU16String()), error);
        if (error) {
            // Only the new working file is dropped; an earlier upload file under the final name is
            // not removed here.
            QFile::remove(file);
            a.ui().message(QStringLiteral("Unable to create upload file") + QLatin1Char('\r') +
                           QString::fromStdString(error.message()));
            return false;
        }
        // The earlier file was replaced in one step, not kept anywhere: say so.
        if (replacing)
            a.ui().message(QStringLiteral("The earlier upload file was replaced by the new one."));
    }
    return true;
}
