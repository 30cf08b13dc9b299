#pragma once

#include "list_reports/list_rows.h"

#include <QCheckBox>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVector>
#include <QWidget>
#include <functional>

class HelpButton;

// "Student Export Filter" / "Family Export Filter": the user ticks which fields of the listed
// accounts go into the field-selection export file. A modeless window beside the list wizard.
class ExportFilter : public QWidget {
    Q_OBJECT
public:
    using RowsSource = std::function<ListRows::Rows()>;

    // The one window, created for the list kind ("Families" or anything else for students) when
    // none is open; rows gives the list wizard's rows when Export is pressed.
    static ExportFilter& instance(const QString& searchType = QString(), RowsSource rows = {});
    static bool exists();

    QLabel* Label1;
    QVector<QCheckBox*> CBExport;  // 24 boxes, by index
    QProgressBar* ProgressBar1;
    QPushButton* BevelButton1;  // "Export"
    QPushButton* BevelButton2;  // "Check All"
    QPushButton* BevelButton3;  // "Uncheck All"
    HelpButton* PictureButton1;

    void BevelButton1_Action();
    void BevelButton2_Action();
    void BevelButton3_Action();
    // True for a family export (the first word of the title).
    bool families() const;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    ExportFilter(const QString& searchType, RowsSource rows);
    ~ExportFilter() override;
    RowsSource m_rows;
};
