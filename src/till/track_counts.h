#pragma once

#include "till/till_entry_list.h"

#include <QString>
#include <QStringList>
#include <functional>

// The per-track counts of the till's entry list: meals, milks and a la carte entries of the
// accounts on tracks 1 to 6 (index 0 to 5) and their totals (index 6). A track that received no
// entry keeps an empty text; the totals always hold a number.
struct TrackCounts {
    QStringList names = QStringList(6);
    QStringList meals = QStringList(7);
    QStringList milks = QStringList(7);
    QStringList ala = QStringList(7);
};

namespace TrackCounting {

// The six track names of the settings.
QStringList names();

// Looks up each row's account track (column 0 is the ID) and hands it to setTrack (the list's
// hidden track column), then counts the rows by their amount (column 2). progress, when given,
// follows both passes (maximum, value).
TrackCounts count(const TillEntryList& list, const std::function<void(int row, const QString& track)>& setTrack,
                  const std::function<void(int maximum, int value)>& progress = {});

}  // namespace TrackCounting
