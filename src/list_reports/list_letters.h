#pragma once

#include "list_reports/list_rows.h"

#include <QString>
#include <QStringList>

namespace platform {
class Graphics;
}

// The school's stored message printed as short letters, one for every listed account, two or
// three to a page, each headed by the account's number, name, class, date and balance.
namespace ListLetters {

// The anchor of each slot of a page (y from the paper's top edge), for two or three letters a page.
QVector<int> SlotAnchors(int perPage);

// Reloads the message, asks for the page setup and the printer, and prints one letter per row.
// perPage is 2 or 3. False when a dialog was cancelled (nothing printed, no message).
bool PrintMessages(const ListRows::Rows& rows, int perPage);

// The message broken into the lines that fit the width in the graphics' current font: its own
// line ends kept, words moved to the next line when they do not fit, a word longer than the
// width standing alone.
QStringList WrapLines(platform::Graphics* g, const QString& text, double width);

}  // namespace ListLetters
