#pragma once

#include "till/till_entry_list.h"
#include "till/till_kind.h"

#include <QDate>
#include <QDateTime>
#include <QImage>
#include <QString>
#include <QStringList>
#include <QVector>
#include <optional>

// What the till's engine asks of the window that shows it. The lunchroom window implements it;
// the engine works without one (tests, or before the window is built).
class TillHost {
public:
    virtual ~TillHost() = default;
    // The entry field takes the keyboard focus.
    virtual void focusEntry() {}
    // The entry field's text is selected (the focus stays where it is), so the next scan or key
    // replaces it.
    virtual void selectEntryText() {}
    // The date of the till's calendar (CalendarDate1): the date of the entries it writes.
    virtual QDate calendarDate();
    // Fills the make-change window's name and charges and shows it.
    virtual void showMakeChange(const QString& name, const QString& charges) {}
    // The make-change window's cash field takes the focus.
    virtual void focusTendered() {}
    // Scans wait for the server (TillEngine::keptScans): the host has them called up once a step
    // has connected again.
    virtual void callUpKeptOnceConnected() {}
};

// The point-of-sale engine of the lunchroom window: the open account, the entry interpreter, the
// checks, the counting of meals, milks and a la carte items, the writing of a visit as pending
// entries and the till's two backup files. It holds what the window shows (labels, lists, mode
// buttons) as plain values; the window sets EnterID, calls an operation, and shows the state.
// Messages, questions and beeps go through app().ui(); the database through app().RDB.
class TillEngine {
public:
    TillEngine();
    ~TillEngine();
    TillEngine(const TillEngine&) = delete;
    TillEngine& operator=(const TillEngine&) = delete;

    // The window that shows the engine (not owned); nullptr for none.
    void setHost(TillHost* host);
    // The list that shows the pending entries (not owned); nullptr for the engine's own list.
    void setBufferList(TillEntryList* list);
    TillEntryList& BufferList() { return *m_list; }

    // One toggle button of the mode rows, with the typeface the full-size row shows.
    struct ModeButton {
        bool value = false;
        bool bold = false;
        int textSize = 12;
    };

    // ---- Properties of the open account ----
    qint64 transaction = 0;       // 1 meal, 2 milk, 3 a la carte
    qint64 IDValue = 0;           // the ID label as a whole number; 0 with no account open
    qint64 RecordExists = 0;      // today's call-up count of the open account, -1 after a miss
    bool BlockLunch = false, BlockBreak = false, BlockAla = false, BlockMilk = false;
    QString Trans;                // "L", "B" or "S"
    // The meal name of the kind the till was opened for ("Lunch", "Breakfast" or "Snack"): its
    // prices, blocks and the account's day counter go by it. App.Which as it was when the till
    // opened names its backup files. A later command changes neither.
    QString Transaction, Which;
    qint64 TransNumber = 0;       // running number of the entries written since the opening
    QString AlaCarteSTR;          // the item list of the a la carte entry being written
    QString f;                    // path of the running backup file; empty before it is made

    // ---- What the window shows ----
    QString EnterID;              // the entry field
    // The entry field holds at most this many letters and digits. EntryCut: the field refused a
    // letter or digit of the entry being ended for want of room, so EnterID is only the start of
    // it; such an entry calls nothing up.
    static constexpr int EntryRoom = 12;
    bool EntryCut = false;
    QString ID, name, Meals, Milk, Ala, AlaTotal, Dep, Status, Entry;
    QString Warning;              // lines joined by carriage returns
    QString efBal;                // the balance line
    bool efBalRed = false;        // red text (below one cent) or black
    QString EFNotes;
    QImage LPicture;
    QVector<QStringList> AlaList; // letter, name, price; newest first
    QString TotalEntries;         // the number of rows of BufferList
    QStringList ShowClass;        // the class filter's rows
    bool KeepDefault = false;
    ModeButton MealBtn, Milkbtn, AlaBtn;     // full-size row
    ModeButton MealBtn2, Milkbtn2, AlaBtn2;  // compact row

    // ---- Opening and closing of the window ----
    // The engine's share of the window's opening, for the kind its opener gave: counters at 0, the
    // default mode on both rows, the display empty, the entry list loaded, the class filter filled
    // and the running backup file made.
    void Open(const TillKind& kind);
    // The default mode on both rows (Meal; Ala Carte with App.NoLunchDefault), then UpdateState.
    void setOpeningModes();
    // Reloads the entry list from the pending rows of the window's kind.
    void LoadBufferList();
    // The engine's share of the window's closing: the open visit is written, then the closing
    // backup file (or "Unable to save backup for meal entries." without the externals folder).
    // False when the visit could not be written (it stays on screen).
    bool Close();

    // ---- Entries (the interpreter) ----
    // Return, Tab or Enter in the entry field (and a double-click in the account list, after it
    // put the ID in the entry field). The account on screen entered again while it has meals is
    // taken only with the Control key; without it the entry is refused with a beep and its text
    // selected, so the next scan replaces it. An entry longer than the field (EntryCut) is refused
    // with the unknown-ID warning and beeps, and the field is emptied for the next scan. True when
    // the entry was taken.
    bool EnterKey();
    void ProcessIDField();
    // A pick from the account finder: the account its row showed, found by the lasting key the
    // row carries and called up under its number now (a renumber is said in the warning). One
    // gone since the list was filled is not called up, and neither is an account given its number.
    void ProcessPicked(qint64 key, const QString& listed);
    // The lasting key of the account on screen; 0 when none.
    qint64 rowKey() const { return m_rowKey; }

    // A scan or pick that a lost server kept from calling its child up is not used up: it waits,
    // with the mode it came in, until the server is back. The next Return (an empty one, or one
    // that ends an account ID, before that ID) or pick calls the waiting ones up in the order
    // they came, and so does the host once another step connected again, and the closing. One
    // that names the account on screen, or one waiting already, is dropped: no child is sold
    // twice for one scan. Words and item letters are for the visit on screen and leave them
    // waiting. The warning names them while they wait.
    QStringList keptScans() const;
    // Calls the waiting scans up. The entry field and a mode chosen since are left as they were
    // for what follows. True when the account on screen is one that a waiting scan called up.
    bool CallUpKept();
    // Clear: the waiting scans are dropped.
    void DropKept();
    // The warning line that names the waiting scans.
    static QString keptText(const QStringList& entries);
    void doLunch(const QString& entry);
    static bool isStr(const QString& text);
    static QString FilterNumber(const QString& text);
    void ClearEnter();
    void UpdateState();
    // A mode button pressed (1 Meal, 2 Milk, 3 Ala Carte) on the full-size or the compact row:
    // it goes down, the other two of its row go up, and the mode follows.
    void ModeButtonPressed(int mode, bool compactRow);
    void SaveLunch() {}

    // ---- Writing the visit ----
    // Writes the open visit as pending entries and clears the display. False when an entry could
    // not be stored: what was written is off the screen, the rest stays with a warning.
    // accountChecked: the caller has just checked the visit's account (visitAccountGone), so the
    // scan's path reads it once.
    bool Flush(bool accountChecked = false);
    // One meal, milk or a la carte entry. False when the row could not be stored.
    bool Stuff(const QString& amount, const QString& code);
    // Fills and shows the make-change window; only a beep with no account open.
    bool ShowChange();

    // ---- Checks and balance ----
    void BreakBlock();
    bool CheckBlockLunch();
    bool CheckBlockBreak();
    bool CheckBlockAla();
    bool CheckBlockMilk();
    void ShowStudentStatus();
    void dupLoop();
    double CheckBalance();
    void ShowBal(double amount);
    void CheckWarning();

    // ---- Counting ----
    void IncMeals();
    void IncMilk();
    void AddItem();
    // Removes one item of the open visit and recomputes the total. False for no such row.
    bool RemoveAlaItem(int row);
    static QString Dollars(const QString& text);
    // An amount in cents as a money text ("-1.50", "0.05", "1000000.00").
    static QString CentsText(qint64 cents);
    void ClearLunch();
    void PopulateTeacher();

    // ---- The entry list ----
    // Deletes the listed pending entry (by its row id) from the data file and the list, then
    // shows the open account's balance again. False when nothing was removed from the data file
    // (the row is left in the list).
    bool DeleteEntry(int row);

    // ---- Backup files ----
    // The name of both backup files for the kind at the moment given.
    static QString backupFileName(const QString& kind, const QString& which, const QDateTime& at);
    static QString backupHeader();
    void CreateStuffBackup();
    // Appends one entry; false when the file could not be written (the failure is kept for
    // reportBackupFailure).
    bool SaveStuffBackupItem(const QString& kind, const QString& amount, const QString& accountID,
                             const QString& name, qint64 code, const QString& dateTime, qint64 transNumber,
                             const QString& alaCarte, const QString& identity = QString());
    void BackupMeal();

    // Message texts the till shows.
    static const QString NoSuchID;
    static const QString AccountClosed;
    static const QString UsedTwice;
    static const QString NotSaved;
    static const QString AccountGone;

private:
    // Connects again before an entry when the server ended the till's session since its last one.
    void reconnectIfEnded();
    // The mode the mode buttons give an entry (1 meal, 2 milk, 3 a la carte).
    qint64 buttonsMode();
    // The entry (with the key of a pick) cut by the lost server waits; the warning names it.
    void keepScan(const QString& entry, qint64 key, qint64 mode);
    // The warning names the waiting scans (and no longer names those called up).
    void showKept();
    // Whether an entry (a pick's key, else its number) names the account on screen.
    bool namesAccountOnScreen(const QString& entry, qint64 key) const;
    ModeButton& meal();
    ModeButton& milk();
    ModeButton& ala();
    void setMode(int mode);
    void closingSteps();
    bool accountOpen() const;
    // True when the account of the visit on screen is no longer found by its row and names
    // (deleted, or renumbered where the ID is the row, so that the row may now hold another
    // account); a renumbered account found by its row takes its new ID.
    // False with no visit to write; nothing when the row could not be read.
    std::optional<bool> visitAccountGone();
    void appendWarning(const QString& line);
    // True (said in the warning, with a beep) when the price of the open account's category, in
    // the price column starting at firstSetting, failed its check: as stored, or as in use.
    bool priceRefused(int firstSetting, const QString& price);
    qint64 projectionCents(bool* family);
    void refreshTotalEntries();
    void recomputeAlaTotal();
    void reportBackupFailure();
    QString entryDateTime() const;

    // The row id of the open account and its names as called up: the visit finds the account by
    // them when it is written.
    qint64 m_rowKey = 0;
    // While a pick calls up its account: the key its row carries.
    qint64 m_pickedKey = 0;
    struct KeptScan {
        QString entry;
        qint64 key = 0;  // the lasting key of a pick; 0 for a scan
        qint64 mode = 1;
    };
    QVector<KeptScan> m_kept;
    // While the waiting scans are called up.
    bool m_callingUpKept = false;
    QString m_last, m_first;
    // An entry of the visit met a row that no longer holds the visit's account: nothing was
    // written.
    bool m_visitGone = false;
    // The restore marks taken as the account was called up. When the office restored the accounts
    // from a backup since, and the backup holds other names under the account's key or none, the
    // visit is not written and the warning says so (m_restoredAway, else empty).
    std::optional<QString> m_restoreMark;
    QString m_restoredAway;
    // The warning of a visit whose account is not there as called up, and whether it is shown.
    QString goneWarning() const;
    bool warnsGone() const;
    TillHost m_nullHost;
    TillHost* m_host = &m_nullHost;
    VectorTillEntryList m_ownList;
    TillEntryList* m_list = &m_ownList;
    bool m_familyShown = false;
    // A failure appending to the running backup file, reported once the visit is written.
    bool m_backupFailed = false;
    qint64 m_backupError = 0;
    bool m_backupNoFile = false;
};
