#pragma once

#include <QString>
#include <QStringList>
#include <optional>

// Money of the postings, exact in cents.
namespace PostingMoney {

// The money text (App::SDollars form) of an amount in cents.
QString text(qint64 cents);

// What a posting tells of listed entries another station posted meanwhile: the count with
// oneText or manyText ("1 deposit had been posted ... " / " deposits had been posted ..."), then
// the first twenty of them by name (a whole day's list is not put in one message).
QString postedElsewhere(const QStringList& names, const QString& oneText, const QString& manyText);
// The stored amount plus a change in cents, as text; false (out untouched) when the sum would
// overflow, so a posting is refused rather than wrapping a balance round.
bool plus(const QString& stored, qint64 change, QString* out);

// An amount as a run adds it to its totals: its text, and its cents when it has no fraction of
// a cent, read once however many totals it goes into.
struct Amount {
    explicit Amount(const QString& text);
    QString text;
    std::optional<qint64> cents;
};

// A running total of a run, kept in cents instead of in its text, which holds exactly what
// adding each amount to the text with App::AddStrs would have left there once flush() has run.
// A count is a total of ones.
class Tally {
public:
    explicit Tally(QString& total) : m_total(total) {}
    Tally(const Tally&) = delete;
    Tally& operator=(const Tally&) = delete;
    ~Tally() { flush(); }

    void add(const Amount& amount);
    void addOne();
    // Writes the total into its text.
    void flush();

private:
    QString& m_total;
    qint64 m_cents = 0;
    bool m_read = false;   // the text has been taken into m_cents
    bool m_dirty = false;  // m_cents is ahead of the text
};

}  // namespace PostingMoney
