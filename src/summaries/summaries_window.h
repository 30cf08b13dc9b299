#pragma once

#include "summaries/summary_display.h"
#include "summaries/summary_print.h"
#include "ui/elastic_window.h"

#include <QVector>

class QComboBox;
class QLabel;
class QPushButton;
class HelpButton;
class SortableListbox;

// The summaries window: the posted summary records of one type, month or school year and track,
// with the column totals, the enrolment counts, the export and the adjustments.
class SummariesWnd : public ElasticWindow {
    Q_OBJECT
public:
    static SummariesWnd& instance();
    static bool exists();
    ~SummariesWnd() override;

    // The title of the printed summary, set by every listing of a known type.
    QString ReportName;

    void DisplaySummary();
    void UpdateEnrollment(int track);

    // Handlers.
    void Search_Action() { DisplaySummary(); }
    void Type_Change();
    void Track_Change();
    void SumList_DoubleClick();
    void BevelButton1_Action();
    void BevelButton2_Action();
    void PrintSummary_Action();
    void MoneySummary_Action();

    // What the last listing showed, as stored (before the Control-key view): the printouts and
    // the adjustment hand-over read these, never the selectors as they stand now.
    const SummaryDisplay::Selection& listed() const { return m_listed; }
    // The stored record of a row of the list as it stands now (sorted or not), read from the row
    // itself; empty for a row the list does not hold.
    QStringList listedRecord(int row) const;

    QLabel* StaticText1 = nullptr;
    SortableListbox* SumList = nullptr;
    QPushButton* Search = nullptr;
    QComboBox* Type = nullptr;
    QComboBox* Month = nullptr;
    QComboBox* Year = nullptr;
    QPushButton* PrintSummary = nullptr;
    QPushButton* MoneySummary = nullptr;
    QLabel* Result[19] = {};  // Result2 .. Result18 at their column numbers
    QComboBox* Track = nullptr;
    HelpButton* PictureButton1 = nullptr;
    QPushButton* BevelButton1 = nullptr;
    QPushButton* BevelButton2 = nullptr;
    QLabel* EnrolledFree = nullptr;
    QLabel* EnrolledReduced = nullptr;
    QLabel* EnrolledR2 = nullptr;
    QLabel* EnrolledP1 = nullptr;
    QLabel* EnrolledP2 = nullptr;
    QLabel* EnrolledP3 = nullptr;
    QLabel* EnrolledAdult = nullptr;
    QLabel* Label1 = nullptr;

protected:
    void Open() override;
    void closeEvent(QCloseEvent* event) override;

private:
    SummariesWnd();
    void CreateControls();
    void showRows(bool controlView);
    // What the printouts take: the rows and labels as shown, the selection they were listed with.
    SummaryPrint::Listing printListing() const;

    SummaryDisplay::Selection m_listed;
    QVector<QStringList> m_rows;
};
