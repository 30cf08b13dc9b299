#pragma once

#include <QtGlobal>

namespace ElasticWindowModule {
// What a resize pass hides while it changes the controls.
enum ElasticWindowResizeMode : qint64 {
    PerControl = 1,  // the owner stays shown
    HideWhole = 2,   // the owner is hidden before the pass and shown after it
};
}  // namespace ElasticWindowModule

// The record of one control of an elastic window or panel, taken when it opens: kind, rectangle
// (for a line its end points), text size and visibility. Every resize pass works from it.
class ElasticWindowControl {
public:
    // Kind codes.
    enum Kind : qint64 {
        BevelButton = 0,
        CheckBox = 1,
        ComboBox = 2,
        DataControl = 3,
        TextField = 4,
        GroupBox = 5,
        ListBox = 6,
        PopupMenu = 7,
        PushButton = 8,
        RadioButton = 9,
        Label = 10,
        TabPanel = 11,
        Canvas = 12,
        Line = 13,
        TextArea = 14,
        SegmentedControl = 15,
        Other = 999,
    };

    qint64 ControlType() const { return mControlType; }
    void setControlType(qint64 v) { mControlType = v; }
    qint64 Height() const { return mHeight; }
    void setHeight(qint64 v) { mHeight = v; }
    qint64 Left() const { return mLeft; }
    void setLeft(qint64 v) { mLeft = v; }
    bool NotARec() const { return mNotARec; }
    void setNotARec(bool v) { mNotARec = v; }
    qint64 TextSize() const { return mTextSize; }
    // The system's text size (0) is kept as 13 points.
    void setTextSize(qint64 v) { mTextSize = v == 0 ? 13 : v; }
    qint64 Top() const { return mTop; }
    void setTop(qint64 v) { mTop = v; }
    bool Visible() const { return mVisible; }
    void setVisible(bool v) { mVisible = v; }
    qint64 Width() const { return mWidth; }
    void setWidth(qint64 v) { mWidth = v; }

    // Kinds whose text size a pass scales.
    static bool hasTextSize(qint64 kind) { return (kind >= 0 && kind <= 11) || kind == TextArea; }

    // A placeholder for an entry of the control list that has no rectangle.
    static ElasticWindowControl placeholder()
    {
        ElasticWindowControl r;
        r.setLeft(0);
        r.setTop(0);
        r.setHeight(0);
        r.setWidth(0);
        r.setNotARec(true);
        r.setTextSize(0);
        return r;
    }

private:
    qint64 mControlType = 0;
    qint64 mHeight = 0;
    qint64 mLeft = 0;
    bool mNotARec = false;
    qint64 mTextSize = 0;
    qint64 mTop = 0;
    bool mVisible = false;
    qint64 mWidth = 0;
};

// The arithmetic of a resize pass: whole percentages, signed 64-bit, truncated toward zero.
namespace ElasticMath {

// The percentage of the current size to the recorded one; the current size itself when the
// recorded size is 0.
inline qint64 factor(qint64 current, qint64 initial)
{
    return initial != 0 ? current * 100 / initial : current;
}
// A recorded value at a percentage.
inline qint64 scaled(qint64 factor, qint64 value)
{
    return factor * value / 100;
}
// The text percentage: the smaller of the two while text scales, else 100.
inline qint64 textFactor(qint64 horizontal, qint64 vertical, bool resizeFonts)
{
    return resizeFonts ? qMin(horizontal, vertical) : 100;
}
// The height that keeps the window's proportions at a width.
inline qint64 lockedHeight(qint64 width, double aspectRatio)
{
    return static_cast<qint64>(static_cast<double>(width) / aspectRatio);
}

}  // namespace ElasticMath
