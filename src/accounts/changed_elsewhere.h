#pragma once

#include <QHash>
#include <QString>
#include <QStringList>
#include <QVector>

// The question a form or a correction window asks when another writer (another station, a posting,
// another window) changed its record since the window loaded it.
namespace ChangedElsewhere {

enum class Choice {
    KeepTheirs,  // save the user's changes, but not over the fields the other station changed
    Reload,      // save nothing; show the record as it is stored now
    Overwrite,   // save every change of the user
    Cancel,      // Cancel, Escape or the close box: nothing saved, the form keeps what the user entered
};

// "account" or "family"; the fields as the form captions them (see captions()). restored: the
// office restored the record's table from a backup since the window loaded it, and the question
// says so.
Choice ask(const QString& record, const QStringList& fields, bool restored = false);

// The captions of stored columns, in their order, as the user knows them from the window; a
// column the map does not name keeps its name, and a caption is named once.
QStringList captions(const QStringList& columns, const QHash<QString, QString>& captionOf);

// A figure of a correction window that another station changed: its caption, the text the window
// showed and the stored text now, in the window's form.
struct Figure {
    QString caption;
    QString shown;
    QString stored;
};

// The correction windows' question: the figures with both texts, and Overwrite (what the user
// typed goes over them), Reload or Cancel.
Choice askFigures(const QString& record, const QVector<Figure>& figures, bool restored = false);

}  // namespace ChangedElsewhere
