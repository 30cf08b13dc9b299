/*
 * Decides which of the ten typed figures of an account count as corrections and turns each into a
 * record ready for the store. One ordered table gives each field its column, history code and kind
 * of check, and the position in that table ties the loaded text, the typed text and the refused
 * field together. collect walks the table once and returns either the full list of changes or, at
 * the first text that fails its check, an empty list with a message.
 */
#include "account_fix/account_corrections.h"

#include "app/app.h"
#include "app/date_check.h"
#include "app/money.h"

namespace AccountCorrections {

const QVector<Field>& fields()
{
    // Built once, at the first call, and kept until the program ends, so callers may hold the
    // reference. The window's lists of fields and buffer texts follow this same order, so a row
    // moved here must move there too. Ala Carte is checked as money but lacks the final true, so
    // it is shown as stored.
    static const QVector<Field> all{
        {QStringLiteral("EditLunch"), QStringLiteral("Lunches"), QStringLiteral("Lunches"), QStringLiteral("CL"), Kind::Count},
        {QStringLiteral("EditBreakfast"), QStringLiteral("Breakfasts"), QStringLiteral("Breakfasts"), QStringLiteral("CB"),
         Kind::Count},
        {QStringLiteral("EditSnack"), QStringLiteral("Snacks"), QStringLiteral("Snacks"), QStringLiteral("CS"), Kind::Count},
        {QStringLiteral("EditMilk"), QStringLiteral("Milks"), QStringLiteral("Milks"), QStringLiteral("CM"), Kind::Count},
        {QStringLiteral("EditAlaCarte"), QStringLiteral("Ala Carte"), QStringLiteral("Ala_Carte"), QStringLiteral("CA"),
         Kind::Money},
        {QStringLiteral("EditDeposit"), QStringLiteral("Last Deposit"), QStringLiteral("Last_Deposit"), QStringLiteral("CD"),
         Kind::Money, true},
        {QStringLiteral("EditLastDeposit"), QStringLiteral("Last Deposit Date"), QStringLiteral("Last_Deposit_Date"),
         QStringLiteral("CLD"), Kind::Date},
        {QStringLiteral("EditLastTransDate"), QStringLiteral("Last Transaction Date"),
         QStringLiteral("Last_Transaction_Date"), QStringLiteral("CLT"), Kind::Date},
        {QStringLiteral("EditBalance"), QStringLiteral("Balance"), QStringLiteral("Balance"), QStringLiteral("CBA"),
         Kind::Money, true},
        {QStringLiteral("EditDepositTotal"), QStringLiteral("Deposit Total"), QStringLiteral("Deposit_Total"),
         QStringLiteral("CDT"), Kind::Money, true},
    };
    return all;
}

QString moneyForm(const QString& text)
{
    return Money::plain(CentsValue(text));
}

bool sameFigure(const Field& field, const QString& a, const QString& b)
{
    switch (field.kind) {
    case Kind::Count: return NumericValue(a) == NumericValue(b);
    case Kind::Money: return CentsValue(a) == CentsValue(b);
    case Kind::Date: break;
    }
    // Dates reach this exact comparison, so one day written in two ways counts as different.
    return a == b;
}

Result collect(const QStringList& loaded, const QStringList& typed)
{
    Result out;
    const QVector<Field>& all = fields();
    for (int i = 0; i < all.size(); ++i) {
        const Field& f = all[i];
        const QString text = typed.value(i);
        // An unchanged field is skipped before its check, so an odd text already stored does not
        // block the correction of another field.
        if (text.compare(loaded.value(i), Qt::CaseInsensitive) == 0)
            continue;
        QVariant value;
        switch (f.kind) {
        case Kind::Count: {
            const Money::Count n = Money::readCount(text);
            if (!n.ok) {
                out.refused = i;
                out.message = f.caption + QStringLiteral(": \"") + text + QStringLiteral("\" ") + n.problem +
                              QStringLiteral(". A count is a whole number from 0 to ") +
                              QString::number(Money::MaxCount) + QStringLiteral(".");
            }
            value = n.value;
            break;
        }
        case Kind::Money: {
            const Money::Amount amount = Money::read(text);
            if (!amount.ok) {
                out.refused = i;
                out.message = f.caption + QStringLiteral(": ") + Money::refusal(text, amount);
            }
            value = Money::plain(amount.cents);
            break;
        }
        case Kind::Date: {
            const DateCheck::Day day = DateCheck::read(text);
            if (!day.ok) {
                out.refused = i;
                out.message = DateCheck::refusal(f.caption, text, day);
            }
            value = day.text;
            break;
        }
        }
        if (out.refused >= 0) {
            // All or nothing: corrections gathered from earlier fields are dropped. With Lunches
            // changed correctly and Milks refused, refused is 3 and the list is empty.
            out.corrections.clear();
            return out;
        }
        // What was loaded is the window's to add.
        out.corrections.push_back({f.column, f.code, value, text, {}});
    }
    return out;
}

}  // namespace AccountCorrections
