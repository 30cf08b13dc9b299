#pragma once

#include <QLabel>

// A word-wrapped label that shows its whole text: where the text does not fit at the label's own
// font size, it is drawn at the largest smaller size that fits (down to a floor), so a long
// warning is never cut off at its foot. The font the window sets stays the label's font.
class FittingLabel : public QLabel {
    Q_OBJECT
public:
    using QLabel::QLabel;

    // The smallest size it shrinks to; below it the text is drawn at this size.
    static constexpr double MinimumPointSize = 6.0;

    // The font the text is drawn in within a box of the given size: the base font, or a smaller
    // one of the same family where the base one does not fit.
    static QFont fittedFont(const QFont& base, const QString& text, const QSize& box, int flags);

    // The font the text is drawn in now.
    QFont drawnFont() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int textFlags() const;
};
