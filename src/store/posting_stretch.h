#pragma once

#include "platform/db/connection.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <QVector>
#include <functional>

// What a posting's open stretch holds (VRN::OpenPostingStretch): each account and family number
// the stretch named, with the rows read for it, and what the posting changed of them since.
struct PostingStretch {
    struct Held {
        // The rows of the number, each with the columns of the look-up in their order; none when
        // nothing has the number. A change goes into the first row as a read would give it back.
        QVector<QStringList> rows;
        // The columns changed since the read, with the values to write, in the order first changed.
        db::Record changed;
        // Who changed them, for the report of a write that failed.
        QString routine;
        qint64 location = 0;
    };
    QHash<qint64, Held> students;
    QHash<qint64, Held> families;
    // What the posting does before the store asks its operator anything while the stretch is open.
    std::function<bool()> beforeAsking;
};
