#pragma once

#include <QWidget>

class QLabel;
class QPushButton;
class ReportDataListBox;
class ReportWindow;

// "Application Roster": the monthly roster of free and reduced-price students, its print preview
// and its printing behind the general information sheet.
class ApplicationRoster : public QWidget {
    Q_OBJECT
public:
    static ApplicationRoster& instance();
    static bool exists();
    ~ApplicationRoster() override;

    // The roster's title and the month ("yyyy-mm-00") and track ("0" whole school) it was built
    // for, which the information sheet prints.
    void setRoster(const QString& title, const QString& month, const QString& track);
    QString rosterMonth() const { return m_month; }
    QString rosterTrack() const { return m_track; }

    // How many rows have a Status beginning with the letter (letter case ignored).
    qint64 Enrolled(const QString& letter) const;

    // Handlers. The preview returns the window it opened (null when the run produced nothing).
    ReportWindow* PrintPreviewButton_Action();
    void PrintButton_Action();

    QLabel* ReportName = nullptr;
    ReportDataListBox* PrintableListBox = nullptr;
    QPushButton* PrintPreviewButton = nullptr;
    QPushButton* PrintButton = nullptr;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    ApplicationRoster();
    void CreateControls();

    QString m_month;
    QString m_track;
};
