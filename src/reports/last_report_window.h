#pragma once

#include "reports/report_archive_window.h"

// The last report manager: lists the saved last meal and deposit report files of one kind for
// today or a month, and prints the one double-clicked again.
class LastReport : public ReportArchive {
    Q_OBJECT
public:
    static LastReport& instance();
    static bool exists();

    // 0 no kind chosen yet, 1 a meal kind, 2 deposit.
    int Type = 0;

    void PopulateMeal(const QString& kind, const QString& monthText, int monthIndex);
    void PrintClickedReport(const QString& name);

protected:
    void kindChosen(const QString& kind, int index) override;
    void clicked(const QString& name) override { PrintClickedReport(name); }

private:
    LastReport();
};
