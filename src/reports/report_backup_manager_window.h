#pragma once

#include "reports/report_archive_window.h"

// The report backup manager: lists the list backup files of one meal kind for today or a month,
// and loads the one double-clicked into the meal report window so that it can be posted again.
class ReportBackupManager : public ReportArchive {
    Q_OBJECT
public:
    static ReportBackupManager& instance();
    static bool exists();

    void PopulateBackup(const QString& kind, const QString& monthText, int monthIndex);
    void LoadClickedBackup(const QString& name);

protected:
    void kindChosen(const QString& kind, int index) override { PopulateBackup(kind, monthRows().value(index), index); }
    void clicked(const QString& name) override { LoadClickedBackup(name); }

private:
    ReportBackupManager();
};
