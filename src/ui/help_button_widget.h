#pragma once

#include <QToolButton>

// The square help button of a window: it shows the question-mark picture and opens the manual's
// page for the title the window bears at that moment.
class HelpButton : public QToolButton {
    Q_OBJECT
public:
    explicit HelpButton(QWidget* parent = nullptr);
    void Action();
};
