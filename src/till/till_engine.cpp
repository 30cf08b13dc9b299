// The till's engine: the opening and closing share, and the entry interpreter.
#include "till/till_engine.h"

#include "app/app.h"
#include "store/account_support.h"
#include "store/vrn.h"
#include "till/student_buffer.h"

#include <QDir>
#include <algorithm>
#include <array>
#include <cmath>

const QString TillEngine::NoSuchID = QStringLiteral("ID number does not exist. Try again!!!");
const QString TillEngine::AccountClosed = QStringLiteral("This account is closed.");
const QString TillEngine::UsedTwice = QStringLiteral("Account has been used more than once!!\r");
const QString TillEngine::NotSaved =
    QStringLiteral("The entries of this account were not saved. They are still on screen: try again.");
const QString TillEngine::AccountGone =
    QStringLiteral("This account's ID was changed or the account was deleted at the office, so its entries were not "
                   "saved. They are still on screen: clear them and enter them again under the account's new ID.");

QDate TillHost::calendarDate()
{
    return app().clock().today();
}

TillEngine::TillEngine()
{
    MealBtn.value = true;
    MealBtn2.value = true;
    Entry = QStringLiteral("Entry");
}

TillEngine::~TillEngine() = default;

void TillEngine::setHost(TillHost* host)
{
    m_host = host ? host : &m_nullHost;
}

void TillEngine::setBufferList(TillEntryList* list)
{
    m_list = list ? list : &m_ownList;
}

// ---------------------------------------------------------------------------------------------
// Opening and closing
// ---------------------------------------------------------------------------------------------

void TillEngine::setOpeningModes()
{
    const bool ala = app().NoLunchDefault;
    for (auto [m, k, a] : {std::tuple{&MealBtn, &Milkbtn, &AlaBtn}, std::tuple{&MealBtn2, &Milkbtn2, &AlaBtn2}}) {
        m->value = !ala;
        k->value = false;
        a->value = ala;
    }
    UpdateState();
}

void TillEngine::Open(const TillKind& kind)
{
    App& a = app();
    Trans = kind.letter;
    Transaction = kind.meal;
    Which = a.Which;
    setOpeningModes();
    transaction = 1;
    IDValue = 0;
    RecordExists = 0;
    TransNumber = 0;
    KeepDefault = false;
    ClearLunch();
    Entry = QStringLiteral("Entry");
    LoadBufferList();
    PopulateTeacher();
    CreateStuffBackup();
}

void TillEngine::LoadBufferList()
{
    if (app().RDB)
        app().RDB->GetLunchData(Trans, *m_list);
    refreshTotalEntries();
}

bool TillEngine::Close()
{
    // Scans that wait for the server are called up and written with the visit; a till left with
    // some still waiting stays open with them, as with a visit it cannot write.
    CallUpKept();
    const bool written = Flush() && m_kept.isEmpty();
    if (app().ending())
        return written;
    if (!app().ExternalsLocation.isEmpty() && QDir(app().ExternalsLocation).exists())
        BackupMeal();
    else
        app().ui().message(QStringLiteral("Unable to save backup for meal entries."));
    return written;
}

// ---------------------------------------------------------------------------------------------
// Small operations
// ---------------------------------------------------------------------------------------------

bool TillEngine::isStr(const QString& text)
{
    if (text.isEmpty())
        return false;
    const char16_t c = text.at(0).unicode();
    return (c >= 65 && c <= 90) || (c >= 97 && c <= 122);
}

QString TillEngine::FilterNumber(const QString& text)
{
    QString digits;
    for (QChar c : text) {
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
            digits += c;
    }
    return digits;
}

void TillEngine::ClearEnter()
{
    EnterID.clear();
    m_host->focusEntry();
}

void TillEngine::UpdateState()
{
    for (ModeButton* b : {&MealBtn, &Milkbtn, &AlaBtn}) {
        b->bold = b->value;
        b->textSize = b->value ? 16 : 12;
    }
}

void TillEngine::ModeButtonPressed(int mode, bool compactRow)
{
    if (mode < 1 || mode > 3)
        return;
    ModeButton* row[] = {compactRow ? &MealBtn2 : &MealBtn, compactRow ? &Milkbtn2 : &Milkbtn,
                         compactRow ? &AlaBtn2 : &AlaBtn};
    for (int i = 0; i < 3; ++i)
        row[i]->value = i + 1 == mode;
    transaction = mode;
    m_host->focusEntry();
    if (!compactRow)
        UpdateState();
}

TillEngine::ModeButton& TillEngine::meal()
{
    return app().smallWindow ? MealBtn2 : MealBtn;
}

TillEngine::ModeButton& TillEngine::milk()
{
    return app().smallWindow ? Milkbtn2 : Milkbtn;
}

TillEngine::ModeButton& TillEngine::ala()
{
    return app().smallWindow ? AlaBtn2 : AlaBtn;
}

void TillEngine::setMode(int mode)
{
    meal().value = mode == 1;
    milk().value = mode == 2;
    ala().value = mode == 3;
    // The full-size buttons show the mode in their typeface as soon as it changes.
    if (!app().smallWindow)
        UpdateState();
}

bool TillEngine::accountOpen() const
{
    return std::trunc(NumericValue(ID)) > 0;
}

void TillEngine::appendWarning(const QString& line)
{
    Warning += line;
}

// ---------------------------------------------------------------------------------------------
// The interpreter
// ---------------------------------------------------------------------------------------------

void TillEngine::reconnectIfEnded()
{
    // A server stopped and started for a moment between two scans ended the till's session: the
    // scan that meets it is the one that calls the child up, never one used up by connecting.
    App& a = app();
    if (a.RDB && a.RDB->RBData)
        a.RDB->RBData->reconnectIfEnded();
}

bool TillEngine::EnterKey()
{
    reconnectIfEnded();
    // Scans that wait for the server come first, in the order they came; a word or an item
    // letter is for the visit on screen, and they wait on.
    if (!m_kept.isEmpty() && !isStr(EnterID)) {
        const bool calledUp = CallUpKept();
        // An empty Return was for them; the child a waiting scan just called up, scanned again,
        // is that scan (held Control, one more of the mode's item as always).
        if (EnterID.isEmpty() ||
            (calledUp && !EntryCut && namesAccountOnScreen(EnterID, 0) && !app().ui().controlDown())) {
            EntryCut = false;
            EnterID.clear();
            m_host->focusEntry();
            return calledUp;
        }
    }
    if (EntryCut) {
        // What the field kept of a longer scan may well be another account's ID: nothing is
        // called up, the visit on screen stays, and the next scan comes in as always.
        EntryCut = false;
        Warning = NoSuchID;
        app().ui().beep();
        app().ui().beep();
        EnterID.clear();
        m_host->focusEntry();
        return false;
    }
    if (NumericValue(Meals) > 0 && EnterID.compare(ID, Qt::CaseInsensitive) == 0 && !app().ui().controlDown()) {
        // A second scan of the account on screen is not a second meal unless the cashier holds
        // Control; the refused text is selected so that the next scan does not append to it.
        app().ui().beep();
        m_host->selectEntryText();
        m_host->focusEntry();
        return false;
    }
    ProcessIDField();
    return true;
}

void TillEngine::ProcessIDField()
{
    if (EnterID.isEmpty()) {
        app().ui().beep();
        m_host->focusEntry();
        return;
    }
    transaction = buttonsMode();
    doLunch(EnterID);
    m_host->focusEntry();
}

qint64 TillEngine::buttonsMode()
{
    if (ala().value)
        return 3;
    if (milk().value)
        return 2;
    if (meal().value)
        return 1;
    return transaction;
}

// ---------------------------------------------------------------------------------------------
// Scans that wait for the server
// ---------------------------------------------------------------------------------------------

namespace {
const QString KeptPrefix = QStringLiteral("Not called up yet: ");
}

QString TillEngine::keptText(const QStringList& entries)
{
    return KeptPrefix + entries.join(QStringLiteral(", ")) +
           (entries.size() == 1
                ? QStringLiteral(". It is called up once the server is back (no need to scan it again); Clear drops it.")
                : QStringLiteral(". They are called up once the server is back (no need to scan them again); Clear "
                                 "drops them."));
}

QStringList TillEngine::keptScans() const
{
    QStringList entries;
    for (const KeptScan& k : m_kept)
        entries << k.entry;
    return entries;
}

void TillEngine::showKept()
{
    QStringList lines = Warning.isEmpty() ? QStringList() : Warning.split(QLatin1Char('\r'));
    lines.removeIf([](const QString& line) { return line.startsWith(KeptPrefix); });
    if (!m_kept.isEmpty())
        lines << keptText(keptScans());
    Warning = lines.join(QLatin1Char('\r'));
}

bool TillEngine::namesAccountOnScreen(const QString& entry, qint64 key) const
{
    if (!accountOpen())
        return false;
    return key > 0 && m_rowKey > 0 ? key == m_rowKey : NumericValue(entry) == NumericValue(ID);
}

void TillEngine::keepScan(const QString& entry, qint64 key, qint64 mode)
{
    const bool waiting = std::any_of(m_kept.cbegin(), m_kept.cend(), [&](const KeptScan& k) {
        return (key > 0 && k.key == key) || NumericValue(k.entry) == NumericValue(entry);
    });
    if (!waiting)
        m_kept.push_back({entry, key, mode});
    showKept();
    m_host->callUpKeptOnceConnected();
}

bool TillEngine::CallUpKept()
{
    if (m_kept.isEmpty() || m_callingUpKept)
        return false;
    const QString typed = EnterID;
    ModeButton* const rows[] = {&MealBtn, &Milkbtn, &AlaBtn, &MealBtn2, &Milkbtn2, &AlaBtn2};
    std::array<ModeButton, 6> buttons;
    for (std::size_t b = 0; b < buttons.size(); ++b)
        buttons[b] = *rows[b];
    // A mode chosen after the last waiting scan is for the entry that follows.
    const bool modeChosen = buttonsMode() != m_kept.last().mode;
    const QVector<KeptScan> kept = std::exchange(m_kept, {});
    m_callingUpKept = true;
    bool calledUp = false;
    for (qsizetype i = 0; i < kept.size(); ++i) {
        const KeptScan& k = kept.at(i);
        if (namesAccountOnScreen(k.entry, k.key))
            continue;
        setMode(static_cast<int>(k.mode));
        EnterID = k.entry;
        if (k.key > 0)
            ProcessPicked(k.key, k.entry);
        else
            ProcessIDField();
        if (!m_kept.isEmpty()) {
            // The server is away again (or the visit on screen cannot be written): this one and
            // the rest wait on, in their order.
            m_kept += kept.mid(i + 1);
            calledUp = false;
            break;
        }
        calledUp = namesAccountOnScreen(k.entry, k.key);
    }
    m_callingUpKept = false;
    EnterID = typed;
    if (modeChosen)
        for (std::size_t b = 0; b < buttons.size(); ++b)
            *rows[b] = buttons[b];
    showKept();
    return calledUp;
}

void TillEngine::DropKept()
{
    m_kept.clear();
    showKept();
}

void TillEngine::ProcessPicked(qint64 key, const QString& listed)
{
    reconnectIfEnded();
    App& a = app();
    // Scans that wait for the server come first; a pick of the child one of them just called up
    // is that scan.
    if (!m_callingUpKept && CallUpKept() && namesAccountOnScreen(listed, key) && !a.ui().controlDown()) {
        EnterID.clear();
        m_host->focusEntry();
        return;
    }
    if (key <= 0 || !a.RDB) {
        EnterID = listed;
        ProcessIDField();
        return;
    }
    const qint64 number = AccountSupport::accountNumber(listed).value_or(0);
    const VRN::ListedNow now = a.RDB->ListedRecordNow(false, key, number);
    if (now.result == VRN::FormSaved::Failed && a.RDB->RBData && a.RDB->RBData->connectionLost()) {
        // The read met a lost server: told as a scan it cuts is, and the pick waits for the server.
        a.sayConnectionLost();
        Warning.clear();
        keepScan(listed, key, buttonsMode());
        a.ui().beep();
        a.ui().beep();
        EnterID.clear();
        m_host->focusEntry();
        return;
    }
    if (now.result != VRN::FormSaved::Saved) {
        // Gone, or its number another child's now: the list was filled before; nothing is called up.
        QString why = now.result == VRN::FormSaved::Failed
                          ? QStringLiteral("account ") + listed + QStringLiteral(" could not be read")
                          : VRN::PassedOver(false, listed, now);
        if (why.isEmpty())
            why = QStringLiteral("account ") + listed + QStringLiteral(" is no longer in the data file");
        why[0] = why[0].toUpper();
        Warning = why + QStringLiteral("; nothing was called up.");
        a.ui().beep();
        EnterID.clear();
        m_host->focusEntry();
        return;
    }
    const QString numberNow = now.numberNow.isEmpty() ? QString::number(number) : now.numberNow;
    EnterID = numberNow;
    m_pickedKey = key;
    ProcessIDField();
    m_pickedKey = 0;
    if (m_rowKey == key && !now.numberNow.isEmpty())
        appendWarning(QStringLiteral("\r") + VRN::NowNumbered(QStringLiteral("account"), listed, now.numberNow,
                                                             QStringLiteral("it is called up under its number now.")));
}

void TillEngine::doLunch(const QString& entry)
{
    App& a = app();
    auto is = [&entry](const char* word) { return entry.compare(QLatin1String(word), Qt::CaseInsensitive) == 0; };

    IDValue = static_cast<qint64>(std::trunc(NumericValue(ID)));

    // Word commands, with or without an open account.
    if (is("MILK") || is("REG") || is("ALA")) {
        transaction = is("MILK") ? 2 : is("REG") ? 1 : 3;
        setMode(static_cast<int>(transaction));
        ClearEnter();
        return;
    }
    if (is("SHOW")) {
        ShowBal(CheckBalance());
        ClearEnter();
        return;
    }
    if (is("SAVE")) {
        // The word does what the Save buttons do: the visit on screen is written.
        Flush();
        SaveLunch();
        ClearEnter();
        return;
    }
    if (is("MKC")) {
        m_host->focusEntry();
        if (ShowChange())
            m_host->focusTendered();
        // The word stays in the field, selected, so the next scan replaces it.
        m_host->selectEntryText();
        return;
    }
    if (is("CLR")) {
        DropKept();
        ClearLunch();
        ClearEnter();
        return;
    }
    if (is("KPD") || is("CLD")) {
        KeepDefault = is("KPD");
        ClearEnter();
        return;
    }

    // The open account entered again: one more of the mode's item.
    // A pick is the open account when it is the same account, whatever the numbers.
    if (!ID.isEmpty() && (m_pickedKey > 0 ? m_pickedKey == m_rowKey : NumericValue(entry) == NumericValue(ID))) {
        if (transaction == 1)
            IncMeals();
        else if (transaction == 2)
            IncMilk();
        closingSteps();
        return;
    }

    // A letter or a word for the open account.
    if (isStr(entry)) {
        if (IDValue < 1) {
            Warning = NoSuchID;
            a.ui().beep();
            EnterID.clear();
            m_host->focusEntry();
        } else if (is("CLTR")) {
            ClearLunch();
            ClearEnter();
            return;
        } else if (is("AMK")) {
            IncMilk();
        } else if (is("AML")) {
            IncMeals();
        } else if (entry.size() == 1) {
            AddItem();
        } else {
            EnterID.clear();
            a.ui().beep();
            m_host->focusEntry();
        }
        closingSteps();
        return;
    }

    // A visit whose account the office renumbered or deleted cannot be written: the scan is not
    // looked up (its day count is not raised) and stays in the field, selected, for the cashier to
    // call up again once the visit is cleared; the next scan replaces it.
    const std::optional<bool> gone = visitAccountGone();
    if (gone.value_or(false)) {
        Warning = goneWarning();
        // A waiting scan waits on until the visit is cleared.
        if (m_callingUpKept)
            keepScan(entry, m_pickedKey, transaction);
        a.ui().beep();
        m_host->focusEntry();
        m_host->selectEntryText();
        return;
    }
    if (!gone && a.RDB && a.RDB->RBData && a.RDB->RBData->connectionLost()) {
        // That read met a lost server: the loss is told as for any entry it cuts, the visit stays
        // on screen, and the scan waits for the server.
        a.sayConnectionLost();
        Warning.clear();
        keepScan(entry, m_pickedKey, transaction);
        a.ui().beep();
        a.ui().beep();
        EnterID.clear();
        m_host->focusEntry();
        return;
    }

    // An account ID. It is looked up first; the buffers take the new account only when it can be
    // called up and the visit on screen has been written, so a miss leaves the open account whole.
    const int lossNotices = a.lostNoticesSaid();
    const StudentBuffer before = StudentBuffer::take();
    bool closed = false;
    // The day counter the look-up raises is committed with the first entry that the visit on
    // screen writes below, or on its own at the end of Flush(): one commit for both.
    const qint64 found = a.RDB ? a.RDB->GetSingleLunch(FilterNumber(entry), Transaction, &closed, true, m_pickedKey) : -1;
    const qint64 rowKey = a.RDB ? a.RDB->lunchRowKey() : 0;
    // A pick whose number was given to another account between the finder's check and this
    // call-up finds nothing: that account is not the one picked, and its day count is not raised.
    if (found == -1) {
        before.restore();
        // A look-up that the lost server cut off found nothing out: the loss has been said, and
        // the account may well exist.
        const bool lost = a.RDB && a.RDB->RBData && a.RDB->RBData->connectionLost();
        Warning = lost ? QString() : closed ? AccountClosed : NoSuchID;
        if (lost)
            keepScan(entry, m_pickedKey, transaction);
        a.ui().beep();
        a.ui().beep();
        EnterID.clear();
        m_host->focusEntry();
        return;
    }
    // Taken as the account is called up (after its look-up, which meets and tells a lost server).
    const std::optional<QString> restoreMark = a.RDB ? a.RDB->RestoreMark() : std::nullopt;
    const StudentBuffer called = StudentBuffer::take();
    if (!Flush(true)) {
        // The visit on screen could not be written: it stays open and the new account is not
        // called up. A visit whose account turned out to be gone at the write keeps the scan in
        // the field, as above.
        before.restore();
        const bool goneTold = warnsGone();
        const bool cutByLoss =
            a.lostNoticesSaid() > lossNotices || (a.RDB && a.RDB->RBData && a.RDB->RBData->connectionLost());
        if (goneTold ? m_callingUpKept : cutByLoss)
            keepScan(entry, m_pickedKey, transaction);
        if (!goneTold)
            EnterID.clear();
        m_host->focusEntry();
        if (goneTold)
            m_host->selectEntryText();
        return;
    }
    called.restore();
    if (a.ending())
        return;
    RecordExists = found;
    m_rowKey = rowKey;
    m_restoreMark = restoreMark;
    m_last = a.Last;
    m_first = a.First;
    BreakBlock();
    if (a.ShowStatus)
        ShowStudentStatus();
    if (a.FlagShowPic)
        LPicture = a.pict;
    if (a.FlagShowNotes)
        EFNotes = a.Notes;
    ID = a.ID;
    name = a.Last + QStringLiteral(", ") + a.First;
    if (transaction == 1)
        IncMeals();
    else if (transaction == 2)
        IncMilk();
    closingSteps();
}

void TillEngine::closingSteps()
{
    if (!KeepDefault) {
        const bool ala = app().NoLunchDefault;
        meal().value = !ala;
        milk().value = false;
        this->ala().value = ala;
        if (!app().smallWindow)
            UpdateState();
    }
    CheckWarning();
    EnterID.clear();
    m_host->focusEntry();
}
