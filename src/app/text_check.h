#pragma once

#include <QString>
#include <QVector>
#include <algorithm>

// The one check of a text typed or pasted into a form before it is stored: no text of the program
// holds a NUL character (code 0). The data file would keep it whole, the server would cut the text
// at it and keep only what comes before, so a form refuses it by the field's caption, as the import
// and the table restore refuse such a cell, and writes nothing.
namespace TextCheck {

struct Field {
    QString caption;  // as the window captions the field
    QString text;
};

// "The <caption> "<text before the NUL>..." holds a NUL character (code 0), which no text may
// hold. Nothing was saved." for the first field whose text holds one; empty when none does.
inline QString nulRefusal(const QVector<Field>& fields)
{
    for (const Field& f : fields) {
        const qsizetype at = f.text.indexOf(QChar(0));
        if (at < 0)
            continue;
        return QStringLiteral("The ") + f.caption + QStringLiteral(" \"") + f.text.left(std::min<qsizetype>(at, 40)) +
               QStringLiteral("...\" holds a NUL character (code 0), which no text may hold. Nothing was saved.");
    }
    return {};
}

}  // namespace TextCheck
