#pragma once

#include "list_reports/list_rows.h"

#include <QPoint>
#include <QString>
#include <QStringList>

// The listed accounts printed on sheets of labels, thirty to a page in three columns of ten:
// mailing labels, account information labels (with the class or the PIN) and barcode sheets.
namespace ListLabels {

// The label kinds, as the Labels menu and the Barcodes button name them.
inline const QString Barcodes = QStringLiteral("Barcodes");
inline const QString AccountInfo = QStringLiteral("Account Info Labels");
inline const QString AccountInfoPIN = QStringLiteral("Account Info Labels with PIN");
inline const QString Mailing = QStringLiteral("Mailing Labels");

// The Labels button's menu, in order.
QStringList LabelMenuItems();

// The origin of the label with that count (0 for the first of a run) on its page, measured from
// the paper's edges with no print offsets: columns from x 54, 254, 452, rows from y 66, 72 apart.
QPoint LabelOrigin(int count);

// Prints the rows as labels of the kind (letter case ignored; another text prints nothing).
// reportName is the report-name field, the first line of every mailing label. False when a
// dialog was cancelled or the kind is unknown.
bool BarcodeLabels(const QString& kind, const ListRows::Rows& rows, const QString& reportName);

}  // namespace ListLabels
