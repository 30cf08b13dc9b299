#pragma once

#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QVector>
#include <QWidget>

// "Meal Track Data": the till's entries of the open service counted by the accounts' tracks,
// once, when the window opens.
class TrackData : public QWidget {
    Q_OBJECT
public:
    static TrackData& instance();
    static bool exists();

    QVector<QLineEdit*> Tracks;  // 0 to 5
    QVector<QLineEdit*> Meals;   // 0 to 6 (6: totals)
    QVector<QLineEdit*> Milks;
    QVector<QLineEdit*> Ala;
    QProgressBar* PB;

    void StuffTracks();
    // Writes each row's track into the till's entry list and counts the rows.
    bool UpdateTracks();

private:
    TrackData();
    ~TrackData() override;
    void Open();
};
