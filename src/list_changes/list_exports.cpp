/*
 * Builds tab-separated texts from listed accounts and writes them to a file the user names. The
 * two fixed exports go through exportCurrent(), which brings the rows up to date and then calls
 * saveAs(). The field export asks for the path first, then FieldExportText() loads each record by
 * key into the App's student or family buffer, from which studentValue() and familyValue() read
 * the cells. Box numbers tie captions, ticks and values together, so their order must agree across
 * these functions and the export window.
 */
#include "list_changes/list_exports.h"

#include "app/app.h"
#include "list_reports/listed_now.h"
#include "platform/tab_text.h"
#include "store/account_support.h"
#include "store/vrn.h"
#include "ui/file_types.h"

#include <QDir>
#include <QSaveFile>

namespace ListExports {

namespace {

const QString DidNotHappen = QStringLiteral("The export did not happen.");

QString today()
{
    return app().clock().today().toString(QStringLiteral("yyyy-MM-dd"));
}

// The save dialog for a name, then the file; the outcome.
ExportOutcome saveAs(const QString& caption, const QString& name, const QString& text)
{
    App& a = app();
    const QString path =
        a.ui().saveFile(caption, QDir(a.paths().documentsFolder()).filePath(name), FileTypes::txt().filter());
    if (path.isEmpty())
        return ExportOutcome::Cancelled;
    if (!WriteWholeFile(path, text)) {
        a.ui().message(DidNotHappen);
        return ExportOutcome::Failed;
    }
    return ExportOutcome::Written;
}

// The student value of each box 0..22, from the student buffer.
QString studentValue(int box)
{
    App& a = app();
    // Pointers keep the 23 strings from being copied for each cell. The order is that of
    // FieldCaptions() 0 to 22, for example box 12 is Teacher in both, and the index is not
    // checked, so a caller must stay in that range.
    const QString* values[] = {&a.First, &a.Last,  &a.Address, &a.City,    &a.ST,         &a.Zip,
                               &a.Phone, &a.email, &a.ID,      &a.PIN,     &a.FamID,      &a.Status,
                               &a.Teacher, &a.Grade, &a.Notes, &a.Balance, &a.Track,      &a.Lunches,
                               &a.Breakfasts, &a.Milks, &a.Snacks, &a.Ala_Carte, &a.EnrollmentDate};
    return *values[box];
}

// Answers for the boxes in FamilyFields(); any other number gives an empty text. It reads the
// family buffer, so the record must have been loaded first.
QString familyValue(int box)
{
    App& a = app();
    switch (box) {
    case 0: return a.FamFirst;
    case 1: return a.FamLast;
    case 2: return a.FamAddress;
    case 3: return a.FamCity;
    case 4: return a.FamState;
    case 5: return a.FamZip;
    case 6: return a.FamPhone;
    case 7: return a.FamEmail;
    case 8: return a.FamID;
    case 9: return a.FamPIN;
    case 14: return a.FamNote;
    case 15: return a.FamBalance;
    default: return {};
    }
}

}  // namespace

QString IDBalanceText(const Rows& rows)
{
    QString out;
    // value() gives an empty text for a column the row does not have, so a short row still makes a
    // line.
    for (const QStringList& row : rows)
        out += TabText::line({row.value(ListRows::ID), row.value(ListRows::Balance)});
    return out;
}

QString BlackboardText(const Rows& rows)
{
    QString out = QStringLiteral("ReferenceCode\tContactType\tCustom\n");
    for (const QStringList& row : rows)
        out += TabText::line({row.value(ListRows::ID), QStringLiteral("Student"), row.value(ListRows::Balance)});
    return out;
}

namespace {

// Writes the lines of the rows as their records stand now: each under the number its record holds
// now, read by the row's key, and none for a row whose record is gone; the user is told of both.
bool exportCurrent(const QString& caption, const QString& name, const Rows& rows,
                   const std::function<QString(const Rows&)>& text)
{
    const ListedNow::Taken current = ListedNow::Current(rows);
    // The text is built before the dialog opens, so it holds the records as they stood then,
    // however long the user takes to pick a name.
    const ExportOutcome outcome = saveAs(caption, name, text(current.rows));
    if (outcome == ExportOutcome::Written) {
        if (const QString told = ListedNow::Report(current, QStringLiteral("line was written")); !told.isEmpty())
            app().ui().message(QStringLiteral("The export is written. ") + told);
    }
    // A cancelled and a failed save both give false; saveAs() has already told of the failure.
    return outcome == ExportOutcome::Written;
}

}  // namespace

bool ExportIDBalance(const Rows& rows)
{
    return exportCurrent(QStringLiteral("Save the ID and balance export as"),
                         QStringLiteral("BalanceExport.") + today() + QStringLiteral(".txt"), rows, IDBalanceText);
}

bool ExportBlackBoard(const Rows& rows)
{
    return exportCurrent(QStringLiteral("Save the Blackboard list as"),
                         QStringLiteral("Blackboard List.") + today() + QStringLiteral(".txt"), rows, BlackboardText);
}

const QStringList& FieldCaptions()
{
    // The place in this list is the box number. FieldExportText() also compares the window's box
    // texts with it, so the window must take its captions from here.
    static const QStringList captions = {
        "First",   "Last",  "Address", "City",   "State",     "Zip",      "Phone",      "Email",
        "ID",      "PIN",   "FamilyID", "Status", "Teacher",  "Grade",    "Note",       "Balance",
        "Track",   "Lunches", "Breakfasts", "Milks", "Snacks", "Ala Carte", "EnrollmentDate", IncludeFamilyBalance};
    return captions;
}

const QVector<int>& FamilyFields()
{
    // The same set is marked in the window's box table and answered by familyValue(); a new family
    // field needs all three.
    static const QVector<int> fields = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 14, 15};
    return fields;
}

QVector<ListedRecord> ListedRecords(const Rows& rows)
{
    QVector<ListedRecord> listed;
    // A stored key that is missing or not a number becomes 0, while the shown ID is kept for
    // telling the user about a record not found.
    for (const QStringList& row : rows)
        listed.push_back({row.value(ListRows::ID), row.value(ListRows::StoredKey).toLongLong()});
    return listed;
}

// Overwrites the App's record buffers as it goes and leaves them holding what was loaded last; a
// caller that needs their earlier contents must keep a copy.
FieldExport FieldExportText(bool families, const QVector<bool>& checked, const QStringList& captions,
                            const QVector<ListedRecord>& listed, const std::function<void(int)>& onRow)
{
    App& a = app();
    auto ticked = [&](int box) {
        // A tick counts only if the box shows its own caption: on a family list box 10 has an
        // empty text and is passed over even when ticked.
        return checked.value(box) && !captions.value(box).isEmpty() && captions.value(box) == FieldCaptions().at(box);
    };
    QVector<int> boxes;
    if (families) {
        for (int box : FamilyFields())
            if (ticked(box))
                boxes << box;
    } else {
        for (int box = 0; box <= 22; ++box)
            if (ticked(box))
                boxes << box;
    }
    const bool familyBalance = !families && ticked(23);

    // Every field is followed by a TAB: the last cell of each line is the empty one after it.
    FieldExport out;
    QStringList heading;
    for (int box : boxes)
        heading << FieldCaptions().at(box);
    if (familyBalance)
        heading << QStringLiteral("Family Balance");
    heading << QString();
    out.text = TabText::line(heading);

    for (int i = 0; i < listed.size(); ++i) {
        const ListedRecord& record = listed.at(i);
        QStringList line;
        bool found = false;
        // With a.RDB null every record counts as missing, and no reason is looked up for it.
        if (a.RDB)
            found = families ? a.RDB->FamilyGetByKey(record.key) : a.RDB->GetRecordByKey(record.key);
        if (!found) {
            ++out.missing;
            if (a.RDB)
                out.leftOut << VRN::PassedOver(
                    families, record.id,
                    a.RDB->ListedRecordNow(families, record.key, AccountSupport::accountNumber(record.id).value_or(0)));
        }
        for (int box : boxes)
            line << (found ? (families ? familyValue(box) : studentValue(box)) : QString());
        if (familyBalance && found) {
            // The student's family read before the family load replaces the family buffer.
            const QString familyID = a.FamID;
            if (NumericValue(familyID) > 0) {
                if (a.RDB->FamilyGet(familyID)) {
                    line << a.FamBalance;
                } else {
                    ++out.missing;
                    line << QString();
                }
            }
        }
        line << QString();
        // The program's own import reads this file back: a value that begins with a quote mark
        // goes out quoted.
        out.text += TabText::quotedLine(line);
        // Called for missing records too, so the progress runs through to the last row.
        if (onRow)
            onRow(i);
    }
    return out;
}

ExportOutcome ExportFields(bool families, const QVector<bool>& checked, const QStringList& captions,
                           const QVector<ListedRecord>& listed, const std::function<void(int)>& onRow)
{
    App& a = app();
    const QString kind = families ? QStringLiteral("Family") : QStringLiteral("Student");
    const QString name = kind + QStringLiteral(" Export ") + today() + QStringLiteral(".txt");
    const QString path = a.ui().saveFile(QStringLiteral("Save the export as"),
                                         QDir(a.paths().documentsFolder()).filePath(name), FileTypes::txt().filter());
    // Asked before any record is read, so a cancel costs no work and leaves the buffers alone.
    if (path.isEmpty())
        return ExportOutcome::Cancelled;
    const FieldExport data = FieldExportText(families, checked, captions, listed, onRow);
    if (!WriteWholeFile(path, data.text)) {
        a.ui().message(DidNotHappen);
        return ExportOutcome::Failed;
    }
    // With 2 records missing the message gives 2 and then the sentences in leftOut. arg() is
    // applied before they are appended, so a percent sign in them is not taken for a place marker.
    if (data.missing > 0)
        a.ui().message(QStringLiteral("The export is written, but %1 of the listed records could not be found; their "
                                      "fields are left empty.")
                               .arg(data.missing) +
                           (data.leftOut.isEmpty() ? QString() : QLatin1Char('\r') + data.leftOut.join(QLatin1Char('\r'))));
    return ExportOutcome::Written;
}

bool WriteWholeFile(const QString& path, const QString& text)
{
    // QSaveFile writes to a temporary file and puts it in place on commit(); a return before that
    // leaves a file already at this path as it was.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    const QByteArray bytes = text.toUtf8();
    // Bytes are compared, not characters: an é is one character but two bytes in UTF-8.
    if (file.write(bytes) != bytes.size())
        return false;
    return file.commit();
}

}  // namespace ListExports
