/*
 * Shows a report document page by page in a window of its own. The window keeps the document and
 * the current page number; the buttons change the number and ask the canvas to update, and the
 * canvas's paint event calls back into the window, which draws that page and refreshes the page
 * label.
 */
#include "ui/report_window.h"

#include "app/app.h"

#include <QPainter>

void ReportPreviewCanvas::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    if (onPaint)
        onPaint(p);
}

ReportWindow::ReportWindow(QWidget* parent) : QWidget(parent, Qt::Window)
{
    // Closing deletes the window, so it must be created with new, and a plain pointer to it is
    // invalid afterwards.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Report"));
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinMaxButtonsHint |
                   Qt::WindowCloseButtonHint);
    setMinimumSize(64, 64);
    setMaximumSize(32000, 32000);

    ReportCanvas = new ReportPreviewCanvas(this);
    ReportCanvas->setObjectName(QStringLiteral("ReportCanvas"));
    ReportCanvas->setFocusPolicy(Qt::NoFocus);
    ReportCanvas->setAttribute(Qt::WA_TranslucentBackground);
    // Capturing this is sound because the canvas is a child of the window and is destroyed with
    // it.
    ReportCanvas->onPaint = [this](QPainter& g) { ReportCanvas_Paint(g); };

    PreviousPageButton = new QPushButton(QStringLiteral("Previous Page"), this);
    PreviousPageButton->setObjectName(QStringLiteral("PreviousPageButton"));
    PreviousPageButton->setAutoDefault(false);
    NextPageButton = new QPushButton(QStringLiteral("Next Page"), this);
    NextPageButton->setObjectName(QStringLiteral("NextPageButton"));
    NextPageButton->setAutoDefault(false);
    PageLabel = new QLabel(QStringLiteral("Page 1 of 1"), this);
    PageLabel->setObjectName(QStringLiteral("PageLabel"));
    PageLabel->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    PageLabel->setTextInteractionFlags(Qt::NoTextInteraction);

    setTabOrder(PreviousPageButton, NextPageButton);
    connect(PreviousPageButton, &QPushButton::clicked, this, [this] { PreviousPageButton_Action(); });
    connect(NextPageButton, &QPushButton::clicked, this, [this] { NextPageButton_Action(); });

    resize(600, 400);
}

void ReportWindow::resizeEvent(QResizeEvent*)
{
    const int w = width();
    const int h = height();
    // The canvas keeps its distance to all four sides; the buttons and the label keep theirs to the
    // bottom and to their own side.
    ReportCanvas->setGeometry(20, 14, qMax(0, w - 40), qMax(0, h - 63));
    PreviousPageButton->setGeometry(20, h - 40, 122, 20);
    NextPageButton->setGeometry(w - 100, h - 40, 80, 20);
    PageLabel->setGeometry(199, h - 40, 223, 20);
}

void ReportWindow::setRptDoc(std::shared_ptr<ReportDocument> document)
{
    mRptDoc = std::move(document);
    // Pages count from 1; the initial 0 stands for no document set yet.
    mCurrentPage = 1;
    ReportCanvas->update();
}

void ReportWindow::ReportCanvas_Paint(QPainter& g)
{
    if (!mRptDoc)
        return;
    // The page is rendered again from its items on each paint, as no picture of it is kept.
    g.drawImage(QPointF(0, 0), mRptDoc->Page(mCurrentPage));
    // Set here, so the label follows the page just drawn and the button actions need not touch it.
    PageLabel->setText(QStringLiteral("Page ") + QString::number(mCurrentPage) + QStringLiteral(" of ") +
                       QString::number(mRptDoc->PageCount()));
}

void ReportWindow::PreviousPageButton_Action()
{
    if (mCurrentPage > 1) {
        --mCurrentPage;
        ReportCanvas->update();
    } else {
        app().ui().message(QStringLiteral("First page!"));
    }
}

void ReportWindow::NextPageButton_Action()
{
    // Without a document the count is 0, so the button only brings up the message and the page
    // number stays put.
    const qint64 count = mRptDoc ? mRptDoc->PageCount() : 0;
    if (mCurrentPage < count) {
        ++mCurrentPage;
        ReportCanvas->update();
    } else {
        app().ui().message(QStringLiteral("Last page!"));
    }
}
