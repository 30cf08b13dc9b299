#pragma once

#include "list_reports/list_rows.h"

#include <QString>
#include <QStringList>
#include <optional>

// The rules by which the list wizard's rows are narrowed and moved, on the 18 cells of one row.
namespace ListRows {

// The Remove menu's rows, in order (separators are empty texts); the track rows take the names
// of tracks 1 to 6.
QStringList removeMenu(const QStringList& trackNames);

// What a row of the Remove menu drops.
struct Removal {
    enum Kind { None, ByStatus, ByBalance, WithEmail, WithoutEmail, ByTrack } kind = None;
    QString code;        // status code, or track number as text
    double threshold = 0;
};
Removal removalAt(int position);

// A balance threshold text (">=20" ... ">=-20"); none for any other text.
std::optional<double> threshold(const QString& text);

// A balance cell read as a number; a text without a leading number reads as 0.
double balanceOf(const QStringList& row);
bool hasEmail(const QStringList& row);
// The kind of a row: "Students" for a student row, "Families" for a family row ("F" in Type).
QString kindOf(const QStringList& row);
// A found row as it enters the list: every cell but Marked.
QStringList moved(const QStringList& found);

}  // namespace ListRows
