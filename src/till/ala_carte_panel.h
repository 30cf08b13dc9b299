#pragma once

#include "ui/elastic_container_control_widget.h"

#include <QFrame>
#include <QMap>
#include <QPushButton>
#include <functional>

// The a la carte button panels of the till: one button per item, captioned with the item's name.
// A press enters the item's letter (in lower case) as the till's entry.
class AlaCartePanel : public ElasticContainerControl {
    Q_OBJECT
public:
    // The till's entry: the letter is put into the entry field and processed.
    std::function<void(const QString& letter)> enterLetter;

    QFrame* Rectangle1 = nullptr;
    // The button of a capital letter ("ItemC"), nullptr for none.
    QPushButton* item(QChar letter) const { return m_items.value(letter, nullptr); }
    int itemCount() const { return static_cast<int>(m_items.size()); }
    // Sets every button's caption from App.AlaItem.
    void setCaptions();
    // A button press: the last character of the button's name, in lower case, becomes the entry.
    void PostAlaCarte(const QString& name);

    // One button: its letter and its place inside the panel.
    struct Place {
        char letter;
        int left, top;
    };

protected:
    AlaCartePanel(QWidget* parent, int buttonWidth, int buttonHeight, int textSize, bool italic,
                  const QVector<Place>& places);

private:
    QMap<QChar, QPushButton*> m_items;
};

// 8 items, "A" to "H".
class AlaCarte : public AlaCartePanel {
    Q_OBJECT
public:
    explicit AlaCarte(QWidget* parent = nullptr);
};

// 15 items, "A" to "O".
class AlaCarte2 : public AlaCartePanel {
    Q_OBJECT
public:
    explicit AlaCarte2(QWidget* parent = nullptr);
};

// 24 items, "A" to "X".
class AlaCarte1 : public AlaCartePanel {
    Q_OBJECT
public:
    explicit AlaCarte1(QWidget* parent = nullptr);
};
