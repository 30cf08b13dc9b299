#pragma once

#include <QRect>
#include <QString>
#include <QVector>

// The settings window as data: every control with its kind, tab, place, caption, the setting it
// shows and how that setting is shown. The window builds itself from this table, fills its
// controls from it when it opens and reads them back through it when it closes.
namespace PrefsLayout {

enum class Kind {
    TextField,
    TextArea,
    Label,
    CheckBox,
    RadioButton,
    GroupBox,
    Separator,
    BevelButton,
    ListBox,
    PushButton,
    PictureButton,
    ProgressBar,
};

// How a control shows its setting.
enum class Format {
    None,    // shows no setting
    Text,    // the text as stored, stored as it stands
    Flag,    // checked when the stored number is above 0; stored "1" or "0"
    Rate,    // a meal price: rewritten "##0.00" when the field is left
    Price,   // an a la carte price: rewritten "##.00" when the field is left
    Secret,  // a masked field; stored protected
    Choice,  // one radio button of a group: selected when the setting holds its value
};

enum Style : unsigned {
    Hidden = 1u << 0,
    Bold = 1u << 1,
    Centred = 1u << 2,
    LeftAligned = 1u << 3,
    RightAligned = 1u << 4,
    Navy = 1u << 5,
    Violet = 1u << 6,
    Wraps = 1u << 7,
    TakesFocus = 1u << 8,
};

struct Control {
    QString name;       // the control's name; array elements share it
    int index = -1;     // the element's index in its array (MR, AlaName, AlaPrice), -1 otherwise
    Kind kind = Kind::Label;
    int page = 0;       // 0: the window itself, 1 to 6: "General" to "Email Info"
    QRect place;        // Left, Top, Width x Height in the window's content area
    QString caption;    // caption or text
    int setting = 0;    // the settings number it shows, 0 for none
    Format format = Format::None;
    unsigned style = 0;
    int fontSize = 0;   // points; 0 = the kind's default
    int tabOrder = -1;  // keyboard order within its tab; -1 = no place of its own
    QString cue;        // cue text of an empty field
    int maxLength = 0;  // 0 = no limit
    QString choice;     // the value a radio button stands for

    QString key() const { return index < 0 ? name : name + QLatin1Char('(') + QString::number(index) + QLatin1Char(')'); }
};

// The tab captions, pages 1 to 6.
const QStringList& pages();
// Every control, in the order of creation.
const QVector<Control>& controls();
// The control of a name (and index), or nullptr.
const Control* find(const QString& name, int index = -1);

}  // namespace PrefsLayout
