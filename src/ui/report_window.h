#pragma once

#include "ui/report_layout.h"

#include <QLabel>
#include <QPushButton>
#include <QWidget>
#include <functional>
#include <memory>

// The canvas of the report preview: it hands its painting to the window.
class ReportPreviewCanvas : public QWidget {
    Q_OBJECT
public:
    explicit ReportPreviewCanvas(QWidget* parent) : QWidget(parent) {}
    std::function<void(QPainter&)> onPaint;

protected:
    void paintEvent(QPaintEvent*) override;
};

// Shows a laid-out report one page at a time, with buttons to page back and forth. Every preview
// opens a window of its own; closing it discards it and its document.
class ReportWindow : public QWidget {
    Q_OBJECT
public:
    explicit ReportWindow(QWidget* parent = nullptr);

    std::shared_ptr<ReportDocument> RptDoc() const { return mRptDoc; }
    // Shows the document from its first page.
    void setRptDoc(std::shared_ptr<ReportDocument> document);

    void ReportCanvas_Paint(QPainter& g);
    void PreviousPageButton_Action();
    void NextPageButton_Action();

    ReportPreviewCanvas* ReportCanvas;
    QPushButton* PreviousPageButton;
    QPushButton* NextPageButton;
    QLabel* PageLabel;

    std::shared_ptr<ReportDocument> mRptDoc;
    qint64 mCurrentPage = 0;

protected:
    void resizeEvent(QResizeEvent* event) override;
};
