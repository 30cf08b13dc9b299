#include "till/make_change.h"

#include "app/app.h"
#include "app/money.h"
#include "till/till_engine.h"

namespace MakeChange {

const QString NotEnough =
    QStringLiteral("Not enough money was submitted to pay for the meal!! All money will be deposited!!");

const QString NoCash = QStringLiteral(
    "The cash tendered is .00: nothing was deposited. Type the cash received, or press Clear/Exit.");

Result press(const QString& charges, const QString& tendered, bool giveChange)
{
    Result r;
    // The cash typed becomes a deposit: it is an amount of money, or nothing is taken from it.
    const Money::Amount cash = Money::read(tendered, Money::Sign::NotNegative);
    if (!cash.ok) {
        r.refusal = Money::refusal(tendered, cash);
        return r;
    }
    const QString c = charges;
    const qint64 cc = CentsValue(c);
    const qint64 tc = cash.cents;
    // No cash is no deposit: refused, never told as money deposited.
    if (tc == 0) {
        r.refusal = NoCash;
        return r;
    }
    const QString t = App::SDollars(Money::plain(tc));
    if (tc < cc) {
        r.enough = false;
        r.dep = t;
        r.warning = QStringLiteral("All money was deposited.\rPress CLEAR to start over.");
        return r;
    }
    r.enough = true;
    QString third;
    if (giveChange) {
        r.dep = c;
        third = QStringLiteral("CHANGE: ") + App::SDollars(TillEngine::CentsText(tc - cc));
    } else {
        r.dep = t;
        third = QStringLiteral("NO CHANGE GIVEN ! ! !");
    }
    r.warning = QStringLiteral("Money Tendered: ") + t + QStringLiteral("\rTransaction Amount: ") + c +
                QStringLiteral("\r") + third;
    return r;
}

}  // namespace MakeChange
