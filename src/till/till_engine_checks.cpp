// The till's checks of the open account: block flags, status name, repeat use, projected balance
// and the low-balance warning.
#include "till/till_engine.h"

#include "app/app.h"
#include "app/money.h"
#include "store/vrn.h"
#include "till/student_buffer.h"

#include <algorithm>
#include <cmath>

void TillEngine::BreakBlock()
{
    const QStringList fields = app().Blocked.split(QLatin1Char('*'));
    auto blocked = [&fields](int n) { return fields.value(n - 1) == QLatin1String("1"); };
    BlockLunch = blocked(1);
    BlockBreak = blocked(2);
    BlockAla = blocked(3);
    BlockMilk = blocked(4);
}

namespace {

bool refuse(bool flag, const QString& message, QString& warning)
{
    if (!flag)
        return true;
    warning = message;
    app().ui().beep();
    app().ui().beep();
    return false;
}

}  // namespace

bool TillEngine::CheckBlockLunch()
{
    return refuse(BlockLunch, QStringLiteral("This account is blocked for Lunch!!!"), Warning);
}

bool TillEngine::CheckBlockBreak()
{
    return refuse(BlockBreak, QStringLiteral("This account is blocked for Breakfast!!!"), Warning);
}

bool TillEngine::CheckBlockAla()
{
    return refuse(BlockAla, QStringLiteral("This account is blocked for Ala Carte!!!"), Warning);
}

bool TillEngine::CheckBlockMilk()
{
    return refuse(BlockMilk, QStringLiteral("This account is blocked for Milk!!!"), Warning);
}

void TillEngine::ShowStudentStatus()
{
    const App& a = app();
    const QString code = a.Status.toUpper();
    const std::pair<const char*, const QString*> names[] = {
        {"F", &a.StatFree}, {"R", &a.StatReduced}, {"P1", &a.StatP1},     {"P2", &a.StatP2},  {"P3", &a.StatP3},
        {"A", &a.StatAdult}, {"CG", &a.StatGChild}, {"AG", &a.StatGAdult}, {"R2", &a.StatR2}};
    for (const auto& [c, display] : names) {
        if (code == QLatin1String(c)) {
            Status = *display;
            return;
        }
    }
}

void TillEngine::dupLoop()
{
    // The entry list holds the entries already written by this window (and those pending when
    // it opened), not the visit on screen.
    const QString id = ID;
    for (int row = 0; row < m_list->rowCount(); ++row) {
        if (m_list->cell(row, 0).compare(id, Qt::CaseInsensitive) == 0) {
            appendWarning(UsedTwice);
            app().ui().beep();
            return;
        }
    }
    if (RecordExists >= 2) {
        appendWarning(UsedTwice);
        app().ui().beep();
    }
}

qint64 TillEngine::projectionCents(bool* family)
{
    App& a = app();
    if (family)
        *family = false;
    if (!accountOpen() || !a.RDB)
        return 0;
    // Pricing the pending entries loads each priced account into the shared buffers; they are put
    // back so that they keep describing the open account.
    const StudentBuffer open = StudentBuffer::take();
    // The counts and amounts on screen, each through its check: a price that fails it is never
    // sold and counts nothing here, and the sums are checked so that no figure wraps.
    auto amount = [](const QString& text) {
        const Money::Amount m = Money::read(text);
        return m.ok ? m.cents : 0;
    };
    auto count = [](const QString& text) {
        return std::clamp(static_cast<qint64>(std::trunc(NumericValue(text))), qint64(0), Money::MaxCount);
    };
    qint64 mealCents = 0, milkCents = 0, charges = 0;
    if (!Money::multiply(count(Meals), amount(a.FigureMealPrice(Transaction)), &mealCents) ||
        !Money::multiply(count(Milk), amount(a.FigureMilkPrice()), &milkCents) ||
        !Money::add(mealCents, milkCents, &charges) || !Money::add(charges, amount(Ala), &charges))
        charges = 0;
    const bool familyKnown = NumericValue(a.FamID) > 0;
    // A family ID that names no family: the account's own balance.
    const bool byFamily = a.FamilyBalance && familyKnown && a.RDB->FamilyGet(a.FamID);
    // The visit's deposit (made through Make Change) is written with the visit: it counts where it
    // goes, to the family when deposits go into the family and the account has one, else to the
    // account, and shows only in the balance of the one it goes to.
    const bool depositToFamily = a.DepositInFamily && familyKnown;
    if (depositToFamily == byFamily && !Money::add(charges, -amount(Dep), &charges))
        charges = 0;
    const qint64 balance = byFamily ? CentsValue(a.FamBalance) : CentsValue(a.Balance);
    const qint64 waiting =
        byFamily ? a.RDB->MealsInWaitingFamilyCents(a.FamStudents) : a.RDB->MealsInWaitingCents(ID);
    qint64 result = 0;
    if (!Money::add(balance, -charges, &result) || !Money::add(result, waiting, &result))
        result = balance;
    open.restore();
    if (family)
        *family = byFamily;
    return result;
}

double TillEngine::CheckBalance()
{
    return static_cast<double>(projectionCents(&m_familyShown)) / 100.0;
}

void TillEngine::ShowBal(double amount)
{
    if (!accountOpen())
        return;
    // Below one cent is red: exactly 0 included. A hair's tolerance keeps 0.01 itself black.
    efBalRed = amount < 0.01 - 1e-9;
    const QString label = m_familyShown ? QStringLiteral("Family Balance = ") : QStringLiteral("Account Balance = ");
    efBal = label + App::SDollars(QString::number(amount, 'f', 6));
}

void TillEngine::CheckWarning()
{
    App& a = app();
    // With no account open there is no balance to warn about.
    if (!accountOpen())
        return;
    const qint64 h = projectionCents(&m_familyShown);
    const qint64 p = CentsValue(a.FigureMealPrice(Transaction));
    const bool free = a.Status.compare(QLatin1String("F"), Qt::CaseInsensitive) == 0;
    QString message;
    if (AlaList.isEmpty()) {
        const double threshold = NumericValue(a.FlagMeal) * static_cast<double>(p);
        if (static_cast<double>(h) <= threshold + 1e-6 && !free)
            message = QStringLiteral("Account is below Flag!!\r");
    } else if (free && h <= 0) {
        message = QStringLiteral("Account is below zero!!\r");
    }
    if (!message.isEmpty())
        a.ui().beep();
    appendWarning(QStringLiteral("\r") + message);
    const double balance = static_cast<double>(h) / 100.0;
    if (a.ShowBalanceDefault == QLatin1String("1") || (a.ShowBalanceDefault == QLatin1String("2") && h < 0))
        ShowBal(balance);
}
