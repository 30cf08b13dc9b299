/*
 * Holds the menu bar as one constant table and answers lookups against it. Small builders turn
 * literals into Item rows, all() gathers them once in bar order, and the lookups walk that same
 * table. Rows are tied together by name: an entry carries the item name of its menu, and MenuRules
 * switches entries by their own item names. Item pointers handed out point into the shared table,
 * so callers must not delete them.
 */
#include "main_window/menu_items.h"

#include <QStringList>

namespace MenuItems {

namespace {

// A menu's row names itself in both the menu and the name field, which is why entries() has to
// test the kind as well as the menu name.
Item menu(const char* name, const char* caption)
{
    return {QLatin1String(name), QLatin1String(name), QLatin1String(caption), QChar(), false, Kind::Menu};
}

// A key of 0 becomes a null QChar, which shortcutText reads as no shortcut. The texts are read as
// Latin-1, so a caption with characters outside ASCII would need another conversion from a UTF-8
// source.
Item entry(const char* menu, const char* name, const char* caption, char key, bool autoEnable,
           Kind kind = Kind::Command)
{
    return {QLatin1String(menu), QLatin1String(name), QLatin1String(caption),
            key ? QChar(QLatin1Char(key)) : QChar(), autoEnable, kind};
}

// Separators need names of their own because MenuRules::refresh keeps one state per item name;
// with autoEnable false they come out disabled.
Item separator(const char* menu, const char* name)
{
    return {QLatin1String(menu), QLatin1String(name), QStringLiteral("-"), QChar(), false, Kind::Separator};
}

}  // namespace

// Built at the first call and shared from then on. A new entry goes below its menu's row, at the
// place where it is to appear on the bar.
const QVector<Item>& all()
{
    // Names must match the strings in the rules letter by letter, odd spellings such as
    // UtilitiesEidtFamilyBalance included, because a mismatch gives no compile error. The key W
    // stands on both FileClose and ReportsLists; MenuRules::refresh enables FileClose only while a
    // working window is in front. Apart from the standard Edit entries, a false flag leaves an
    // entry off until a rule switches it on.
    static const QVector<Item> items = {
        menu("UntitledMenu14", ""),

        menu("FileMenu", "File"),
        entry("FileMenu", "FileImportRecords", "Import Records", 0, false),
        entry("FileMenu", "FileBackup", "Backup", 0, true),
        entry("FileMenu", "FileClose", "Close", 'W', false),
        separator("FileMenu", "UntitledMenu13"),
        entry("FileMenu", "FilePageSetup", "Page Setup...", 0, false),
        separator("FileMenu", "UntitledMenu12"),
        entry("FileMenu", "FileQuit", "Quit", 'Q', true, Kind::Quit),
        entry("FileMenu", "UntitledMenu22", "", 0, false),

        menu("UntitledMenu10", "Edit"),
        entry("UntitledMenu10", "EditUndo", "Undo", 'Z', false),
        separator("UntitledMenu10", "UntitledMenu11"),
        entry("UntitledMenu10", "EditCut", "Cut", 'X', true),
        entry("UntitledMenu10", "EditCopy", "Copy", 'C', true),
        entry("UntitledMenu10", "EditPaste", "Paste", 'V', true),
        entry("UntitledMenu10", "EditClear", "Clear", 0, false),
        entry("UntitledMenu10", "EditCopyRirirURLtoClipboard", "Copy Ririr URL to Clipboard", 0, true),
        entry("UntitledMenu10", "UntitledMenu21", "", 0, false),

        menu("DataEntryMenu", "Data Entry"),
        entry("DataEntryMenu", "DataEntryLunch", "Lunch", 'L', false),
        entry("DataEntryMenu", "DataEntryBreakfast", "Breakfast", 'B', false),
        entry("DataEntryMenu", "DataEntrySnack", "Snack", 'S', false),
        entry("DataEntryMenu", "DataEntryDeposit", "Deposit", 'D', false),
        separator("DataEntryMenu", "UntitledMenu9"),
        entry("DataEntryMenu", "DataEntryAccountData", "Account Manager", 'A', false),
        entry("DataEntryMenu", "DataEntryFamilyManager", "Family Manager", 'F', false),
        separator("DataEntryMenu", "UntitledMenu8"),
        entry("DataEntryMenu", "DataEntryPreferences", "Preferences", 'P', false),
        entry("DataEntryMenu", "UntitledMenu20", "", 0, false),

        menu("ReportsMenu", "Reports"),
        entry("ReportsMenu", "ReportsLunchReport", "Lunch Report", '1', false),
        entry("ReportsMenu", "ReportsBreakfastReport", "Breakfast Report", '2', false),
        entry("ReportsMenu", "ReportsSnackReport", "Snack Report", '3', false),
        entry("ReportsMenu", "ReportsDepositReport", "Deposit Report", '4', false),
        separator("ReportsMenu", "UntitledMenu7"),
        entry("ReportsMenu", "ReportsTrialLunch", "Trial Lunch", 0, false),
        entry("ReportsMenu", "ReportsTrialBreakfast", "Trial Breakfast", 0, false),
        entry("ReportsMenu", "ReportsTrialSnack", "Trial Snack", 0, false),
        entry("ReportsMenu", "ReportsTrialDeposit", "Trial Deposit", 0, false),
        separator("ReportsMenu", "UntitledMenu6"),
        entry("ReportsMenu", "ReportsLists", "List Wizard", 'W', false),
        entry("ReportsMenu", "ReportsHistory", "History", 'H', false),
        entry("ReportsMenu", "ReportsClassLists", "Class Lists", 0, false),
        entry("ReportsMenu", "ReportsSNACSExport", "SNACSExport", 0, true),
        entry("ReportsMenu", "ReportsAlaCarteAnalysis", "Ala Carte Analysis", 0, true),
        separator("ReportsMenu", "UntitledMenu5"),
        entry("ReportsMenu", "ReportsLastReportManager", "Last Report Manager", 0, false),
        separator("ReportsMenu", "UntitledMenu4"),
        entry("ReportsMenu", "ReportsSummary", "Summary Reports", 0, false),
        separator("ReportsMenu", "UntitledMenu3"),
        entry("ReportsMenu", "ReportsPreferencesReport", "Preferences Report", 0, false),
        entry("ReportsMenu", "UntitledMenu17", "", 0, false),

        menu("UtilitiesMenu", "Utilities"),
        entry("UtilitiesMenu", "UtilitiesEditAccount", "Edit Account", 0, false),
        entry("UtilitiesMenu", "UtilitiesChangeAccountID", "Change Account ID", 0, false),
        entry("UtilitiesMenu", "UtilitiesEidtFamilyBalance", "Edit Family Balance", 0, false),
        entry("UtilitiesMenu", "UtilitiesClearMealTable", "Clear Meal Table", 0, false),
        entry("UtilitiesMenu", "UtilitiesBackupReportManager", "Backup Report Manager", 0, false),
        entry("UtilitiesMenu", "UtilitiesPhotoSizeSend", "Photo Size and Send", 0, true),
        entry("UtilitiesMenu", "UtilitiesExportPhotos", "Export Photos", 0, false),
        entry("UtilitiesMenu", "UtilitiesBackupRestoreTables", "Backup and Restore Tables", 0, false),
        separator("UtilitiesMenu", "UntitledMenu2"),
        entry("UtilitiesMenu", "UtilitiesYearEnd", "Year-End File Clear", 0, false),
        separator("UtilitiesMenu", "UntitledMenu1"),
        entry("UtilitiesMenu", "UtilitiesVacuum", "Vacuum", 0, true),
        separator("UtilitiesMenu", "UntitledMenu0"),
        entry("UtilitiesMenu", "UtilitiesMoveMoney", "Move Money to Family Account", 0, false),
        entry("UtilitiesMenu", "UtilitiesUpdateFamilyAccounts", "Update Family Accounts Numbers", 0, false),
        entry("UtilitiesMenu", "UtilitiesResetApplicationStatus", "Reset Application Status", 0, true),
        entry("UtilitiesMenu", "UtilitiesRebuildLunch", "Rebuild Lunch", 0, false),
        entry("UtilitiesMenu", "UtilitiesRebuildBreakfast", "Rebuild Breakfast", 0, false),
        entry("UtilitiesMenu", "U", "", 0, true),
        entry("UtilitiesMenu", "UtilitiesResetLock", "Reset Lock", 0, true),
        entry("UtilitiesMenu", "AppleCantora", "Cantora", 0, false, Kind::AppMenu),
        entry("UtilitiesMenu", "UntitledMenu16", "", 0, false, Kind::AppMenu),

        menu("UntitledMenu15", ""),
    };
    return items;
}

// Walks the table and compares names exactly, case included. An unknown name gives nullptr, so
// callers must test the result.
const Item* find(const QString& name)
{
    for (const Item& item : all())
        if (item.name == name)
            return &item;
    return nullptr;
}

// Only the kind is tested, so the two menus with an empty caption are listed too.
QStringList menus()
{
    QStringList names;
    for (const Item& item : all())
        if (item.kind == Kind::Menu)
            names << item.name;
    return names;
}

// An unknown menu name, or a menu without entries such as UntitledMenu15, gives an empty list.
// Separators and caption-less entries are included.
QVector<const Item*> entries(const QString& menu)
{
    QVector<const Item*> list;
    for (const Item& item : all())
        if (item.kind != Kind::Menu && item.menu == menu)
            list << &item;
    return list;
}

// DataEntryLunch with the key 'L' gives "Ctrl+L", ReportsLunchReport with '1' gives "Ctrl+1", and
// FileBackup without a key gives an empty string.
QString shortcutText(const Item& item)
{
    return item.key.isNull() ? QString() : QStringLiteral("Ctrl+") + item.key;
}

}  // namespace MenuItems
