#pragma once

#include "list_reports/list_rows.h"

#include <QCheckBox>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVector>
#include <QWidget>
#include <optional>

class HelpButton;

// "Student Export Filter" / "Family Export Filter": the user ticks which fields of the listed
// accounts go into the field-selection export file. A modeless window beside the list wizard.
class ExportFilter : public QWidget {
    Q_OBJECT
public:
    // The one window, created for the list kind ("Families" or anything else for students) and
    // the list's rows when none is open. The window stays with the list it was handed: a later
    // change of the list wizard's list does not reach it. An open window that is handed a list
    // takes it up whole: the kind, its title and boxes, and the rows.
    static ExportFilter& instance(const QString& searchType = QString(),
                                  std::optional<ListRows::Rows> rows = std::nullopt);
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
    ExportFilter(const QString& searchType, ListRows::Rows rows);
    ~ExportFilter() override;
    // Sets the window up for a list of the kind: title, boxes shown and their captions.
    void takeKind(const QString& searchType);
    ListRows::Rows m_rows;
};
