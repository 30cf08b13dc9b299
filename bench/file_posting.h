#pragma once
// The posting of a lunch report as the meal report window runs it, with the window's file
// writers: the report file, and the list backup file unless the posting reloads a backup (which
// writes none).
#include "reports/meal_posting.h"
#include "reports/meal_report_files.h"
#include "store/row_table.h"

class FilePosting : public MealPosting {
public:
    explicit FilePosting(RowTable& list, bool writesBackup = true) : m_writesBackup(writesBackup)
    {
        reportType = QStringLiteral("Lunch");
        Trans = QStringLiteral("L");
        cTable = &list;
    }
    bool BackupMeal() override
    {
        return m_writesBackup ? cTable && MealReportFiles::BackupMeal(*cTable) : MealPosting::BackupMeal();
    }
    QString SaveMeal(qint64 count) override { return MealReportFiles::SaveMeal(*this, count); }

private:
    bool m_writesBackup;
};
