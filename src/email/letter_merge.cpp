/*
 * Fills a letter template from App's current-record buffers and shapes the two bodies of an
 * e-mail. fields() picks the values for a kind, and replaceFields() runs them one after another
 * through Merged, which remembers the pieces that came from the record. Its text() is meant for
 * StripSpecial(), its htmlText() for MakeHTML(). Nothing is kept between calls, so the record must
 * be in the buffers before the merge.
 */
#include "email/letter_merge.h"

#include "app/app.h"
#include "app/money.h"

namespace LetterMerge {

Kind kindOf(const QString& searchType)
{
    return searchType.compare(QLatin1String("Students"), Qt::CaseInsensitive) == 0 ? Kind::Students : Kind::Families;
}

QString moneyText(const QString& stored)
{
    return Money::plain(CentsValue(stored));
}

// The order here is the merge order and can change the result: a student's Note holding "<Phone>"
// gets the number, as Phone comes after Note, while "<City>" in it stays as typed. Only the
// balances and Deposit_Total pass through moneyText(); the other values go in as stored.
QVector<Field> fields(Kind kind, const App& a)
{
    if (kind == Kind::Students)
        return {{QStringLiteral("Address"), a.Address},
                {QStringLiteral("Ala_Carte"), a.Ala_Carte},
                {QStringLiteral("Balance"), moneyText(a.Balance)},
                {QStringLiteral("Breakfasts"), a.Breakfasts},
                {QStringLiteral("City"), a.City},
                {QStringLiteral("Deposit_Total"), moneyText(a.Deposit_Total)},
                {QStringLiteral("First"), a.First},
                {QStringLiteral("ID"), a.ID},
                {QStringLiteral("Last"), a.Last},
                {QStringLiteral("Lunches"), a.Lunches},
                {QStringLiteral("Milks"), a.Milks},
                {QStringLiteral("Note"), a.Notes},
                {QStringLiteral("Phone"), a.Phone},
                {QStringLiteral("Snacks"), a.Snacks},
                {QStringLiteral("State"), a.ST},
                {QStringLiteral("Status"), a.Status},
                {QStringLiteral("Teacher"), a.Teacher},
                {QStringLiteral("Track"), a.Track},
                {QStringLiteral("Zip"), a.Zip},
                {QStringLiteral("FamilyID"), a.FamID},
                {QStringLiteral("email"), a.email},
                {QStringLiteral("PIN"), a.PIN},
                {QStringLiteral("ApplicationDate"), a.ApplicationDate},
                {QStringLiteral("ApplicationMethod"), a.ApplicationMethod}};
    return {{QStringLiteral("Address"), a.FamAddress},
            {QStringLiteral("Balance"), moneyText(a.FamBalance)},
            {QStringLiteral("City"), a.FamCity},
            {QStringLiteral("First"), a.FamFirst},
            {QStringLiteral("FamilyID"), a.FamID},
            {QStringLiteral("Last"), a.FamLast},
            {QStringLiteral("Phone"), a.FamPhone},
            {QStringLiteral("Note"), a.FamNote},
            {QStringLiteral("State"), a.FamState},
            {QStringLiteral("Email"), a.FamEmail},
            {QStringLiteral("Students"), a.FamStudents},
            {QStringLiteral("Zip"), a.FamZip},
            {QStringLiteral("FamilyPIN"), a.FamPIN}};
}

// Apart from the first and last rows, each name here also stands in fields(), which is what lets
// its marker be filled. ApplicationMethod has no row, yet its marker typed by hand still merges.
QStringList popupRows(Kind kind)
{
    QStringList rows{QStringLiteral("Select Field To Add...")};
    if (kind == Kind::Students) {
        rows << QStringLiteral("Address") << QStringLiteral("Ala_Carte") << QStringLiteral("Balance")
             << QStringLiteral("Breakfasts") << QStringLiteral("City") << QStringLiteral("Deposit_Total")
             << QStringLiteral("First") << QStringLiteral("ID") << QStringLiteral("Last") << QStringLiteral("Lunches")
             << QStringLiteral("Milks") << QStringLiteral("Note") << QStringLiteral("Phone") << QStringLiteral("Snacks")
             << QStringLiteral("State") << QStringLiteral("Status") << QStringLiteral("Teacher")
             << QStringLiteral("Track") << QStringLiteral("Zip") << QStringLiteral("FamilyID")
             << QStringLiteral("email") << QStringLiteral("ApplicationDate") << QStringLiteral("PIN");
    } else {
        rows << QStringLiteral("Address") << QStringLiteral("Balance") << QStringLiteral("City")
             << QStringLiteral("First") << QStringLiteral("FamilyID") << QStringLiteral("Last")
             << QStringLiteral("Phone") << QStringLiteral("Note") << QStringLiteral("State")
             << QStringLiteral("Email") << QStringLiteral("Students") << QStringLiteral("Zip")
             << QStringLiteral("FamilyPIN");
    }
    rows << QStringLiteral("Ririr Link");
    return rows;
}

Merged::Merged(const QString& text)
{
    if (!text.isEmpty())
        m_pieces.push_back({text, false});
}

// Rebuilds the list by cutting pieces at the marker. With First as "Ann", "Hi <First>, <first>!"
// becomes "Hi ", "Ann", ", ", "Ann", "!", both names flagged as values. Pieces are searched one at
// a time, so a marker split across two isn't found. An empty value just removes the marker.
void Merged::replace(const QString& name, const QString& value)
{
    const QString marker = QLatin1Char('<') + name + QLatin1Char('>');
    QVector<Piece> out;
    for (const Piece& p : std::as_const(m_pieces)) {
        qsizetype from = 0;
        qsizetype at = p.text.indexOf(marker, 0, Qt::CaseInsensitive);
        if (at < 0) {
            out.push_back(p);
            continue;
        }
        while (at >= 0) {
            // Text around a marker keeps the flag of the piece it was cut from, so the rest of a
            // record's value is still escaped.
            if (at > from)
                out.push_back({p.text.mid(from, at - from), p.value});
            if (!value.isEmpty())
                out.push_back({value, true});
            // The search goes on in the old piece, past the marker, so a value holding its own
            // marker can't loop.
            from = at + marker.size();
            at = p.text.indexOf(marker, from, Qt::CaseInsensitive);
        }
        if (from < p.text.size())
            out.push_back({p.text.mid(from), p.value});
    }
    m_pieces = out;
}

QString Merged::text() const
{
    QString t;
    for (const Piece& p : m_pieces)
        t += p.text;
    return t;
}

QString Merged::htmlText() const
{
    QString t;
    // Escaping leaves line ends alone, so those inside a value still become breaks in MakeHTML(),
    // which has to run after this.
    for (const Piece& p : m_pieces)
        t += p.value ? p.text.toHtmlEscaped() : p.text;
    return t;
}

Merged replaceFields(const QString& letter, Kind kind, const App& a)
{
    Merged m(letter);
    for (const Field& f : fields(kind, a))
        m.replace(f.name, f.value);
    return m;
}

namespace {

// Every pair of the character (scanning from the left, no overlap) becomes a paragraph break,
// every one left a line break.
QString lineEnds(QString text, QChar end)
{
    // Pairs go first; replacing single ones first would leave no pairs to find. Three in a row
    // give a paragraph break and then a line break.
    text.replace(QString(2, end), QStringLiteral("</p><p>"));
    text.replace(end, QStringLiteral("<br>"));
    return text;
}

}  // namespace

QString MakeHTML(const QString& text)
{
    QString html = QStringLiteral("<!DOCTYPE html><html><body style=font-family:arial;font-size:14px;width:610px;><p>") +
                   text + QStringLiteral("</p>");
    // Each paragraph break closes one paragraph and opens the next, so the head's opening tag and
    // the final closing one stay matched: "A", two carriage returns and "B" give
    // "<p>A</p><p>B</p>". The first pass adds no line feeds, so the second finds only the text's
    // own.
    html = lineEnds(html, QChar(13));
    html = lineEnds(html, QChar(10));
    return html + QStringLiteral("</html>");
}

QString StripSpecial(const QString& text)
{
    QString t = text;
    for (const char* tag : {"<i>", "</i>", "<b>", "</b>", "<br>"})
        t.remove(QLatin1String(tag), Qt::CaseInsensitive);
    return t;
}

QString AddParlolink(const App& a)
{
    return QStringLiteral("<a href=\"") + a.RirirPageAddress() + QStringLiteral("\">View Account</a>");
}

// Blanks inside the text go too, so this suits one address per call, not a list.
QString filterEmail(const QString& address)
{
    QString t = address;
    t.remove(QChar(10));
    t.remove(QChar(13));
    t.remove(QChar(32));
    return t;
}

}  // namespace LetterMerge
