/*
 * Supplies the widgets and list handling for pairing a file's columns with account fields.
 * readDataList puts the texts of the first line into DataList, moveField pairs its rows with names
 * from FieldsList, pairingRuns compares the result with the file about to be imported, and setup
 * collects it for the run. The position carries the meaning: row r stands for column r + 1, so
 * filled DataList rows must not be sorted, removed or reordered.
 */
#include "import/import_lists_gui.h"

#include "app/app.h"
#include "import/import_rules.h"
#include "import/import_window.h"
#include "platform/tab_text.h"
#include "store/vrn.h"
#include "ui/sortable_listbox_widget.h"

#include <QCheckBox>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextCursor>

namespace ImportLists {

QPushButton* button(QWidget* parent, const char* name, const QString& caption, int left, int top, int width)
{
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(QLatin1String(name));
    b->setGeometry(left, top, width, 24);
    return b;
}

SortableListbox* list(QWidget* parent, const char* name, int columns)
{
    auto* l = new SortableListbox(parent);
    l->setObjectName(QLatin1String(name));
    l->setColumnCount(columns);
    l->setHasHeading(false);
    l->setSelectionMode(QAbstractItemView::SingleSelection);
    l->numberSortOnFirstHeading = false;
    return l;
}

void statusFields(QWidget* parent, const std::array<StatusField, 7>& fields, const std::function<QPoint(int k)>& corner,
                  int labelWidth, int fieldOffset, int fieldWidth)
{
    // The order matches statusCodes: word k is the text translateStatus turns into code k, so Free
    // stands for "F" and Adult for "A". The three arrays here must be reordered together.
    static const char* const captions[] = {"Free", "Reduced", "R2", "P1", "P2", "P3", "Adult"};
    static const char* const labelNames[] = {"StaticText2", "StaticText4", "StaticText12", "StaticText6",
                                             "StaticText7", "StaticText8", "StaticText5"};
    static const char* const fieldNames[] = {"ImpFree", "ImpReduced", "ImpR2", "ImpP1", "ImpP2", "ImpP3", "ImpAdult"};
    QLineEdit* previous = nullptr;
    for (int k = 0; k < 7; ++k) {
        const QPoint at = corner(k);
        auto* label = new QLabel(QLatin1String(captions[k]), parent);
        label->setObjectName(QLatin1String(labelNames[k]));
        label->setGeometry(at.x(), at.y(), labelWidth, 20);
        auto* field = new QLineEdit(parent);
        field->setObjectName(QLatin1String(fieldNames[k]));
        field->setGeometry(at.x() + fieldOffset, at.y(), fieldWidth, 20);
        if (previous)
            QWidget::setTabOrder(previous, field);
        previous = field;
        *fields[k].label = label;
        *fields[k].field = field;
    }
}

void resetFields(SortableListbox* fieldsList, SortableListbox* dataList, const QStringList& names)
{
    fieldsList->DeleteAllRows();
    for (const QString& n : names)
        fieldsList->AddRow({n});
    fieldsList->AddRow({QString()});
    fieldsList->Sort(0, SortableListbox::Text, false);
    dataList->DeleteAllRows();
}

// With "City" in the row and "Zip" picked, the row takes "Zip", "Zip" leaves FieldsList and "City"
// returns to its top. Picking the empty row, or none, just unpairs the row.
bool moveField(SortableListbox* fieldsList, SortableListbox* dataList)
{
    const int row = dataList->ListIndex();
    if (row < 0) {
        app().ui().beep();
        return false;
    }
    const int pick = fieldsList->ListIndex();
    const QString old = dataList->Cell(row, 1);
    const QString name = pick >= 0 ? fieldsList->Cell(pick, 0) : QString();
    dataList->SetCell(row, 1, name);
    // More than one character means a real name, the shortest being "ID" and "St"; the empty row
    // must stay. The removal comes before the old name is put back, because that shifts the rows
    // and pick would no longer fit.
    if (name.size() > 1)
        fieldsList->RemoveRow(pick);
    if (old.size() > 1) {
        fieldsList->AddRow({old});
        // A returned name stands first, above the empty row.
        for (int r = fieldsList->ListCount() - 1; r > 0; --r)
            fieldsList->swap(r, r - 1);
    }
    return true;
}

// The first row paired with "ID" decides alone: if its sample text is empty the answer is false,
// even when a later row has one.
bool idPaired(const SortableListbox* dataList)
{
    for (int r = 0; r < dataList->ListCount(); ++r) {
        if (dataList->Cell(r, 1).compare(QLatin1String("ID"), Qt::CaseInsensitive) == 0)
            return !dataList->Cell(r, 0).isEmpty();
    }
    return false;
}

// Unpaired rows stay in as empty texts, since columnMap takes the position in this list as the
// column number.
QStringList pairedNames(const SortableListbox* dataList)
{
    QStringList out;
    for (int r = 0; r < dataList->ListCount(); ++r)
        out << dataList->Cell(r, 1);
    return out;
}

// An empty file gives one empty field instead of an empty list, which keeps it apart from a file
// that cannot be read.
std::optional<QStringList> firstLineFields(const QString& file)
{
    const auto records = TabText::readFile(file);
    if (!records)
        return std::nullopt;
    return records->isEmpty() ? QStringList{QString()} : records->first().cells;
}

// Adds to whatever DataList holds, so the list must be empty before the call or rows and columns
// no longer agree. The file is returned even when its first line has no TAB and no row was added.
QString readDataList(SortableListbox* dataList)
{
    const QString file = chooseImportFile();
    if (file.isEmpty())
        return {};
    const auto cells = firstLineFields(file);
    if (!cells) {
        app().ui().beep();
        return {};
    }
    if (cells->size() > 1) {
        for (const QString& c : *cells)
            dataList->AddRow({c, QString()});
    } else {
        // The import reads TAB-separated columns only: a file without a TAB in its first line (a
        // comma-separated roster among them) would give no column at all.
        const QString name = QFileInfo(file).fileName();
        // A blank first line does not prove the file empty, so it is read again to see whether it
        // has records; if it has, the TAB message is shown.
        app().ui().message(
            cells->value(0).isEmpty() && TabText::readFile(file).value_or(QVector<TabText::Record>()).isEmpty()
                ? QStringLiteral("The file \"") + name + QStringLiteral("\" holds nothing to import.")
                : QStringLiteral("The first line of \"") + name +
                      QStringLiteral("\" holds no TAB, so its columns cannot be told apart and none were read. The "
                                     "import reads tab-delimited text: one account a line, its columns separated by "
                                     "TABs; a comma-separated file is not read. Save the file as tab-delimited text "
                                     "and choose it again."));
    }
    return file;
}

bool pairingRuns(const QString& file, const SortableListbox* dataList)
{
    const auto cells = firstLineFields(file);
    if (!cells)
        return true;
    // Row r is read from column r + 1 of every line: a paired row must stand for that column of
    // this file, as its text from the first line it was read from says.
    QStringList read;
    bool fits = true;
    for (int r = 0; r < dataList->ListCount(); ++r) {
        const QString field = dataList->Cell(r, 1);
        if (field.isEmpty())
            continue;
        const QString sample = dataList->Cell(r, 0);
        const QString column = QStringLiteral("Column ") + QString::number(r + 1);
        const QString pairedFor = QStringLiteral(" (paired for \"") + sample + QStringLiteral("\")");
        // Tested first because cells->at(r) needs the column to exist. With a two-column file, a
        // field paired in the third row (r = 2) is reported as Column 3, which the file does not
        // have.
        if (r >= cells->size()) {
            fits = false;
            read << column + QStringLiteral(", which the file does not have, into ") + field + pairedFor;
        } else if (cells->at(r) != sample) {
            // The texts must match exactly, case and blanks included. Where the first line holds
            // an account instead of captions, another file's first account is enough to bring up
            // the question.
            fits = false;
            read << column + QStringLiteral(" \"") + cells->at(r) + QStringLiteral("\" into ") + field + pairedFor;
        } else {
            read << column + QStringLiteral(" \"") + cells->at(r) + QStringLiteral("\" into ") + field;
        }
    }
    if (fits)
        return true;
    const QChar cr(13);
    platform::Question q;
    q.icon = platform::Icon::Caution;
    q.message = QStringLiteral("The pairing was not made for the file you are importing (") +
                QFileInfo(file).fileName() + QStringLiteral("). What would you like to do?");
    q.explanation = QStringLiteral("The file's first line: ") + cells->join(QStringLiteral(", ")) + cr + cr +
                    QStringLiteral("As paired, the import reads:") + cr + read.join(cr) + cr + cr +
                    QStringLiteral("Press Reset and pair this file's columns to import it as it is.");
    q.buttons = {QStringLiteral("Use This Pairing"), QStringLiteral("Cancel")};
    q.defaultButton = 1;
    // Any other answer gives false. The text compared here must stay the same as the button's
    // caption above.
    return app().ui().ask(q) == QLatin1String("Use This Pairing");
}

ImportSetup setup(const QString& mode, const QString& file, const SortableListbox* dataList, ImportRules::Names names,
                  const QCheckBox* compareStatus, const std::array<const QLineEdit*, 7>& statusWords)
{
    ImportSetup s;
    s.mode = mode;
    s.file = file;
    s.pairedNames = pairedNames(dataList);
    s.names = names;
    s.status.compare = compareStatus->isChecked();
    for (std::size_t i = 0; i < statusWords.size(); ++i)
        s.status.words[i] = statusWords[i]->text();
    return s;
}

void addLog(QPlainTextEdit* shown, QString& kept, const QString& text)
{
    kept += text + QChar(13);
    QString line = text + QChar(13);
    line.replace(QChar(13), QChar('\n'));
    // insertPlainText writes at the cursor, which a click in the log may have moved, so it goes to
    // the end first.
    shown->moveCursor(QTextCursor::End);
    shown->insertPlainText(line);
}

QString chooseImportFile()
{
    return app().ui().openFile(QString(), QDir::homePath(), QStringLiteral("Text Files (*.txt *.rtf *.doc)"));
}

// The lines go to the Import window, whichever window started this. Without an RDB nothing is
// imported, though the folder has been asked for by then.
void importPictures()
{
    App& a = app();
    const QString folder =
        a.ui().chooseFolder(QStringLiteral("Select Picture Folder"), a.paths().documentsFolder());
    if (folder.isEmpty() || !a.RDB)
        return;
    a.RDB->ImportPictures(QFileInfo(folder).absoluteFilePath(),
                          [](const QString& line) { Import::instance().addPictureLine(line); });
}

}  // namespace ImportLists
