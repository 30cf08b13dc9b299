#pragma once

#include <QString>
#include <QStringList>
#include <QVector>

class App;

// Letter templates filled with one student's or one family's record: the field vocabularies, the
// merge of "<Field>" markers, and the two bodies of a letter e-mail.
namespace LetterMerge {

enum class Kind { Students, Families };

// "Students" (letter case ignored) is the student vocabulary; any other text the family one.
Kind kindOf(const QString& searchType);

struct Field {
    QString name;
    QString value;
};

// The fields of a kind in merge order, with the values of App's current-record buffers (money
// fields as "0.00").
QVector<Field> fields(Kind kind, const App& a);
// The rows of the field pop-up: "Select Field To Add...", the fields offered for the kind, then
// "Ririr Link".
QStringList popupRows(Kind kind);
// A money text as the letters show it: the number it starts with, two decimals, "0.00" for none.
QString moneyText(const QString& stored);

// A letter during and after the merge: pieces of template text and pieces that came from a
// record's value. The HTML body escapes only the values, so that the style tags and the link the
// template holds keep working while a name like "Smith & <Sons>" shows as typed.
class Merged {
public:
    explicit Merged(const QString& text = QString());
    // Replaces every "<name>" (letter case ignored) by the value, as plain text. A marker that a
    // value brought in is replaced too when its field comes later in the order.
    void replace(const QString& name, const QString& value);
    QString text() const;
    // The text with the merged values made safe for HTML.
    QString htmlText() const;

private:
    struct Piece {
        QString text;
        bool value = false;
    };
    QVector<Piece> m_pieces;
};

// Merges the record in App's buffers of the kind into the letter, field after field.
Merged replaceFields(const QString& letter, Kind kind, const App& a);

// The HTML body of a letter text: the fixed head, paragraphs for blank lines, line breaks.
QString MakeHTML(const QString& text);
// The plain-text part: the style tags and "<br>" removed, any letter case.
QString StripSpecial(const QString& text);
// The "View Account" anchor of the parents' web service, its address on one line.
QString AddParlolink(const App& a);

// An address with every line feed, carriage return and blank taken out.
QString filterEmail(const QString& address);

}  // namespace LetterMerge
