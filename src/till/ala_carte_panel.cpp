/*
 * Builds button grids whose presses enter a letter at the till. The base class creates the buttons
 * from a list of places, and the derived panels supply only sizes and positions. A button's object
 * name carries its letter: PostAlaCarte takes it from there and hands it to the enterLetter
 * callback.
 */
#include "till/ala_carte_panel.h"

#include "app/app.h"

#include <QFont>

AlaCartePanel::AlaCartePanel(QWidget* parent, int buttonWidth, int buttonHeight, int textSize, bool italic,
                             const QVector<Place>& places)
    : ElasticContainerControl(parent)
{
    // Neither panel nor buttons take the focus, so a press leaves the keyboard focus where it was.
    setFocusPolicy(Qt::NoFocus);
    resize(497, 168);
    Rectangle1 = new QFrame(this);
    Rectangle1->setObjectName(QStringLiteral("Rectangle1"));
    Rectangle1->setGeometry(0, 0, 497, 168);
    Rectangle1->setFrameShape(QFrame::Box);
    Rectangle1->setLineWidth(1);
    Rectangle1->setStyleSheet(QStringLiteral("QFrame#Rectangle1 { background-color: #004080; border: 1px solid black; }"));
    for (const Place& p : places) {
        const QChar letter = QLatin1Char(p.letter);
        auto* b = new QPushButton(QStringLiteral("Untitled"), Rectangle1);
        b->setObjectName(QStringLiteral("Item") + letter);
        b->setGeometry(p.left, p.top, buttonWidth, buttonHeight);
        b->setFocusPolicy(Qt::NoFocus);
        QFont f = b->font();
        f.setPointSize(textSize);
        f.setBold(true);
        f.setItalic(italic);
        b->setFont(f);
        connect(b, &QPushButton::clicked, this, [this, b] { PostAlaCarte(b->objectName()); });
        m_items.insert(letter, b);
    }
}

void AlaCartePanel::setCaptions()
{
    // The letter gives the index into AlaItem: 'A' reads entry 0 and 'C' entry 2.
    for (auto it = m_items.cbegin(); it != m_items.cend(); ++it)
        it.value()->setText(app().AlaItem.value(it.key().unicode() - 'A'));
}

void AlaCartePanel::PostAlaCarte(const QString& name)
{
    // Presses do nothing until enterLetter is set. "ItemC" yields "c".
    if (name.isEmpty() || !enterLetter)
        return;
    enterLetter(name.right(1).toLower());
}

namespace {

// Letters laid out down the columns of a grid.
QVector<AlaCartePanel::Place> byColumns(const QVector<int>& lefts, const QVector<int>& tops, char last)
{
    // Fills each column from top to bottom before moving right: with three tops, A to C share the
    // first column and D starts the second. It stops after the last letter, even if places remain.
    QVector<AlaCartePanel::Place> out;
    char letter = 'A';
    for (int left : lefts) {
        for (int top : tops) {
            if (letter > last)
                return out;
            out.push_back({letter++, left, top});
        }
    }
    return out;
}

}  // namespace

AlaCarte::AlaCarte(QWidget* parent)
    : AlaCartePanel(parent, 110, 70, 14, true,
                    {{'A', 7, 8}, {'B', 130, 8}, {'C', 253, 8}, {'D', 376, 8}, {'F', 130, 89}, {'G', 253, 89},
                     {'H', 375, 89}, {'E', 8, 90}})
{
}

AlaCarte2::AlaCarte2(QWidget* parent)
    : AlaCartePanel(parent, 93, 50, 12, false, byColumns({7, 105, 203, 301, 398}, {7, 59, 111}, 'O'))
{
}

namespace {

QVector<AlaCartePanel::Place> panel24()
{
    auto places = byColumns({7, 89, 171, 253, 336, 416}, {7, 46, 85, 124}, 'X');
    for (auto& p : places) {
        // Q opens the fifth column and sits one unit left of the other buttons there, at 335
        // instead of 336.
        if (p.letter == 'Q')
            p.left = 335;
    }
    return places;
}

}  // namespace

AlaCarte1::AlaCarte1(QWidget* parent) : AlaCartePanel(parent, 75, 37, 11, false, panel24()) {}
