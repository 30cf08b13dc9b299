// Counting meals, milks and a la carte items on screen, the till's money text, the clearing of
// the open account's display, the class filter and the removal of a listed entry.
#include "till/till_engine.h"

#include "app/app.h"
#include "settings/prefs_rules.h"
#include "store/vrn.h"

#include <cmath>

namespace {

QString plusOne(const QString& count)
{
    return QString::number(static_cast<qint64>(std::trunc(NumericValue(count))) + 1);
}

// What is wrong with the price of the open account's category in the price column that starts at
// firstSetting (the Free price), as the settings load named it, or with the price in use when it
// came in by another way and was never checked; empty when the price can be used, or when the
// category has no price in the column (such a sale costs nothing).
QString unusablePrice(int firstSetting, const QString& price)
{
    static const QStringList categories = {QStringLiteral("F"),  QStringLiteral("R"),  QStringLiteral("R2"),
                                           QStringLiteral("P1"), QStringLiteral("P2"), QStringLiteral("P3"),
                                           QStringLiteral("A"),  QStringLiteral("CG"), QStringLiteral("AG"),
                                           QStringLiteral("P0")};
    const App& a = app();
    const int entry = static_cast<int>(categories.indexOf(a.Status.toUpper()));
    if (firstSetting <= 0 || entry < 0)
        return {};
    const QString named = a.UnusableSettings.value(firstSetting + entry);
    return named.isEmpty() ? PrefsRules::unusableText(firstSetting + entry, price) : named;
}

}  // namespace

bool TillEngine::priceRefused(int firstSetting, const QString& price)
{
    // Sold at a price that failed its check, the meal or milk would cost nothing: it is refused
    // with the setting named in the warning and one beep, and the next scan is not lost.
    const QString problem = unusablePrice(firstSetting, price);
    if (problem.isEmpty())
        return false;
    app().ui().beep();
    appendWarning(QStringLiteral("\r") + problem);
    return true;
}

void TillEngine::IncMeals()
{
    const QString& kind = Transaction;
    bool counted = false;
    int firstPrice = 0;
    if (kind.compare(QLatin1String("Lunch"), Qt::CaseInsensitive) == 0) {
        counted = CheckBlockLunch();
        firstPrice = 101;
    } else if (kind.compare(QLatin1String("Breakfast"), Qt::CaseInsensitive) == 0) {
        counted = CheckBlockBreak();
        firstPrice = 111;
    } else if (kind.compare(QLatin1String("Snack"), Qt::CaseInsensitive) == 0) {
        counted = true;  // snacks have no block flag
        firstPrice = 131;
    }
    if (counted && !priceRefused(firstPrice, app().FigureMealPrice(kind))) {
        Meals = plusOne(Meals);
        dupLoop();
    }
    IDValue = static_cast<qint64>(std::trunc(NumericValue(ID)));
}

void TillEngine::IncMilk()
{
    if (CheckBlockMilk() && !priceRefused(121, app().FigureMilkPrice())) {
        Milk = plusOne(Milk);
        dupLoop();
    }
    IDValue = static_cast<qint64>(std::trunc(NumericValue(ID)));
}

void TillEngine::AddItem()
{
    if (!CheckBlockAla())
        return;
    if (ID.isEmpty() || EnterID.isEmpty())
        return;
    int c = EnterID.at(0).unicode();
    if (c >= 97 && c <= 122)
        c -= 32;
    const int k = c - 65;
    if (k < 0 || k > 25)
        return;
    const App& a = app();
    // A stored price that failed its check is not charged: the item is not sold until the price
    // is corrected, and the till says so without taking the keys of the next scan.
    if (const auto unusable = a.UnusableSettings.constFind(251 + k); unusable != a.UnusableSettings.cend()) {
        app().ui().beep();
        appendWarning(QStringLiteral("\r") + *unusable);
        return;
    }
    AlaList.prepend({EnterID, a.AlaItem.value(k), a.AlaAmt.value(k)});
    recomputeAlaTotal();
}

bool TillEngine::RemoveAlaItem(int row)
{
    if (row < 0 || row >= AlaList.size())
        return false;
    AlaList.removeAt(row);
    recomputeAlaTotal();
    return true;
}

void TillEngine::recomputeAlaTotal()
{
    // The total is always the sum of the whole list, never a running figure.
    double sum = 0;
    for (const QStringList& item : AlaList)
        sum += NumericValue(item.value(2));
    AlaTotal = Dollars(QString::number(sum, 'f', 9));
    Ala = AlaTotal;
}

QString TillEngine::Dollars(const QString& text)
{
    // Rounded to the cent, half away from zero.
    return CentsText(CentsValue(text));
}

QString TillEngine::CentsText(qint64 cents)
{
    // Plain decimals with a digit before the point; never an exponent.
    const qint64 magnitude = cents < 0 ? -cents : cents;
    QString out = QString::number(magnitude / 100) + QLatin1Char('.') +
                  QString::number(magnitude % 100).rightJustified(2, QLatin1Char('0'));
    if (cents < 0)
        out.prepend(QLatin1Char('-'));
    return out;
}

void TillEngine::ClearLunch()
{
    EnterID.clear();
    efBal.clear();
    Ala.clear();
    AlaTotal.clear();
    Dep.clear();
    ID.clear();
    m_rowKey = 0;
    m_restoreMark.reset();
    m_restoredAway.clear();
    m_last.clear();
    m_first.clear();
    LPicture = QImage();
    Meals.clear();
    Milk.clear();
    name.clear();
    Status.clear();
    Warning.clear();
    EFNotes.clear();
    AlaCarteSTR.clear();
    AlaList.clear();
    // The caption "Entry" beside the entry field is not part of the open account and stays.
    // Scans that wait for the server are not the visit's: the warning names them still.
    showKept();
}

void TillEngine::PopulateTeacher()
{
    if (app().RDB)
        app().RDB->TeachersPopulate();
    ShowClass = QStringList{QStringLiteral("Show All")};
    const QStringList& teachers = app().Teachers;
    for (int i = 1; i < teachers.size(); ++i)
        ShowClass << teachers.at(i);
}

bool TillEngine::DeleteEntry(int row)
{
    App& a = app();
    if (row < 0 || row >= m_list->rowCount() || !a.RDB)
        return false;
    const qint64 rowId = m_list->cell(row, VRN::TillRowIdColumn).toLongLong();
    const bool removed = a.RDB->DeleteMealItem(Trans, m_list->cell(row, 0), m_list->cell(row, 3),
                                               static_cast<qint64>(std::trunc(NumericValue(m_list->cell(row, 5)))),
                                               m_list->cell(row, 2), rowId);
    if (removed)
        m_list->removeRow(row);
    refreshTotalEntries();
    ShowBal(CheckBalance());
    return removed;
}

void TillEngine::refreshTotalEntries()
{
    TotalEntries = QString::number(m_list->rowCount());
}
