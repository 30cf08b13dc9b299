#pragma once

#include "platform/graphics.h"

#include <QPageLayout>
#include <QString>
#include <QStringList>
#include <deque>
#include <memory>
#include <optional>
#include <utility>

namespace platform {

// Page setup and print jobs, behind a seam: the program uses the system's page setup and printer
// dialogs, tests print into PDF files and read them back.
class Printer {
public:
    virtual ~Printer() = default;

    // The page setup dialog over a layout; true when the user confirmed it, the layout then holds
    // the choice.
    virtual bool pageSetup(QPageLayout& layout) = 0;
    // The printer dialog. With a layout the job starts from it, without one from the printer's own
    // defaults. The graphics of the first page of a new job, or nothing when the user cancelled. A
    // job that could not start comes back inactive.
    virtual std::unique_ptr<Graphics> openPrinter(const std::optional<QPageLayout>& layout) = 0;
    // The name of the next job: where it is printed to a file, the file is named after it, so each
    // report keeps its own file. It holds for the next job only.
    void setJobName(const QString& name) { m_jobName = name; }
    // The name set for the next job, handed over once (empty afterwards).
    QString takeJobName() { return std::exchange(m_jobName, QString()); }

private:
    QString m_jobName;
};

// A printer that has nowhere to print: every dialog is cancelled. Used until the program (or a
// test) sets a real one.
class NoPrinter : public Printer {
public:
    bool pageSetup(QPageLayout&) override { return false; }
    std::unique_ptr<Graphics> openPrinter(const std::optional<QPageLayout>&) override { return nullptr; }
};

// A printer that writes every job to a PDF file of a folder ("job1.pdf", "job2.pdf", ...), in
// points. Dialogs are answered from queues (an empty queue confirms), so tests can cancel them.
class PdfPrinter : public Printer {
public:
    explicit PdfPrinter(const QString& folder);

    std::deque<bool> pageSetupAnswers;  // false = the user cancels the page setup dialog
    std::deque<bool> printerAnswers;    // false = the user cancels the printer dialog
    std::optional<QPageLayout> pageSetupChoice;  // what the user picks in the page setup dialog
    QStringList files;                  // the PDF file of every job begun, in order
    QStringList jobNames;               // the job name of every job begun, in order
    std::optional<QPageLayout> lastLayout;  // the layout the last printer dialog was handed
    int pageSetupDialogs = 0;
    int printerDialogs = 0;

    bool pageSetup(QPageLayout& layout) override;
    std::unique_ptr<Graphics> openPrinter(const std::optional<QPageLayout>& layout) override;

    // The layout a job takes when it is handed none: US Letter, portrait, no margins.
    static QPageLayout defaultLayout();

private:
    QString m_folder;
};

// Our own text form of a page layout, kept in App.PageSetupPrefs:
// "size=<width>x<height>;orientation=portrait|landscape;margins=<left>,<top>,<right>,<bottom>",
// every length in points, the size that of the portrait sheet.
QString pageLayoutText(const QPageLayout& layout);
// The layout of such a text; nothing for an empty or malformed text.
std::optional<QPageLayout> pageLayoutFromText(const QString& text);

}  // namespace platform
