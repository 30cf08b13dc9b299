#pragma once

#include "ui/progress.h"

#include <QLabel>
#include <QProgressBar>
#include <QWidget>

// The larger "Uploading..." progress window: a "File:" line, a status line and a bar. Jobs drive
// it through ProgressHandle::sharedUploading().
class ProgressWindow : public QWidget, public ProgressHandle::Display {
    Q_OBJECT
public:
    explicit ProgressWindow(ProgressHandle* handle = nullptr);

    QLabel* StaticText1;
    QLabel* file;
    QLabel* status;
    QProgressBar* bar;

    void showState(const ProgressState& state, bool repaint) override;
    static ProgressWindow* of(ProgressHandle& handle);

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    ProgressHandle* m_handle;
};
