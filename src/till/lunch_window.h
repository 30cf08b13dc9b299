#pragma once

#include "till/listbox_rows_gui.h"
#include "till/till_engine.h"
#include "ui/elastic_window.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTextEdit>
#include <QTreeWidget>
#include <functional>
#include <memory>

class AlaCarte;
class AlaCarte1;
class AlaCarte2;
class CalendarDate;
class ElasticCanvas;
class HelpButton;
class QElapsedTimer;

// The lunchroom's point of sale for one meal kind (lunch, breakfast or snack): the face of the
// till's engine. Every entry (typed or scanned and ended with Return, Tab or Enter, a double
// click in the account list, an a la carte button, Meal + and Milk +) reaches the engine through
// ProcessIDField; after every action the window shows the engine's state and the keyboard focus
// goes back to the entry field.
class Lunch : public ElasticWindow, public TillHost {
    Q_OBJECT
public:
    // The one window, opened for a meal kind when none is open: the kind is the window's own
    // from its construction, before any of its opening runs. An open till keeps its kind.
    static Lunch& open(const TillKind& kind);
    // The open till; none is ever made here, since only its opener knows the meal kind: nullptr
    // when none is open.
    static Lunch* current();
    // The open till, for callers that know one is open (exists()); with none the program stops.
    static Lunch& instance();
    static bool exists();

    const TillKind& kind() const { return m_kind; }

    TillEngine& engine() { return m_engine; }

    // ---- Controls (creation order) ----
    ElasticCanvas* MealPic;
    QPushButton* BevelButton1;
    CalendarDate* CalendarDate1;
    QPushButton* BevelButton2;
    QFrame* Rectangle1;
    QPushButton* MealBtn;
    QPushButton* AlaBtn;
    QPushButton* Milkbtn;
    SortableListbox* AlaList;
    QLabel* StaticText1;
    QLabel* AlaTotal;
    QLabel* StaticText4;
    QLabel* TotalEntries;
    QLabel* Status;
    QLabel* StaticText6;
    QLabel* efBal;
    QGroupBox* TransactionData;
    QLabel* StaticText2;
    QLabel* ID;
    QLabel* StaticText3;
    QLabel* name;
    QLabel* StaticText7;
    QLabel* Meals;
    QLabel* StaticText11;
    QLabel* Milk;
    ElasticCanvas* LPicture;
    QLabel* StaticText9;
    QLabel* Ala;
    QLabel* StaticText13;
    QLabel* Dep;
    QLabel* Warning;
    QTextEdit* EFNotes;
    QCheckBox* KeepDefault;
    HelpButton* PictureButton1;
    QLabel* Entry;
    QLineEdit* EnterID;
    QPushButton* Save;
    QPushButton* AddMeal;
    QPushButton* AddMilk;
    QTabBar* SegmentedControl1;
    QPushButton* MakeChange;
    QPushButton* Clear;
    QPushButton* ShowBalance;
    SortableListbox* BufferList;
    QComboBox* ShowClass;
    QLineEdit* FindName;
    SortableListbox* StudentList;
    AlaCarte* AlaCarte8;
    AlaCarte2* AlaCarte15;
    AlaCarte1* AlaCarte24;
    QFrame* Rectangle3;
    QPushButton* MealBtn2;
    QPushButton* Milkbtn2;
    QPushButton* AlaBtn2;
    QPushButton* Save1;
    QPushButton* AddMeal1;
    QPushButton* Clear1;
    QPushButton* ShowBalance1;
    QPushButton* MakeChange1;
    QPushButton* AddMilk1;
    QPushButton* BtnShowTrackData;

    // ---- Handlers ----
    void MealBtn_Action() { modeAction(1, false); }
    void Milkbtn_Action() { modeAction(2, false); }
    void AlaBtn_Action() { modeAction(3, false); }
    void MealBtn2_Action() { modeAction(1, true); }
    void Milkbtn2_Action() { modeAction(2, true); }
    void AlaBtn2_Action() { modeAction(3, true); }
    void KeepDefault_Action();
    // Return, Tab or Enter ends the entry; always false (the key is left to the field).
    bool EnterID_KeyDown(int key);
    void Save_Action();
    void Clear_Action();
    void ShowBalance_Action();
    void MakeChange_Action();
    void AddMeal_Action();
    void AddMilk_Action();
    void BevelButton1_Action();
    void BevelButton2_Action();
    void BtnShowTrackData_Action();
    void SegmentedControl1_Action(int index);
    bool BufferList_SortColumn(int column);
    void BufferList_DoubleClick();
    void AlaList_DoubleClick();
    bool FindName_KeyDown(const QString& key);
    void ShowClass_Change();
    void StudentList_DoubleClick();

    // While one exists, the plain messages of the program (the lunch-hour warning, a failed
    // store, "This account is closed." and the like) show in the till's warning label with a beep
    // in place of a modal box, which would take the digits and the Return of the next scan. Each
    // handler of the till holds one; the notices of the previous action are cleared first
    // (unless not `fresh`: a step of the till's own that follows another keeps its notices).
    class NoticeScope {
    public:
        explicit NoticeScope(Lunch& till, bool fresh = true);
        ~NoticeScope();
        NoticeScope(const NoticeScope&) = delete;
        NoticeScope& operator=(const NoticeScope&) = delete;

    private:
        std::function<void(const QString&)> m_before;
    };
    // A message shown in the warning label, above the engine's own warnings.
    void notice(const QString& text);
    const QStringList& notices() const { return m_notices; }

    // The engine's entry: the text in the entry field is processed.
    void ProcessIDField();
    // Shows the engine's state in the controls.
    void showState();

    // ---- TillHost ----
    void focusEntry() override;
    void selectEntryText() override;
    QDate calendarDate() override;
    void showMakeChange(const QString& name, const QString& charges) override;
    void focusTendered() override;
    void callUpKeptOnceConnected() override;

    // The lunch warning and the breakfast warning of the opening.
    static const QString LunchWarning;
    static const QString BreakfastWarning;
    // The delete question's explanation and the item message of an entry list row.
    QString entryItems(int row) const;

protected:
    void Open() override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    explicit Lunch(const TillKind& kind);
    ~Lunch() override;
    void CreateControls();
    void compactArrangement();
    void modeAction(int mode, bool compact);
    void pullModes();
    void showWarning();
    void refillByClass();
    void showTrackData();
    // The opening's reads: the settings and counts, the name list, the class list and items.
    void readSettings();
    void readNames();
    void showClassesAndItems();
    // When a lost server cut a filling that began at `since`: the till fills itself again once
    // connected (at once when a later statement connected already).
    void fillOnceConnected(const QElapsedTimer& since);
    void fillAgain();
    // Calls up the scans that wait for the server, once it is back, with the entry field, the
    // keyboard focus and a mode chosen since left as they were for what the cashier does next.
    void callUpKept();

    const TillKind m_kind;
    TillEngine m_engine;
    std::unique_ptr<ListboxRows> m_bufferRows;
    std::unique_ptr<ListboxRows> m_studentRows;
    QString m_search;
    QStringList m_notices;
    // The entry field's text when it refused a letter or digit for want of room: a scan longer
    // than the field, which names no account (see TillEngine::EntryCut). Forgotten at any change.
    QString m_cutEntry;
    bool m_closed = false;
    // The scans that wait for the server are to be called up at the next reconnection.
    bool m_keptAsked = false;
};
