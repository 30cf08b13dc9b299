#pragma once

#include <QCheckBox>
#include <QLabel>
#include <QToolButton>
#include <QWidget>

class SortableListbox;
class HelpButton;

// What the last report manager and the report backup manager share: four kind buttons, each with
// the month menu ("Today", then January to December), a one-column list of file names, the
// "Remove Old Reports" box that only narrows or widens the window, an explanation and a help
// button. A double-click hands the chosen name on; with Shift it only takes the row off the list.
class ReportArchive : public QWidget {
    Q_OBJECT
public:
    struct Layout {
        QString title;
        int width, height;
        QPoint breakfast, lunch, deposit, snack, list, removeOld, text, help;
        QString explanation;
    };

    // ---- Controls ----
    QToolButton *Breakfast, *Lunch, *Deposit, *Snack;
    SortableListbox* ReportsList;
    QCheckBox* RemoveOld;
    QLabel* StaticText1;
    HelpButton* PictureButton1;

    // The folder the last listing read, ending in the path separator.
    QString ReportPath;

    // The month menu's rows.
    static QStringList monthRows();

    // Picking row index (0 "Today", 1..12 the months) of a kind button's menu.
    void Breakfast_Action(int index) { kindChosen(QStringLiteral("Breakfast"), index); }
    void Lunch_Action(int index) { kindChosen(QStringLiteral("Lunch"), index); }
    void Deposit_Action(int index) { kindChosen(QStringLiteral("Deposit"), index); }
    void Snack_Action(int index) { kindChosen(QStringLiteral("Snack"), index); }
    void ReportsList_DoubleClick();
    void RemoveOld_Action();

protected:
    explicit ReportArchive(const Layout& layout);
    // The kind button's work once a month row is picked.
    virtual void kindChosen(const QString& kind, int index) = 0;
    // A double-click without Shift on the named row (empty when no row is selected).
    virtual void clicked(const QString& name) = 0;
    // Fills the list with the files of a kind for today or a month; backup: the report backup
    // folder, otherwise the kind's own folder.
    void populate(const QString& kind, const QString& monthText, int monthIndex, bool backup);

private:
    QToolButton* kindButton(const QString& caption, QPoint at);
};
