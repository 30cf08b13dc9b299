#pragma once

#include "platform/graphics.h"

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QVector>

// The printed history: the listed rows, 53 counted lines a page under a seven-line head.
namespace HistoryPrint {

struct Options {
    bool printAll = true;       // "Print All Histories"; otherwise the last rows of the list
    QString quantity;           // how many of the last rows ("Print Only"), as typed
    bool withItems = true;      // "Show Ala Carte Items On Report"
    QString accountID;          // the ID and caption above the list
    QString caption;
    QString schoolName;
    QDateTime printedAt;        // one moment for every page
    qint64 dx = 0, dy = 0;      // the print offsets
};

// The first row printed of a list of rowCount rows.
qint64 FirstRow(qint64 rowCount, const Options& options);
// Draws the rows (cells as the list holds them) on the job, from its first page on.
void Dump(platform::Graphics& g, const QVector<QStringList>& rows, const Options& options);

}  // namespace HistoryPrint
