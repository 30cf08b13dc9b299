/*
 * Counts a till's entry list by account track in two passes. The first asks the store for the
 * track of each row's account and hands it to the caller; the second sorts the rows by amount text
 * into meals, milks and everything else, then adds up the totals. Counts are held as texts, so
 * each increment or sum converts to a number and back.
 */
#include "till/track_counts.h"

#include "app/app.h"
#include "store/vrn.h"

#include <cmath>

namespace TrackCounting {

QStringList names()
{
    QStringList out;
    for (int k = 1; k <= 6; ++k)
        out << app().Tracks.value(k);
    return out;
}

namespace {

void addOne(QString& field)
{
    // An untouched field is empty and reads as 0, so the first entry turns it into "1".
    field = QString::number(static_cast<qint64>(std::trunc(NumericValue(field))) + 1);
}

}  // namespace

TrackCounts count(const TillEntryList& list, const std::function<void(int, const QString&)>& setTrack,
                  const std::function<void(int, int)>& progress)
{
    TrackCounts out;
    out.names = names();
    const int n = list.rowCount();
    QStringList tracks;
    for (int i = 0; i < n; ++i) {
        const QString track = app().RDB ? app().RDB->Gettrack(list.cell(i, 0)) : QStringLiteral("0");
        // Stopping here returns the names alone: nothing has been counted yet, so the totals are
        // still empty too.
        if (app().ending())
            return out;
        tracks << track;
        if (setTrack)
            setTrack(i, track);
        if (progress)
            progress(n, i);
    }
    for (int i = 0; i < n; ++i) {
        if (progress)
            progress(n, i);
        const QString amount = list.cell(i, 2);
        const double k = std::trunc(NumericValue(tracks.value(i)));
        // Only tracks 1 to 6 have a row; an account on any other track is counted nowhere.
        if (k < 1 || k > 6)
            continue;
        // Track "3" goes to index 2; the "0" used when there is no database was skipped above.
        const int idx = static_cast<int>(k) - 1;
        if (amount.compare(QLatin1String("Meal"), Qt::CaseInsensitive) == 0)
            addOne(out.meals[idx]);
        else if (amount.compare(QLatin1String("Milk"), Qt::CaseInsensitive) == 0)
            addOne(out.milks[idx]);
        else
            addOne(out.ala[idx]);
    }
    qint64 meals = 0, milks = 0, ala = 0;
    for (int k = 0; k < 6; ++k) {
        ala += static_cast<qint64>(std::trunc(NumericValue(out.ala[k])));
        milks += static_cast<qint64>(std::trunc(NumericValue(out.milks[k])));
        meals += static_cast<qint64>(std::trunc(NumericValue(out.meals[k])));
    }
    out.ala[6] = QString::number(ala);
    out.milks[6] = QString::number(milks);
    out.meals[6] = QString::number(meals);
    return out;
}

}  // namespace TrackCounting
