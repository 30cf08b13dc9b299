/*
 * Turns the list wizard's rows into recipient rows for letters and mail. The mail builders run the
 * e-mail cell through addressesOf and make one row per result, so a record without an address
 * disappears and one with two appears twice; letterPeopleRows skips that step and keeps each
 * record once.
 */
#include "email/email_recipients.h"

#include "list_reports/list_rows.h"

namespace EmailRecipients {

namespace {

const QString Pair = QStringLiteral("*|*");

QString cell(const QStringList& row, int column)
{
    // A row too short for a column reads as empty there, so it yields no address instead of an
    // index error.
    return column < row.size() ? row.at(column) : QString();
}

}  // namespace

QStringList addressesOf(const QString& emailText)
{
    QStringList out;
    // The comma is tested before anything else, so "a@x, b@y," gives a@x, b@y and an empty third
    // piece, which the mail builders list as a row.
    if (emailText.contains(QLatin1Char(','))) {
        for (QString piece : emailText.split(QLatin1Char(',')))
            out << piece.remove(QLatin1Char(' '));
        return out;
    }
    if (!emailText.contains(QLatin1Char('@')))
        return out;
    const qsizetype split = emailText.indexOf(Pair);
    if (split < 0)
        return {emailText};
    out << emailText.left(split);
    QString second = emailText.mid(split + Pair.size());
    // Only two parts are used: a third is cut off here, and a second without "@" is dropped by the
    // test below.
    const qsizetype further = second.indexOf(Pair);
    if (further >= 0)
        second.truncate(further);
    if (second.contains(QLatin1Char('@')))
        out << second;
    return out;
}

QVector<QStringList> letterEmailRows(const QVector<QStringList>& listRows)
{
    QVector<QStringList> out;
    for (const QStringList& r : listRows) {
        const QString name = cell(r, 2) + QLatin1Char(' ') + cell(r, 1);
        for (const QString& address : addressesOf(cell(r, 15)))
            out.push_back({cell(r, 0), name, address, cell(r, ListRows::StoredKey)});
    }
    return out;
}

QVector<QStringList> letterPeopleRows(const QVector<QStringList>& listRows)
{
    QVector<QStringList> out;
    for (const QStringList& r : listRows)
        out.push_back({cell(r, 0), cell(r, 2) + QLatin1Char(' ') + cell(r, 1), QString(), cell(r, ListRows::StoredKey)});
    return out;
}

QVector<QStringList> bulkRows(const QVector<QStringList>& listRows)
{
    QVector<QStringList> out;
    for (const QStringList& r : listRows)
        for (const QString& address : addressesOf(cell(r, 15)))
            out.push_back({cell(r, 1), cell(r, 2), cell(r, 3), address, cell(r, 0), cell(r, 16)});
    return out;
}

QStringList splitAddresses(const QString& field)
{
    QStringList out;
    for (const QString& piece : field.split(QLatin1Char(','))) {
        const QString a = piece.trimmed();
        if (!a.isEmpty())
            out << a;
    }
    return out;
}

}  // namespace EmailRecipients
