// The till's checks of the open account: block flags, status name, repeat use, projected balance
// and the low-balance warning.
#include "till/till_engine.h"

#include "app/app.h"
#include "store/vrn.h"
#include "till/student_buffer.h"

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
    const qint64 meals = static_cast<qint64>(std::trunc(NumericValue(Meals)));
    const qint64 milks = static_cast<qint64>(std::trunc(NumericValue(Milk)));
    // The visit's deposit (made through Make Change) counts as its charges do: both are written
    // with the visit, and the balance shown is the one the account will have.
    const qint64 charges = meals * CentsValue(a.FigureMealPrice(Transaction)) +
                           milks * CentsValue(a.FigureMilkPrice()) + CentsValue(Ala) - CentsValue(Dep);
    qint64 result = 0;
    bool byFamily = false;
    if (a.FamilyBalance && NumericValue(a.FamID) > 0 && a.RDB->FamilyGet(a.FamID)) {
        byFamily = true;
        result = CentsValue(a.FamBalance) - charges + a.RDB->MealsInWaitingFamilyCents(a.FamStudents);
    } else {
        // A family ID that names no family: the account's own balance.
        result = CentsValue(a.Balance) - charges + a.RDB->MealsInWaitingCents(ID);
    }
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
