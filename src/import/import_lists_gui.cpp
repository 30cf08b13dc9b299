#include "import/import_lists_gui.h"

#include "app/app.h"
#include "import/import_rules.h"
#include "import/import_window.h"
#include "platform/text_lines.h"
#include "store/vrn.h"
#include "ui/sortable_listbox_widget.h"

#include <QDir>
#include <QFileInfo>

namespace ImportLists {

void resetFields(SortableListbox* fieldsList, SortableListbox* dataList, const QStringList& names)
{
    fieldsList->DeleteAllRows();
    for (const QString& n : names)
        fieldsList->AddRow({n});
    fieldsList->AddRow({QString()});
    fieldsList->Sort(0, SortableListbox::Text, false);
    dataList->DeleteAllRows();
}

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

bool idPaired(const SortableListbox* dataList)
{
    for (int r = 0; r < dataList->ListCount(); ++r) {
        if (dataList->Cell(r, 1).compare(QLatin1String("ID"), Qt::CaseInsensitive) == 0)
            return !dataList->Cell(r, 0).isEmpty();
    }
    return false;
}

QStringList pairedNames(const SortableListbox* dataList)
{
    QStringList out;
    for (int r = 0; r < dataList->ListCount(); ++r)
        out << dataList->Cell(r, 1);
    return out;
}

std::optional<QStringList> firstLineFields(const QString& file)
{
    const auto lines = TextLines::read(file);
    if (!lines)
        return std::nullopt;
    return ImportRules::fields(lines->value(0));
}

QString chooseImportFile()
{
    return app().ui().openFile(QString(), QDir::homePath(), QStringLiteral("Text Files (*.txt *.rtf *.doc)"));
}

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
