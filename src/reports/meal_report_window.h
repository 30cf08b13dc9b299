#pragma once

#include "reports/meal_posting.h"
#include "ui/elastic_window.h"

#include <optional>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <array>
#include <memory>

class CalendarDate;
class SortableListbox;

// The meal report window: the pending entries of one meal kind, the hand-entered bulk rows, the
// report date and the CONTINUE button that posts them. The posting itself is MealPosting; the
// window copies its controls into it and shows what it leaves.
class MealReport : public ElasticWindow {
    Q_OBJECT
public:
    static MealReport& instance();
    static bool exists();

    // ---- Controls ----
    QLabel* IsBackup;
    QLabel* ReportKind;
    SortableListbox* cTable;
    QLabel* StaticText8;
    QLabel* COUNT;
    QLineEdit *FW, *RW, *PW, *AW, *MT, *GC, *GA;
    QCheckBox* AutoDeposit;
    std::array<QLabel*, 26> Title{};
    std::array<QLineEdit*, 26> Qty{};
    std::array<QLabel*, 26> Amt{};
    QLabel* BulkAmt;
    QPushButton* ContinueMealReport;
    QToolButton* Refresh;
    QToolButton* btnRebuildMeal;
    QToolButton* Expand;
    QToolButton* PictureButton1;
    QLabel* Label1;
    CalendarDate* CalendarDate1;
    QLineEdit *EFShortDate, *EFLongDate, *EFLongTime;

    // ---- State ----
    bool PrintSpecial = false;
    // The Refresh button's menu value (0 entry order, 1 school and name, 2 school and ID).
    int refreshMenuValue = 0;
    // The posting of this report, with its tallies.
    MealPosting& posting() { return *m_posting; }

    // ---- Handlers ----
    // The opening, run by the accessor when it creates the window.
    void OpenReport();
    void Event_Close();
    void EstablishReportType();
    void LoadMealReport();
    void LoadList();
    void CheckMultiDays();
    void GetTodaysDate();
    void SumBulk();
    void MT_LostFocus() { SumBulk(); }
    void GC_LostFocus() { SumBulk(); }
    void GA_LostFocus() { SumBulk(); }
    // The quantity field of bulk row k (0 = A) lost the focus.
    void Qty_LostFocus(int k);
    void ContinueMealReport_Action();
    void cTable_Open();
    bool cTable_SortColumn(int column);
    void cTable_DoubleClick();
    void Refresh_Open();
    void Refresh_Action();
    void PictureButton1_Action();
    void Expand_Action();
    void btnRebuildMeal_Action();
    // Fills the list from a list backup file in place of the pending entries.
    void LoadFromBackup(const QString& path);
    static QString Strip(const QString& text);
    // True once a rebuild ran in this window; a second rebuild is refused.
    bool rebuilt() const { return m_rebuilt; }

protected:
    void closeEvent(QCloseEvent* event) override;
    // A double-click on the list's empty space, where no entry is, beeps.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Deletes the listed entry of row r; one that was not deleted is told, and the pending entries
    // are read again when the entry was taken elsewhere.
    void deleteListed(int r);
    // Reads the pending entries again; the rows that are no pending entry stay.
    void reloadPendingKeepingOthers();
    MealReport();
    ~MealReport() override;
    void copyFieldsToPosting();
    void showCount();

    std::unique_ptr<MealPosting> m_posting;
    class ListRows;
    std::unique_ptr<ListRows> m_rows;
    bool m_closed = false;
    bool m_rebuilt = false;
    // The restore marks as the pending entries were listed: an entry a restore took off since is
    // told as the restore's.
    std::optional<QString> m_listMark;
};
