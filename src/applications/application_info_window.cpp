#include "applications/application_info_window.h"

#include "accounts/changed_elsewhere.h"
#include "accounts/data_window.h"
#include "app/app.h"
#include "app/text_check.h"
#include "applications/application_lists_gui.h"
#include "applications/application_texts.h"
#include "store/account_support.h"
#include "store/application_entries.h"
#include "store/vrn.h"
#include "ui/code.h"
#include "ui/code_gui.h"
#include "ui/cw_window.h"
#include "ui/help_button_widget.h"
#include "ui/sortable_listbox_widget.h"
#include "ui/window_controls_gui.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>

namespace {

QPointer<ApplicationInfo> g_window;

using WindowControls::place;

QLabel* label(QWidget* parent, const char* name, const QString& text, int left, int top, int width, int height,
              Qt::Alignment alignment = Qt::AlignLeft)
{
    auto* l = place<QLabel>(parent, name, left, top, width, height);
    l->setText(text);
    l->setAlignment(alignment | Qt::AlignVCenter);
    return l;
}

QPushButton* button(QWidget* parent, const char* name, const QString& caption, int left, int top, int width)
{
    auto* b = place<QPushButton>(parent, name, left, top, width, 20);
    b->setText(caption);
    return b;
}

// The window's captions of the entry's columns, for the question when they were changed elsewhere.
const QHash<QString, QString>& entryCaptions()
{
    static const QHash<QString, QString> captions{
        {QStringLiteral("ApplicationDate"), QStringLiteral("Active Date")},
        {QStringLiteral("ApplicationMethod"), QStringLiteral("Method")},
        {QStringLiteral("ApplicationLink"), QStringLiteral("Account")},
        {QStringLiteral("ApplicationNotes"), QStringLiteral("Note")},
        {QStringLiteral("ApplicationStatus"), QStringLiteral("Current Status")},
        {QStringLiteral("ApplicationNumber"), QStringLiteral("Application Number")},
        {QStringLiteral("ApplicationYear"), QStringLiteral("Year")},
    };
    return captions;
}

// The entry of a list row as the list shows it: the student it was filled for, the row's date,
// number, status and method.
ApplicationListed::Entry listedEntry(SortableListbox* list, int row, const QString& student)
{
    return {list->RowTag(row).toString(),
            {student, list->Cell(row, 0), list->Cell(row, 3), list->Cell(row, 1), list->Cell(row, 2)}};
}

// The stored texts of an entry (VRN::applicationColumns order) against its listing.
VRN::FormSaved::Result asListed(const QStringList& stored, const ApplicationListed::Entry& entry)
{
    const QStringList& columns = VRN::applicationColumns();
    const QStringList& listed = ApplicationListed::columns();
    for (int i = 0; i < listed.size(); ++i) {
        if (stored.value(static_cast<int>(columns.indexOf(listed.at(i)))) != entry.texts.value(i))
            return i < 3 ? VRN::FormSaved::OtherRecord : VRN::FormSaved::ChangedElsewhere;
    }
    return VRN::FormSaved::Saved;
}

// Tells what became of a write to the student the window shows (shown: the number it shows);
// true when it was written. notDone ends the refusals ("saved"), doneUnder tells the write under
// a number changed since ("the entry was added to it under "); what and again name the write in
// the message of a wait that ran out.
bool toldStudentWritten(const ApplicationListed::StudentWritten& written, const QString& shown, const QString& notDone,
                        const QString& doneUnder, const QString& what, const QString& again)
{
    platform::Ui& ui = app().ui();
    switch (written.result) {
    case VRN::FormSaved::Saved:
        if (!written.numberNow.isEmpty())
            ui.message(VRN::NowNumbered(QStringLiteral("account"), shown, written.numberNow,
                                        doneUnder + written.numberNow + QStringLiteral(".")));
        return true;
    case VRN::FormSaved::Missing:
        ui.message(VRN::NoLonger(QStringLiteral("account"), shown, notDone));
        return false;
    case VRN::FormSaved::OtherRecord:
        ui.message(VRN::NowAnother(shown, QStringLiteral("student's account"), notDone));
        return false;
    case VRN::FormSaved::Held:
        ui.message(VRN::HeldByPosting(what, again));
        return false;
    case VRN::FormSaved::ChangedElsewhere:
    case VRN::FormSaved::Failed:  // reported by the store
        return false;
    }
    return false;
}

}  // namespace

ApplicationInfo& ApplicationInfo::instance()
{
    if (!g_window) {
        g_window = new ApplicationInfo;
        g_window->show();
        g_window->Event_Open();
    }
    return *g_window;
}

bool ApplicationInfo::exists()
{
    return !g_window.isNull();
}

ApplicationInfo::ApplicationInfo() : QWidget(nullptr)
{
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Application Information"));
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
    setFixedSize(414, 416);
    CreateControls();
}

ApplicationInfo::~ApplicationInfo() = default;

void ApplicationInfo::CreateControls()
{
    EFApplicationLink = place<QLineEdit>(this, "EFApplicationLink", 8, 6, 27, 22);
    EFApplicationLink->setReadOnly(true);
    EFApplicationLink->setVisible(false);
    connect(EFApplicationLink, &QLineEdit::textChanged, this, [this] { EFApplicationLink_TextChange(); });

    QFont big = font();
    big.setBold(true);
    big.setPointSize(14);
    LabelFirst = label(this, "LabelFirst", QStringLiteral("Untitled"), 46, 5, 157, 20, Qt::AlignHCenter);
    LabelFirst->setFont(big);
    LabelLast = label(this, "LabelLast", QStringLiteral("Untitled"), 212, 5, 184, 20);
    LabelLast->setFont(big);

    AppDatelalbel = label(this, "AppDatelalbel", QStringLiteral("Active Date"), 36, 35, 107, 16);
    AppDatelalbel->setToolTip(QStringLiteral("Date of subsidy application."));
    Label1 = label(this, "Label1", QStringLiteral("Application Number"), 184, 36, 134, 20, Qt::AlignHCenter);
    EFNumber = place<QLineEdit>(this, "EFNumber", 330, 36, 49, 22);
    EFApplicationDate = place<QLineEdit>(this, "EFApplicationDate", 36, 55, 98, 20);
    EFApplicationDate->setReadOnly(true);
    EFApplicationDate->setToolTip(
        QStringLiteral("Chose a date for application approval from the selector button to the right."));
    BtnDate = place<QToolButton>(this, "BtnDate", 140, 55, 20, 20);
    BtnDate->setText(QStringLiteral("..."));
    BtnDate->setFont(QFont(QStringLiteral("Helvetica")));
    BtnDate->setFocusPolicy(Qt::NoFocus);
    connect(BtnDate, &QToolButton::clicked, this, [this] { BtnDate_Action(); });

    Label2 = label(this, "Label2", QStringLiteral("Method"), 190, 68, 55, 20, Qt::AlignHCenter);
    PoPAppMethod = place<QComboBox>(this, "PoPAppMethod", 255, 70, 141, 20);
    const QStringList& methods = ApplicationTexts::methodRows();
    for (int i = 0; i < methods.size(); ++i) {
        if (methods.at(i) == QLatin1String("-"))
            PoPAppMethod->insertSeparator(i);  // a divider, never a method
        else
            PoPAppMethod->addItem(methods.at(i));
    }
    AppDatelalbel1 = label(this, "AppDatelalbel1", QStringLiteral("Current Status"), 38, 77, 107, 16);
    Label3 = label(this, "Label3", QStringLiteral("Year"), 189, 96, 55, 20, Qt::AlignHCenter);
    PopStatus = place<QComboBox>(this, "PopStatus", 36, 97, 121, 20);
    PopStatus->addItems(ApplicationTexts::statusRows());
    CBApplicationYear = place<QComboBox>(this, "CBApplicationYear", 256, 98, 140, 20);
    CBApplicationYear->setEditable(true);
    CBApplicationYear->addItems(ApplicationTexts::schoolYearRows(app().clock().today()));

    POPSiblings = place<QComboBox>(this, "POPSiblings", 255, 126, 142, 20);
    POPSiblings->addItem(QStringLiteral("...Siblings"));
    POPSiblings->setVisible(false);
    connect(POPSiblings, &QComboBox::currentIndexChanged, this, [this] { POPSiblings_Change(); });

    AppDatelalbel2 = label(this, "AppDatelalbel2", QStringLiteral("Note"), 27, 139, 54, 16);
    EFApplicationNotes = place<QPlainTextEdit>(this, "EFApplicationNotes", 20, 158, 378, 72);
    EFApplicationNotes->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);

    listAppEntries = place<SortableListbox>(this, "listAppEntries", 20, 237, 376, 109);
    listAppEntries->setColumnCount(4);
    listAppEntries->setHeadings({QStringLiteral("Date"), QStringLiteral("Status"), QStringLiteral("Method"),
                                 QStringLiteral("No.")});
    listAppEntries->setColumnWidths(QStringLiteral("25%,15%,50%,10%"));
    listAppEntries->header()->setSectionResizeMode(QHeaderView::Fixed);
    listAppEntries->setSelectionMode(QAbstractItemView::SingleSelection);
    listAppEntries->setRootIsDecorated(false);
    listAppEntries->numberSortOnFirstHeading = false;
    connect(listAppEntries, &QTreeWidget::itemDoubleClicked, this, [this] { listAppEntries_DoubleClick(); });

    BtnClear = button(this, "BtnClear", QStringLiteral("Clear"), 36, 358, 66);
    connect(BtnClear, &QPushButton::clicked, this, [this] { BtnClear_Action(); });
    btnLeaveUpdate = button(this, "btnLeaveUpdate", QStringLiteral("Leave and Update Status"), 113, 358, 196);
    connect(btnLeaveUpdate, &QPushButton::clicked, this, [this] { btnLeaveUpdate_Action(); });
    BtnUpdate = button(this, "BtnUpdate", QStringLiteral("Add New"), 322, 358, 80);
    BtnUpdate->setDefault(true);
    connect(BtnUpdate, &QPushButton::clicked, this, [this] { BtnUpdate_Action(); });
    PictureButton1 = place<HelpButton>(this, "PictureButton1", 8, 386, 19, 19);
    BtnDelete = button(this, "BtnDelete", QStringLiteral("Delete"), 36, 386, 65);
    connect(BtnDelete, &QPushButton::clicked, this, [this] { BtnDelete_Action(); });
    BtnLeaveUpdateSiblings = button(this, "BtnLeaveUpdateSiblings", QStringLiteral("Leave and Update Siblings"), 113,
                                    386, 196);
    BtnLeaveUpdateSiblings->setVisible(false);
    connect(BtnLeaveUpdateSiblings, &QPushButton::clicked, this, [this] { BtnLeaveUpdateSiblings_Action(); });

    setTabOrder(EFApplicationDate, PoPAppMethod);
    setTabOrder(PoPAppMethod, EFApplicationNotes);
    setTabOrder(EFApplicationNotes, BtnUpdate);
    setTabOrder(BtnUpdate, EFNumber);
    setTabOrder(EFNumber, PopStatus);
    setTabOrder(PopStatus, BtnDelete);
    setTabOrder(BtnDelete, BtnClear);
    setTabOrder(BtnClear, listAppEntries);
    setTabOrder(listAppEntries, btnLeaveUpdate);
    setTabOrder(btnLeaveUpdate, CBApplicationYear);
    setTabOrder(CBApplicationYear, POPSiblings);
    setTabOrder(POPSiblings, BtnLeaveUpdateSiblings);
}

void ApplicationInfo::Event_Open()
{
    App& a = app();
    Code::CenterStage(this);
    Clear();
    const bool family = a.FamilyBalance && AccountSupport::familyNumber(a.FamID).has_value();
    POPSiblings->setVisible(family);
    BtnLeaveUpdateSiblings->setVisible(family);
}

void ApplicationInfo::Clear()
{
    EFApplicationDate->clear();
    EFApplicationNotes->clear();
    EFNumber->clear();
    PopStatus->setCurrentIndex(0);
    PoPAppMethod->setCurrentIndex(0);
    BtnUpdate->setText(QStringLiteral("Add New"));
    CBApplicationYear->setCurrentText(VRN::SchoolYearText(app().clock().today()));
    // A cleared form adds: no later Save or Delete may reach the entry that was open before.
    OpenRecord.clear();
    m_loadedDate.clear();
    m_loaded.clear();
    m_shown.clear();
}

QStringList ApplicationInfo::formValues() const
{
    // In the order of VRN::applicationColumns(), as Unload takes them.
    return {EFApplicationDate->text(),        PoPAppMethod->currentText(), EFApplicationLink->text(),
            EFApplicationNotes->toPlainText(), PopStatus->currentText().left(1), EFNumber->text(),
            CBApplicationYear->currentText()};
}

void ApplicationInfo::openEntry(const QString& rowid)
{
    App& a = app();
    OpenRecord = rowid;
    Stuff();
    // What the save compares with: the stored texts, and the form as it showed them.
    m_loaded = a.RDB ? a.RDB->ApplicationStored(rowid).value_or(QStringList()) : QStringList();
    m_shown = formValues();
}

void ApplicationInfo::saveOpened()
{
    App& a = app();
    VRN::FormEdit edit;
    edit.loaded = m_loaded;
    const QStringList now = formValues();
    for (int i = 0; i < now.size(); ++i) {
        edit.values << now.at(i);
        edit.changed << (now.at(i) != m_shown.value(i));
    }
    VRN::OnChangedElsewhere onChanged = VRN::OnChangedElsewhere::Ask;
    VRN::FormSaved saved = a.RDB->ApplicationSaveRecord(OpenRecord, edit, onChanged);
    if (saved.result == VRN::FormSaved::ChangedElsewhere) {
        // Asked with nothing held; the answer decides the second save.
        switch (ChangedElsewhere::ask(QStringLiteral("application entry"),
                                      ChangedElsewhere::captions(saved.theirs, entryCaptions()))) {
        case ChangedElsewhere::Choice::KeepTheirs:
            onChanged = VRN::OnChangedElsewhere::KeepTheirs;
            break;
        case ChangedElsewhere::Choice::Overwrite:
            onChanged = VRN::OnChangedElsewhere::Overwrite;
            break;
        case ChangedElsewhere::Choice::Reload:
            if (a.RDB->ApplicationGetRecord(OpenRecord))
                openEntry(OpenRecord);
            return;
        case ChangedElsewhere::Choice::Cancel:
            return;
        }
        saved = a.RDB->ApplicationSaveRecord(OpenRecord, edit, onChanged);
    }
    switch (saved.result) {
    case VRN::FormSaved::Saved:
        Clear();
        break;
    case VRN::FormSaved::Missing:
        a.ui().message(QStringLiteral("The opened entry no longer exists. Please open the entry again."));
        Clear();
        break;
    case VRN::FormSaved::OtherRecord: {
        // The entry names another number than it was opened under: its student was given another
        // number since (Change ID moves the student's entries along), or the row holds another
        // student's entry now. Which one is told.
        const QString shown = m_listedStudent;
        const auto number = AccountSupport::accountNumber(shown);
        const VRN::ListedNow now = m_studentKey > 0 && number ? a.RDB->ListedRecordNow(false, m_studentKey, *number)
                                                              : VRN::ListedNow{};
        if (now.result == VRN::FormSaved::Saved && !now.numberNow.isEmpty())
            a.ui().message(VRN::NowNumbered(QStringLiteral("student"), shown, now.numberNow,
                                            QStringLiteral("nothing was saved. Please open the entry again under ") +
                                                now.numberNow + QStringLiteral(" and save it there.")));
        else
            a.ui().message(QStringLiteral("The opened entry's row now holds another student's entry; nothing was "
                                          "saved. The list has been reloaded."));
        Clear();
        break;
    }
    case VRN::FormSaved::Held:
        a.ui().message(VRN::HeldByPosting(QStringLiteral("the application entry")));
        break;
    case VRN::FormSaved::ChangedElsewhere:  // changed again while the question was open: the form keeps the entry
    case VRN::FormSaved::Failed:            // reported by the store; the form keeps the entry
        break;
    }
}

void ApplicationInfo::Stuff()
{
    App& a = app();
    EFApplicationDate->setText(a.ApplicationDate);
    m_loadedDate = a.ApplicationDate;
    EFApplicationNotes->setPlainText(a.ApplicationNotes);
    EFNumber->setText(a.ApplicationNumber);
    CBApplicationYear->setCurrentText(a.ApplicationYear);
    PopStatus->setCurrentIndex(ApplicationTexts::statusRowOf(a.ApplicationStatus));
    PoPAppMethod->setCurrentIndex(ApplicationTexts::methodRowOf(a.ApplicationMethod));
    BtnUpdate->setText(QStringLiteral("Save"));
}

void ApplicationInfo::Unload()
{
    App& a = app();
    a.ApplicationDate = EFApplicationDate->text();
    a.ApplicationMethod = PoPAppMethod->currentText();
    a.ApplicationLink = EFApplicationLink->text();
    a.ApplicationNotes = EFApplicationNotes->toPlainText();
    a.ApplicationStatus = PopStatus->currentText().left(1);
    a.ApplicationNumber = EFNumber->text();
    a.ApplicationYear = CBApplicationYear->currentText();
}

bool ApplicationInfo::CheckSave() const
{
    const bool dateAsLoaded = !OpenRecord.isEmpty() && EFApplicationDate->text() == m_loadedDate;
    return ApplicationTexts::checkSave(EFApplicationDate->text(), PopStatus->currentIndex(),
                                       PoPAppMethod->currentIndex(), CBApplicationYear->currentText(), dateAsLoaded);
}

void ApplicationInfo::EFApplicationLink_TextChange()
{
    if (PostSiblings)
        return;
    // Another account: whatever was open belonged to the one before.
    Clear();
    App& a = app();
    // The siblings are those of the account this window is now for, read from that account
    // itself: the shared buffers may hold any account or family by now.
    const bool inFamily = a.RDB && AccountSupport::accountNumber(EFApplicationLink->text()) &&
                          a.RDB->GetSingleRecordNoPicture(EFApplicationLink->text()) &&
                          AccountSupport::familyNumber(a.FamID) && a.RDB->FamilyGet(a.FamID);
    BtnLeaveUpdateSiblings->setVisible(inFamily && a.FamilyBalance);
    if (!inFamily) {
        // An account without a family has no siblings: the pop-up must not keep the members of
        // the family shown before, or a copy would reach another family's children.
        const bool was = PostSiblings;
        PostSiblings = true;
        POPSiblings->clear();
        POPSiblings->addItem(QStringLiteral("...Siblings"));
        POPSiblings->setVisible(false);
        PostSiblings = was;
        return;
    }
    PopulateSiblings();
}

void ApplicationInfo::BtnDate_Action()
{
    CW cw(this);
    cw.move(x() + BtnDate->x(), y() + BtnDate->y());
    const QString day = cw.AssignDate();
    if (!day.isEmpty())
        EFApplicationDate->setText(Code::padDate(day));
}

void ApplicationInfo::showStudent(qint64 key, const QString& id, const QString& first, const QString& last)
{
    App& a = app();
    if (key <= 0 && a.RDB) {
        if (const auto number = AccountSupport::accountNumber(id))
            key = a.RDB->AccountKey(*number).value_or(0);
    }
    const bool another = key != m_studentKey;
    m_studentKey = key;
    // Another child under the number shown before: nothing open or listed of the one before stays.
    if (EFApplicationLink->text() != id)
        EFApplicationLink->setText(id);
    else if (another)
        EFApplicationLink_TextChange();
    LabelFirst->setText(first);
    LabelLast->setText(last);
    reloadList();
}

void ApplicationInfo::reloadList()
{
    App& a = app();
    if (!a.RDB)
        return;
    ApplicationLists::TaggedRows rows(listAppEntries, 4);
    m_listedStudent = EFApplicationLink->text();
    // The entries of the child the window shows, under the number it has now: one gone, or whose
    // number another child holds now, lists nothing, never the entries of whoever has the number.
    if (const auto shown = AccountSupport::accountNumber(m_listedStudent); shown && m_studentKey > 0) {
        const VRN::FormSaved now = a.RDB->RecordNow(VRN::AccountRef(m_studentKey, *shown));
        if (now.result != VRN::FormSaved::Saved) {
            rows.clear();
            m_listedStudent.clear();
            if (now.result == VRN::FormSaved::Failed)
                a.RDB->CheckError(QStringLiteral("Display Applications"), 2);
            return;
        }
        if (!now.numberNow.isEmpty())
            m_listedStudent = now.numberNow;
    }
    a.RDB->ApplicationDisplay(m_listedStudent, rows);
}

int ApplicationInfo::openRow() const
{
    if (!AccountSupport::accountNumber(OpenRecord))
        return -1;
    for (int row = 0; row < listAppEntries->ListCount(); ++row)
        if (listAppEntries->RowTag(row).toString().compare(OpenRecord, Qt::CaseInsensitive) == 0)
            return row;
    return -1;
}

void ApplicationInfo::writeStatus(const QString& status)
{
    // Empty: no such account, nothing stored and nothing to show.
    if (status.isEmpty())
        return;
    App& a = app();
    // The same child, whatever number it is shown under there.
    if (m_studentKey <= 0)
        return;
    if (a.AccountKey.toLongLong() == m_studentKey)
        a.Status = status;
    // The account manager shows the stored status (its name beside the code follows) and takes
    // it as loaded: the change row has been written with it.
    if (Data::exists() && Data::instance().loadedKey() == m_studentKey)
        Data::instance().statusStored(status);
}

void ApplicationInfo::BtnUpdate_Action()
{
    App& a = app();
    if (const QString refusal = TextCheck::nulRefusal({{QStringLiteral("Active Date"), EFApplicationDate->text()},
                                                       {QStringLiteral("Application Number"), EFNumber->text()},
                                                       {QStringLiteral("Year"), CBApplicationYear->currentText()},
                                                       {QStringLiteral("Note"), EFApplicationNotes->toPlainText()}});
        !refusal.isEmpty()) {
        a.ui().message(refusal);
        return;
    }
    if (!CheckSave()) {
        a.ui().message(QStringLiteral("This entry is not filled in correctly. Please review and try again."));
        return;
    }
    if (!a.RDB)
        return;
    const bool save = BtnUpdate->text().compare(QLatin1String("Save"), Qt::CaseInsensitive) == 0;
    // A step cut by a lost server was told as not done: the typed entry and the list stay for the
    // next press, and no failed read is taken for an entry that is gone.
    const int lossesTold = a.lostNoticesSaid();
    const auto lostMeanwhile = [&] { return a.lostNoticesSaid() != lossesTold; };
    if (save && (openRow() < 0 || !a.RDB->ApplicationGetRecord(OpenRecord))) {
        if (lostMeanwhile())
            return;
        // The opened entry is not among this student's entries any more (removed elsewhere).
        a.ui().message(QStringLiteral("The opened entry no longer exists. Please open the entry again."));
        reloadList();
        Clear();
        return;
    }
    Unload();
    if (save) {
        saveOpened();
        if (!lostMeanwhile())
            reloadList();
    } else {
        addToStudent();
    }
}

void ApplicationInfo::addToStudent()
{
    App& a = app();
    const QString shown = EFApplicationLink->text();
    const int lossesTold = a.lostNoticesSaid();
    const ApplicationListed::StudentWritten added = ApplicationListed::addEntry(*a.RDB, m_studentKey, shown);
    if (added.result == VRN::FormSaved::Failed) {
        a.ui().message(QStringLiteral("Failed to save information!"));
        a.ui().beep();
        if (a.lostNoticesSaid() == lossesTold)
            reloadList();
        return;
    }
    // The child gone, or its number another child's now: the form keeps the entry, and the list
    // is not filled with the entries of whoever has the number.
    if (!toldStudentWritten(added, shown, QStringLiteral("saved"), QStringLiteral("the entry was added to it under "),
                            QStringLiteral("the application entry"), QStringLiteral("press Add New again")))
        return;
    writeStatus(added.status);
    // Renumbered: the window follows the child to its number now.
    if (!added.numberNow.isEmpty())
        EFApplicationLink->setText(added.numberNow);
    Clear();
    reloadList();
}

void ApplicationInfo::listAppEntries_DoubleClick()
{
    App& a = app();
    const int row = listAppEntries->ListIndex();
    if (row < 0 || !a.RDB)
        return;
    const ApplicationListed::Entry listed = listedEntry(listAppEntries, row, m_listedStudent);
    if (!a.RDB->ApplicationGetRecord(listed.rowid)) {
        // Removed from another station: its old buffer must not be shown as this entry.
        a.ui().message(QStringLiteral("This entry no longer exists. The list has been reloaded."));
        reloadList();
        Clear();
        return;
    }
    // The entry the row showed, as it showed it: a row number given to another entry since, or
    // an entry corrected since, is not opened as the one the user chose.
    const VRN::FormSaved::Result found = asListed(a.RDB->ApplicationStored(listed.rowid).value_or(QStringList()), listed);
    if (found != VRN::FormSaved::Saved) {
        a.ui().message(found == VRN::FormSaved::OtherRecord
                           ? QStringLiteral("This row now holds another entry (another student, date or number); "
                                            "nothing was opened. The list has been reloaded.")
                           : QStringLiteral("This entry was changed at another station since the list was shown; "
                                            "nothing was opened. The list has been reloaded: open it again."));
        reloadList();
        Clear();
        return;
    }
    openEntry(listed.rowid);
}

void ApplicationInfo::BtnDelete_Action()
{
    App& a = app();
    platform::Question q;
    q.message = QStringLiteral("You are about to delete the selected Application entry.");
    q.explanation = QStringLiteral("Deleting will remove it permanantly from the list. ");
    q.buttons = {QStringLiteral("Delete"), QStringLiteral("Cancel")};
    q.icon = platform::Icon::Caution;
    q.defaultButton = 1;
    if (a.ui().ask(q) != QLatin1String("Delete"))
        return;
    const int row = openRow();
    if (row < 0 || !a.RDB) {
        a.ui().beep();
        return;
    }
    // Only the entry as it was opened: a row number given out again after a delete elsewhere may
    // name another student's entry by now.
    const VRN::FormSaved::Result deleted = a.RDB->ApplicationDeleteRecord(OpenRecord, m_loaded);
    if (deleted == VRN::FormSaved::Failed) {
        a.ui().beep();
        return;
    }
    if (deleted != VRN::FormSaved::Saved) {
        a.ui().message(QStringLiteral("The entry was not deleted: it was changed or removed elsewhere since you "
                                      "opened it. The list has been reloaded."));
        reloadList();
        Clear();
        return;
    }
    listAppEntries->RemoveRow(row);
    Clear();
}

void ApplicationInfo::btnLeaveUpdate_Action()
{
    App& a = app();
    const QString shown = EFApplicationLink->text();
    if (!a.RDB || !AccountSupport::accountNumber(shown)) {
        close();
        return;
    }
    const ApplicationListed::StudentWritten updated = ApplicationListed::updateStatus(*a.RDB, m_studentKey, shown);
    // Leaving closes the window. Only a status that may still be written (the student held by a
    // posting, a failure reported) keeps it open for another try; a student who is gone has no
    // status to bring up to date, which the user has been told.
    const bool written = toldStudentWritten(updated, shown, QStringLiteral("updated"),
                                            QStringLiteral("its status was updated under "),
                                            QStringLiteral("the student's status"),
                                            QStringLiteral("press Leave and Update Status again"));
    if (!written && updated.result != VRN::FormSaved::Missing && updated.result != VRN::FormSaved::OtherRecord)
        return;
    if (written)
        writeStatus(updated.status);
    close();
}

void ApplicationInfo::PopulateSiblings()
{
    App& a = app();
    const QString list = a.FamStudents;
    const int n = static_cast<int>(NumericValue(list.section(QLatin1Char(':'), 0, 0)));
    const bool was = PostSiblings;
    // Refilling the pop-up raises its change event; nothing may switch accounts meanwhile.
    PostSiblings = true;
    POPSiblings->clear();
    POPSiblings->addItem(QStringLiteral("...Siblings"));
    if (n > 0) {
        for (int field = 1; field <= n; ++field) {
            const QString id = list.section(QLatin1Char(':'), field, field);
            if (id.isEmpty() || id.compare(a.ID, Qt::CaseInsensitive) == 0)
                continue;
            const QString sibling = a.RDB ? a.RDB->GetSibling(id) : QString();
            if (!sibling.isEmpty())
                POPSiblings->addItem(sibling);
        }
        POPSiblings->setVisible(true);
    } else {
        POPSiblings->setVisible(false);
    }
    POPSiblings->setCurrentIndex(0);
    PostSiblings = was;
}

void ApplicationInfo::POPSiblings_Change()
{
    App& a = app();
    if (PostSiblings || !a.RDB)
        return;
    const QString id = POPSiblings->currentText().section(QLatin1Char(' '), 0, 0);
    if (!AccountSupport::accountNumber(id))
        return;
    if (!a.RDB->GetSingleRecord(id)) {
        POPSiblings->setCurrentIndex(0);
        return;
    }
    // The sibling as this look-up found it, known from here on by its lasting key.
    m_studentKey = a.AccountKey.toLongLong();
    EFApplicationLink->setText(a.ID);
    LabelFirst->setText(a.First);
    LabelLast->setText(a.Last);
    reloadList();
}

void ApplicationInfo::BtnLeaveUpdateSiblings_Action()
{
    App& a = app();
    const int last = listAppEntries->ListCount() - 1;
    if (last < 0) {
        a.ui().message(QStringLiteral("There is nothing to update. You must create an application entry for the active "
                                      "account first. Refer to the manual for help."));
        return;
    }
    const ApplicationListed::Entry listed = listedEntry(listAppEntries, last, m_listedStudent);
    platform::Question q;
    q.message = QStringLiteral("All sibling accounts will be updated with the following Application entry.\r\r"
                               "Application Number = ") +
                listAppEntries->Cell(last, 3) + QStringLiteral("\rActiveDate = ") + listAppEntries->Cell(last, 0) +
                QStringLiteral("\rMethod = ") + listAppEntries->Cell(last, 2) + QStringLiteral("\rStatus= ") +
                listAppEntries->Cell(last, 1) + QStringLiteral("\r");
    q.buttons = {QStringLiteral("Yes"), QStringLiteral("No")};
    if (a.ui().ask(q) != QLatin1String("Yes")) {
        a.ui().message(QStringLiteral("No sibling accounts were updated. "));
        return;
    }
    if (!a.RDB)
        return;
    // The members the family holds now, not those listed when the window opened: a child taken
    // out of the family since must not get the household's entry and status.
    const std::optional<QStringList> siblings = a.RDB->SiblingsNow(EFApplicationLink->text());
    if (!siblings)
        return;
    // Only the entry the question showed, as it showed it, goes to the siblings.
    const ApplicationListed::SiblingsCopied copied = ApplicationListed::copyToSiblings(*a.RDB, listed, *siblings);
    switch (copied.result) {
    case VRN::FormSaved::Saved:
        for (int i = 0; i < copied.holding.size(); ++i)
            a.ui().message(QStringLiteral("already exists"));
        return;
    case VRN::FormSaved::Missing:
        a.ui().message(QStringLiteral("The entry shown is no longer stored; no sibling accounts were updated. "
                                      "The list has been reloaded."));
        break;
    case VRN::FormSaved::OtherRecord:
        a.ui().message(QStringLiteral("The entry shown is no longer stored: its row now holds another entry (another "
                                      "student, date or number). No sibling accounts were updated. The list has been "
                                      "reloaded."));
        break;
    case VRN::FormSaved::ChangedElsewhere:
        a.ui().message(QStringLiteral("The entry shown was changed at another station since the list was shown (its "
                                      "status or method). No sibling accounts were updated. The list has been "
                                      "reloaded: check the entry and update the siblings again."));
        break;
    case VRN::FormSaved::Held:
    case VRN::FormSaved::Failed:
        a.ui().message(QStringLiteral("Sibling not updated"));
        return;
    }
    reloadList();
    Clear();
}
