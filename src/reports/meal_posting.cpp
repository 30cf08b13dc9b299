// The meal report's posting run: set-up, one pass over the listed entries, closing phase.
#include "reports/meal_posting.h"

#include "app/app.h"
#include "app/money.h"
#include "app/support_contact.h"
#include "store/posting_money.h"
#include "settings/prefs_rules.h"
#include "store/vrn.h"
#include "ui/progress.h"

#include <QDir>
#include <QLocale>
#include <algorithm>
#include <stdexcept>
#include <utility>
#include <vector>

namespace {

QString plus(const QString& a, const QString& b)
{
    return App::AddStrs(a, b);
}

// "#####": a whole number without leading zeros; nothing at all for 0.
QString wholeNumber(const QString& text)
{
    const qint64 n = static_cast<qint64>(NumericValue(text));
    return n == 0 ? QString() : QString::number(n);
}

QString money(qint64 cents)
{
    const bool neg = cents < 0;
    const qint64 a = neg ? -cents : cents;
    return (neg ? QStringLiteral("-") : QString()) + QString::number(a / 100) + QLatin1Char('.') +
           QString::number(a % 100).rightJustified(2, QLatin1Char('0'));
}

// A plain number text of a product, exact to the cent. A count that is not one (CONTINUE refuses
// it with a message) prices as nothing; the multiplication is checked, never wrapped.
QString product(const QString& count, const QString& price)
{
    const Money::Count n = Money::readCount(count);
    qint64 cents = 0;
    if (!n.ok || !Money::multiply(n.value, CentsValue(price), &cents))
        cents = 0;
    return App::AddStrs(money(cents), QString());
}

// Category number of the report's order (F R R2 P1 P2 P3 A CG AG = 1..9), 0 for any other.
int category(const QString& status)
{
    static const QStringList order = {QStringLiteral("F"),  QStringLiteral("R"),  QStringLiteral("R2"),
                                      QStringLiteral("P1"), QStringLiteral("P2"), QStringLiteral("P3"),
                                      QStringLiteral("A"),  QStringLiteral("CG"), QStringLiteral("AG")};
    return order.indexOf(status.toUpper()) + 1;
}

// The price settings: each column holds the ten categories in the order F R R2 P1 P2 P3 A CG AG
// P0, starting at its Free price.
constexpr int kFirstMilkPrice = 121;
constexpr int kFirstAlaCartePrice = 251;

int firstMealPrice(const QString& reportType)
{
    if (reportType.compare(QLatin1String("Breakfast"), Qt::CaseInsensitive) == 0)
        return 111;
    if (reportType.compare(QLatin1String("Snack"), Qt::CaseInsensitive) == 0)
        return 131;
    return 101;
}

// The loaded prices of the meal column that starts at firstMeal.
const QVector<QString>& ratesOf(int firstMeal)
{
    const App& a = app();
    return firstMeal == 111 ? a.RatesBreak : firstMeal == 131 ? a.RatesSnack : a.RatesLunch;
}

// The loaded price of a price setting: one of a column's ten categories, or an a la carte item.
QString loadedPrice(int setting, int firstMeal)
{
    const App& a = app();
    if (setting >= kFirstAlaCartePrice)
        return a.AlaAmt.value(setting - kFirstAlaCartePrice);
    const QVector<QString>& column =
        setting >= kFirstMilkPrice && setting < kFirstMilkPrice + 10 ? a.RatesMilk : ratesOf(firstMeal);
    return column.value((setting - 1) % 10);
}

}  // namespace

// What the run keeps while it goes through the entries: the tallies, in cents and counts,
// written into their texts when it has gone through them (or has stopped), and the charge date
// every entry carries.
struct MealPosting::RunState {
    using Tally = PostingMoney::Tally;
    explicit RunState(MealPosting& p)
        : transactionDate(p.CalendarDate1.toString(QStringLiteral("yyyy-MM-dd"))),
          TrayQty(p.TrayQty), TrayAmt(p.TrayAmt), TrayMilkQty(p.TrayMilkQty), TrayMilkAmt(p.TrayMilkAmt),
          MilkQty(p.MilkQty), MilkAmt(p.MilkAmt), AlaQty(p.AlaQty), AlaAmt(p.AlaAmt), ChargedAmount(p.ChargedAmount),
          qty{Tally(p.FreeQty), Tally(p.ReducedQty), Tally(p.R2Qty), Tally(p.Pay1Qty), Tally(p.Pay2Qty),
              Tally(p.Pay3Qty), Tally(p.AdultQty), Tally(p.GCQty), Tally(p.GAQty)},
          amt{Tally(p.FreeAmt), Tally(p.ReducedAmt), Tally(p.R2Amt), Tally(p.Pay1Amt), Tally(p.Pay2Amt),
              Tally(p.Pay3Amt), Tally(p.AdultAmt), Tally(p.GCAmt), Tally(p.GAAmt)},
          ala{Tally(p.AlaFree), Tally(p.AlaReduced), Tally(p.AlaR2), Tally(p.AlaPay1), Tally(p.AlaPay2),
              Tally(p.AlaPay3), Tally(p.AlaAdult), Tally(p.AlaGC), Tally(p.AlaGA)}
    {
    }
    const QString transactionDate;
    Tally TrayQty, TrayAmt, TrayMilkQty, TrayMilkAmt, MilkQty, MilkAmt, AlaQty, AlaAmt, ChargedAmount;
    // By category: F R R2 P1 P2 P3 A CG AG.
    Tally qty[9], amt[9], ala[9];
    // The history rows of the open stretch's entries, not written yet, in their order.
    QVector<VRN::PostingHistoryRow> history;
};

MealPosting::MealPosting()
    : which(app().Which),
      loadingBackup(app().loadingBackup),
      backupPath(app().BackupPath),
      rebuildMealFlag(app().RebuildMealFlag),
      whichLastReport(app().WhichLastReport),
      CalendarDate1(app().clock().today())
{
}

MealPosting::~MealPosting() = default;

bool MealPosting::isTrial() const
{
    return which.left(5).compare(QLatin1String("Trial"), Qt::CaseInsensitive) == 0;
}

// ---------------------------------------------------------------------------------------------
// Dates and bulk totals
// ---------------------------------------------------------------------------------------------

void MealPosting::GetTodaysDate()
{
    App& a = app();
    const QTime now = a.clock().now().time();
    const QDate day = CalendarDate1.isValid() ? CalendarDate1 : a.clock().today();
    const QDateTime at(day, QTime(now.hour(), now.minute(), now.second()));
    EFShortDate = at.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    EFLongDate = QLocale().toString(day, QLocale::LongFormat);
    EFLongTime = QLocale().toString(at.time(), QLocale::LongFormat);
}

void MealPosting::setBulkRowAmount(int k)
{
    if (k < 0 || k >= 26)
        return;
    aAmt[k] = App::SDollars(product(aQty[k], app().AlaAmt.value(k)));
}

void MealPosting::SumBulk()
{
    App& a = app();
    WorkersQty.clear();
    AlaCarteAmount.clear();
    MilkAmount.clear();
    GuestChildAmount.clear();
    GuestAdultAmount.clear();
    a.Status = QStringLiteral("CG");
    GuestChildAmount = product(GC, a.FigureMealPrice(reportType));
    a.Status = QStringLiteral("AG");
    GuestAdultAmount = product(GA, a.FigureMealPrice(reportType));
    for (const QString* w : {&FW, &RW, &PW, &AW})
        WorkersQty = plus(WorkersQty, *w);
    a.Status = QStringLiteral("P1");
    MilkAmount = product(MT, a.FigureMilkPrice());
    MilkBulkQty = MT;
    AlaBulkQty.clear();
    for (const QString& q : aQty)
        AlaBulkQty = plus(AlaBulkQty, q);
    qint64 cents = 0;
    for (const QString& amt : aAmt)
        cents += CentsValue(amt);
    AlaCarteAmount = plus(money(cents), QString());
    const qint64 total = CentsValue(AlaCarteAmount) + CentsValue(MilkAmount) + CentsValue(GuestChildAmount) +
                         CentsValue(GuestAdultAmount);
    BulkAmt = App::SDollars(money(total));
}

// ---------------------------------------------------------------------------------------------
// Set-up
// ---------------------------------------------------------------------------------------------

void MealPosting::ReadAlaCarte()
{
    for (int i = 0; i <= 26; ++i)
        AlaCount[i] = 0;
    for (int k = 0; k < 26; ++k)
        AlaCount[k] = static_cast<qint64>(NumericValue(aQty[k]));
}

void MealPosting::depositBulk()
{
    VRN& vrn = *app().RDB;
    if (NumericValue(BulkAmt) < 0.001)
        return;
    // A deposit of nothing is never written (CONTINUE refuses a count without a price first).
    if (NumericValue(MT) >= 1 && CentsValue(MilkAmount) > 0)
        vrn.DepBulk(QStringLiteral("-1"), MilkAmount, QStringLiteral("Bulk MIlk Deposit"));
    if (NumericValue(GC) >= 1 && CentsValue(GuestChildAmount) > 0)
        vrn.DepBulk(QStringLiteral("-2"), GuestChildAmount, QStringLiteral("Bulk Guest Child Deposit"));
    if (NumericValue(GA) >= 1 && CentsValue(GuestAdultAmount) > 0)
        vrn.DepBulk(QStringLiteral("-3"), GuestAdultAmount, QStringLiteral("Bulk Guest Adult Deposit"));
    if (NumericValue(AlaCarteAmount) >= 0.001)
        vrn.DepBulk(QStringLiteral("-4"), AlaCarteAmount, QStringLiteral("Bulk Ala Carte Deposit"));
}

void MealPosting::GetEnrolled()
{
    App& a = app();
    const std::pair<const char*, QString*> codes[] = {
        {"F", &EnrolledFree}, {"R", &EnrolledReduced}, {"R2", &EnrolledR2}, {"A", &EnrolledAdult},
        {"P1", &EnrolledP1},  {"P2", &EnrolledP2},     {"P3", &EnrolledP3}, {"CG", &EnrolledGC},
        {"AG", &EnrolledGA}};
    QStringList statuses;
    for (const auto& [code, target] : codes)
        statuses << QString::fromLatin1(code);
    // One read for all of them.
    const QVector<int> counts = a.RDB->CountStudentsByStatus(statuses);
    for (qsizetype k = 0; k < statuses.size(); ++k) {
        *codes[k].second = QString::number(counts.value(k));
        if (statuses.at(k) == QLatin1String("P1") && counts.value(k) == 0)
            a.ui().beep();
    }
}

// ---------------------------------------------------------------------------------------------
// Tallies
// ---------------------------------------------------------------------------------------------

bool MealPosting::CheckMealDup(const QString& id, const QString& kind)
{
    if (kind != QLatin1String("1") && kind != QLatin1String("2")) {
        // Any other kind is never counted as a repeat, but the ID is recorded like a new one.
        dupmeal.insert(id.toLower());
        return false;
    }
    const QString key = id.toLower();
    if (dupmeal.contains(key))
        return true;
    dupmeal.insert(key);
    return false;
}

bool MealPosting::CheckMilkDup(const QString& id, const QString& kind)
{
    const QString key = id.toLower();
    if (dupmilk.contains(key) && (kind == QLatin1String("1") || kind == QLatin1String("2")))
        return true;
    dupmilk.insert(key);
    return false;
}

void MealPosting::IncEaten(const QString& status, const QString& track)
{
    static const QStringList tracks = {QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"),
                                       QStringLiteral("4"), QStringLiteral("5"), QStringLiteral("6")};
    accuCount[category(status)][tracks.indexOf(track) + 1] += 1;
}

void MealPosting::AlaAdd(const QString& items)
{
    const QStringList fields = items.split(QStringLiteral(":::"));
    // Never more items than the text holds: a count of thousands must not raise thousands of messages.
    const qint64 n = std::min<qint64>(static_cast<qint64>(NumericValue(fields.value(0))), fields.size() - 1);
    for (qint64 k = 1; k <= n; ++k) {
        const QString letter = fields.value(static_cast<int>(k)).section(QStringLiteral(":*:"), 0, 0);
        const int code = (letter + QLatin1Char('\r')).toUpper().at(0).unicode();
        const int cell = code - 65;
        if (cell >= 0 && cell < static_cast<int>(AlaCount.size()))
            AlaCount[cell] += 1;
        else if (writeHeldHistory())  // what the entries before it had to say comes first
            app().ui().message(QStringLiteral(
                "You entered an ala carte item that wasn't set up properly. Either it was a data entry error or your "
                "preferences are not set up properly. Please check the ala carte preferences."));
    }
}

QString MealPosting::StatusCode(const QString& status)
{
    const App& a = app();
    const QString s = status.toUpper();
    if (s == QLatin1String("F"))
        return a.StatFree;
    if (s == QLatin1String("R"))
        return a.StatReduced;
    if (s == QLatin1String("R2"))
        return a.StatR2;
    if (s == QLatin1String("P1"))
        return a.StatP1;
    if (s == QLatin1String("P2"))
        return a.StatP2;
    if (s == QLatin1String("P3"))
        return a.StatP3;
    if (s == QLatin1String("A"))
        return a.StatAdult;
    return {};
}

// ---------------------------------------------------------------------------------------------
// History rows and summary records
// ---------------------------------------------------------------------------------------------

void MealPosting::leavePosting()
{
    App& a = app();
    m_left = true;
    a.RDB->SectionRollBackPostMeal();
    a.MealPostError = 1;
    ProgressHandle::shared().close();
    if (!m_windowClosed) {
        m_windowClosed = true;
        closeWindow();
    }
}

qint64 MealPosting::PostHistory(const QString& historyID, const QString& name, const QString& trans,
                                const QString& amount, const QString& balance, const QString& transDate,
                                const QString& mealDate, const QString& alaCarte, qint64 transNumber,
                                const QString& eligibility, const QString& entry)
{
    App& a = app();
    if (a.RDB->AddMealDepositHistoryRecord(historyID, name, trans, amount, balance, transDate, mealDate, alaCarte,
                                           transNumber, eligibility, entry) == 1)
        return 1;
    // The question is put together only when a row could not be written.
    platform::Question q;
    q.message = QStringLiteral("I'm having trouble posting the history for account # ") + historyID;
    q.explanation = QStringList{QStringLiteral("Please choose one of the following: "), QString(),
                                QStringLiteral("1) Try Again"), QStringLiteral("2) Skip and check record later"),
                                QStringLiteral("3) Exit Post Process with out saving chages")}
                        .join(QLatin1Char('\r'));
    q.buttons = {QStringLiteral("Try Again"), QStringLiteral("Skip"), QStringLiteral("Exit Post Process")};
    q.icon = platform::Icon::Caution;
    // Skipped, or tried ten times: the account is charged without it, and the closing message says so.
    if (!m_questions.retried(QStringLiteral("history ") + historyID, q, QStringLiteral("Skip")))
        return 0;
    historyNotWritten << historyID;
    return 1;
}

bool MealPosting::goOnPastMissing(const QString& key)
{
    VRN& vrn = *app().RDB;
    const VRN::Unposted said = vrn.unposted();
    // The entries before it first: what the run holds back of them may have a question of its own.
    if (!m_questions.answered(key) && !vrn.BeforeAskingInStretch())
        return false;
    platform::Question q;
    q.message = said.message;
    q.explanation = said.explanation;
    q.buttons = {QStringLiteral("Continue"), QStringLiteral("Abort Report")};
    q.icon = platform::Icon::Caution;
    return m_questions.answerTo(key, q).has_value();
}

bool MealPosting::openStretch(int from, int to)
{
    App& a = app();
    QStringList ids;
    for (int r = from; r < to; ++r)
        ids << cTable->cell(r, 0);
    // A trial holds nothing.
    return a.RDB->OpenPostingStretch(ids, {}, a.FamilyBalance, !isTrial(), [this] { return writeHeldHistory(); });
}

void MealPosting::writeStretch()
{
    // A refused write charged nothing: the whole posting is undone, as for an entry's account.
    if (!app().RDB->WritePostingStretch())
        throw std::runtime_error("accounts not written");
    writeHeldHistory();
}

bool MealPosting::writeHeldHistory()
{
    if (!m_run || m_run->history.isEmpty())
        return !stopped();
    const QVector<VRN::PostingHistoryRow> rows = std::exchange(m_run->history, {});
    if (app().RDB->AddMealDepositHistoryRecords(rows))
        return true;
    // One by one, each that cannot be written with its question.
    for (const VRN::PostingHistoryRow& r : rows)
        if (PostHistory(r.historyID, QString(), r.trans, r.amount, r.balance, r.transDate, r.mealDate, r.alaCarte,
                        r.transNumber, r.eligibility, r.entry) == 0)
            return false;
    return true;
}

QStringList MealPosting::summaryRecords() const
{
    const App& a = app();
    const QString T = whichLastReport == 2   ? QStringLiteral("B")
                      : whichLastReport == 3 ? QStringLiteral("S")
                                               : QStringLiteral("L");
    QStringList records;
    records << QStringList{T,       DateShort, FW,     RW,    PW,    AW,     FreeQty, ReducedQty,  R2Qty,
                           Pay1Qty, Pay2Qty,   Pay3Qty, AdultQty, GCQty, GAQty, MilkQty, TrayQty, TrayMilkQty,
                           QStringLiteral("0"), App::SDollars(AlaAmt), QString()}
                   .join(QLatin1Char('*'));
    if (a.trackYesNo) {
        const QString blank = QStringLiteral(" ");
        for (int t = 1; t <= 6; ++t) {
            if (a.TrackNo.value(t) != 1)
                continue;
            const bool mine = t == a.ActLike;
            QStringList f{T, DateShort};
            f << (mine ? FW : blank) << (mine ? RW : blank) << (mine ? PW : blank) << (mine ? AW : blank);
            for (int c = 1; c <= 9; ++c)
                f << QString::number(accuCount[c][t]);
            f << blank << blank << blank << QString::number(t) << blank << blank;
            records << f.join(QLatin1Char('*'));
        }
    }
    return records;
}

void MealPosting::SaveMealSummary()
{
    App& a = app();
    bool saved = true;
    for (const QString& record : summaryRecords())
        saved = a.RDB->AddSummaryRecord(record) == 1 && saved;
    if (saved)
        return;
    a.ui().message(QStringLiteral("There was trouble saving the meal summary. Try posting again."));
    leavePosting();
}

// ---------------------------------------------------------------------------------------------
// The posting
// ---------------------------------------------------------------------------------------------

void MealPosting::PostMeal()
{
    App& a = app();
    VRN& vrn = *a.RDB;
    ProgressHandle& progress = ProgressHandle::shared();
    try {
        // Set-up.
        if (a.trackYesNo)
            for (int r = 0; r <= 10; ++r)
                for (int c = 0; c <= 6; ++c)
                    accuCount[r][c] = 0;
        ReadAlaCarte();
        MilkQty = QStringLiteral("0");
        AlaQty = QStringLiteral("0");
        dupmeal.clear();
        dupmilk.clear();
        if (!isTrial() && AutoDeposit)
            depositBulk();
        const int n = cTable ? cTable->rowCount() : 0;
        entryCount = n;
        vrn.CheckError(QStringLiteral("postMeal"), 1);
        GetEnrolled();
        vrn.CheckError(QStringLiteral("postMeal"), 2);
        progress.show();
        progress.setMaximum(n);
        progress.setTitle(QStringLiteral("Updating Accounts..."));
        vrn.CheckError(QStringLiteral("postMeal"), 3);

        qint64 postingNumber = 0;
        {
            RunState run(*this);
            m_run = &run;
            struct Done {
                RunState*& run;
                ~Done() { run = nullptr; }
            } done{m_run};
            // Stretch by stretch: the accounts of a stretch are read at once, and what its entries
            // changed is written once, when it has been gone through.
            for (int from = 0; from < n && !stopped() && !a.ending(); from += VRN::PostingStretchEntries) {
                const int to = std::min(n, from + VRN::PostingStretchEntries);
                if (!openStretch(from, to))
                    throw std::runtime_error("accounts not read");
                for (int row = from; row < to && !stopped() && !a.ending(); ++row)
                    postEntry(row, postingNumber, progress);
                if (!stopped() && !a.ending())
                    writeStretch();
            }
            vrn.DropPostingStretch();
        }
        if (stopped() || a.ending())
            return;

        // Closing phase.
        vrn.CheckError(QStringLiteral("postMeal"), 8);
        progress.close();
        AlaAmt = plus(AlaAmt, AlaCarteAmount);
        MilkAmt = plus(MilkAmt, MilkAmount);
        if (AlaBulkQty.isEmpty())
            AlaBulkQty = QStringLiteral("0");
        AlaQty = plus(AlaQty, AlaBulkQty);
        if (MilkBulkQty.isEmpty())
            MilkBulkQty = QStringLiteral("0");
        vrn.CheckError(QStringLiteral("postMeal"), 9);
        MilkQty = plus(MilkQty, MilkBulkQty);
        GCQty = wholeNumber(plus(GCQty, GC));
        GCAmt = plus(GCAmt, GuestChildAmount);
        GAQty = wholeNumber(plus(GAQty, GA));
        GAAmt = plus(GAAmt, GuestAdultAmount);
        vrn.CheckError(QStringLiteral("postMeal"), 10);
        if (!isTrial()) {
            TrayQty = plus(TrayQty, WorkersQty);
            TrayMilkQty = plus(TrayMilkQty, WorkersQty);
            // A rebuilt report's question was asked before the run took anything.
            const bool save = !Rebuild || m_questions.answerOf(QStringLiteral("summary")) == QLatin1String("Yes");
            if (save)
                SaveMealSummary();
            Rebuild = false;
        } else {
            a.MealPostError = 3;
        }
        vrn.CheckError(QStringLiteral("postMeal"), 11);
    } catch (const std::exception&) {
        vrn.SectionRollBackPostMeal();
        m_left = true;
        a.MealPostError = 1;
        progress.close();
        a.ui().message(QStringLiteral("Error happened in PostMeal. Please report exactly what was going on when this "
                                      "error occured to Norvex:  ") +
                       QString::fromLatin1(SupportContact::Phone));
    }
}

void MealPosting::postEntry(int row, qint64& postingNumber, ProgressHandle& progress)
{
    App& a = app();
    VRN& vrn = *a.RDB;
    RunState& run = *m_run;
    const bool trial = isTrial();
    const QString rebuildMark = cTable->cell(row, 8);
    progress.setValue(row);
    progress.refresh();
    const QString entryID = cTable->cell(row, 0);
    const QString entryName = cTable->cell(row, 1);
    a.ID.clear();
    const bool found = vrn.GetSingleRecordNoPicture(entryID);
    vrn.CheckError(QStringLiteral("postMeal"), 4);
    if (found && a.FamilyBalance && NumericValue(a.FamID) > 0)
        vrn.FamilyGet(a.FamID);
    vrn.CheckError(QStringLiteral("postMeal"), 5);

    WorkTable& work = a.Work;
    const int w = row + 1;
    work(w, 0) = cTable->cell(row, 7);
    work(w, 1) = entryID;
    work(w, 2) = entryName;
    work(w, 3) = cTable->cell(row, 2);

    if (!found || a.ID.isEmpty()) {
        // Not charged and no history: the entry stays on the report, marked.
        work(w, 4).clear();
        work(w, 6) = QStringLiteral("Not found");
        if (!trial) {
            ++postingNumber;
            // Asks "Continue" / "Abort Report" for the missing account; nothing is written.
            if (vrn.PostStudentMeal(entryID, VRN::MealCharge{}) == VRN::PostResult::Missing)
                goOnPastMissing(QStringLiteral("account ") + entryID);
        }
        return;
    }
    work(w, 6) = StatusCode(a.Status);
    const QString savedStatus = a.Status;
    vrn.CheckError(QStringLiteral("postMeal"), 5);

    const QString kind = cTable->cell(row, 4);
    QString price = QStringLiteral("0");
    QString code;
    VRN::MealCharge charge;
    charge.lastTransactionDate = run.transactionDate;

    if (kind == QLatin1String("1")) {
        if (a.Flag2Meal)
            a.Status = CheckMealDup(entryID, kind) ? QStringLiteral("A") : savedStatus;
        if (a.trackYesNo)
            IncEaten(a.Status, a.Track);
        price = a.FigureMealPrice(reportType);
        if (reportType.compare(QLatin1String("Lunch"), Qt::CaseInsensitive) == 0) {
            a.Lunches = QString::number(a.Lunches.toLongLong() + 1);
            charge.lunches = 1;
            code = QStringLiteral("L");
        } else if (reportType.compare(QLatin1String("Breakfast"), Qt::CaseInsensitive) == 0) {
            a.Breakfasts = QString::number(a.Breakfasts.toLongLong() + 1);
            charge.breakfasts = 1;
            code = QStringLiteral("B");
        } else if (reportType.compare(QLatin1String("Snack"), Qt::CaseInsensitive) == 0) {
            a.Snacks = QString::number(a.Snacks.toLongLong() + 1);
            charge.snacks = 1;
            code = QStringLiteral("S");
        }
        const PostingMoney::Amount amount(price);
        run.TrayQty.addOne();
        run.TrayMilkQty.addOne();
        if (const int c = category(a.Status); c > 0) {
            run.qty[c - 1].addOne();
            run.amt[c - 1].add(amount);
        }
        run.TrayMilkAmt.add(amount);
        run.TrayAmt.add(amount);
        a.Status = savedStatus;
    } else if (kind == QLatin1String("2")) {
        if (a.Flag2Milk)
            a.Status = CheckMilkDup(entryID, kind) ? QStringLiteral("A") : savedStatus;
        code = QStringLiteral("M");
        price = a.FigureMilkPrice();
        a.Milks = QString::number(a.Milks.toLongLong() + 1);
        charge.milks = 1;
        const PostingMoney::Amount amount(price);
        run.TrayMilkQty.addOne();
        run.MilkQty.addOne();
        run.MilkAmt.add(amount);
        run.TrayMilkAmt.add(amount);
        a.Status = savedStatus;
    } else if (kind == QLatin1String("3")) {
        code = QStringLiteral("A");
        price = cTable->cell(row, 2);
        AlaAdd(cTable->cell(row, 6));
        a.Ala_Carte = App::SDollars(plus(a.Ala_Carte, price));
        charge.alaCarte = price;
        const PostingMoney::Amount amount(price);
        run.AlaAmt.add(amount);
        run.AlaQty.addOne();
        if (const int c = category(savedStatus); c > 0)
            run.ala[c - 1].add(amount);
        run.TrayMilkAmt.add(amount);
    } else {
        // Pending entries carry only kinds 1 to 3; anything else is listed but neither priced
        // nor charged, and has no history row.
        code.clear();
    }

    // Charge step.
    vrn.CheckError(QStringLiteral("postMeal"), 6);
    if (price.isEmpty())
        price = QStringLiteral("0");
    const bool family = a.FamilyBalance && NumericValue(a.FamID) > 0;
    // A rebuilt report's entry that the history holds already is charged nothing: its row shows
    // the balance as stored, which holds its charge.
    const bool postedBefore = rebuildMark.compare(QLatin1String("X"), Qt::CaseInsensitive) == 0;
    const QString stored = family ? a.FamBalance : a.Balance;
    // Checked: a balance that would overflow stops the run (rolled back) rather than wrapping.
    qint64 charged = 0;
    if (!Money::add(CentsValue(family ? a.FamBalance : a.Balance), -CentsValue(price), &charged))
        throw std::overflow_error("balance out of range");
    if (family)
        a.FamBalance = PostingMoney::text(charged);
    else
        a.Balance = PostingMoney::text(charged);
    charge.price = family ? QString() : price;
    vrn.CheckError(QStringLiteral("postMeal"), 6);
    a.Last_Transaction_Date = charge.lastTransactionDate;

    // Posting step.
    if (!trial && !code.isEmpty()) {
        ++postingNumber;
        if (!postedBefore) {
            const QString mealDate = cTable->cell(row, 3);
            const QString items = cTable->cell(row, 6);
            // Both rows of the entry (the child's and, charged to a family, the family's) carry its
            // identity, by which a rebuilt report, a reloaded one and a Meal restore know it posted.
            const QString entryIdentity = cTable->cell(row, VRN::MealReportIdentityColumn);
            // The account's own status: a second meal or milk is priced and counted as adult, but
            // the account's eligibility does not change with it.
            const QString eligibility = savedStatus.left(1).toUpper();
            const QString first = a.First;
            const QString famID = a.FamID;
            const VRN::PostResult posted = vrn.PostStudentMeal(entryID, charge);
            if (posted == VRN::PostResult::Missing && !goOnPastMissing(QStringLiteral("account ") + entryID))
                return;
            // A refused write (the server gave up a wait for the row) charged nothing: a history
            // row beside it would say otherwise, so the whole posting is undone instead.
            if (posted == VRN::PostResult::Failed)
                throw std::runtime_error("account not written");
            m_run->history.push_back({.historyID = entryID,
                                      .trans = code,
                                      .amount = price,
                                      .balance = family ? QString() : a.Balance,
                                      .transDate = DateShort,
                                      .mealDate = mealDate,
                                      .alaCarte = items,
                                      .transNumber = postingNumber,
                                      .eligibility = eligibility,
                                      .entry = entryIdentity});
            if (family) {
                const VRN::PostResult familyPosted = vrn.PostFamilyMeal(famID, price);
                if (familyPosted == VRN::PostResult::Missing && !goOnPastMissing(QStringLiteral("family ") + famID))
                    return;
                if (familyPosted == VRN::PostResult::Failed)
                    throw std::runtime_error("family not written");
                m_run->history.push_back({.historyID = famID,
                                          .trans = code.left(1) + QStringLiteral("--") + first,
                                          .amount = price,
                                          .balance = a.FamBalance,
                                          .transDate = DateShort,
                                          .mealDate = mealDate,
                                          .alaCarte = items,
                                          .transNumber = postingNumber,
                                          .eligibility = QString(),
                                          .entry = entryIdentity});
            }
        }
    } else if (!trial) {
        ++postingNumber;
    }
    vrn.CheckError(QStringLiteral("postMeal"), 7);
    const QString after = postedBefore ? stored : family ? a.FamBalance : a.Balance;
    work(w, 4) = after;
    if (NumericValue(after) < 0) {
        ++ChargedAccounts;
        run.ChargedAmount.add(PostingMoney::Amount(price));
    }
}

// ---------------------------------------------------------------------------------------------
// The run of the CONTINUE button
// ---------------------------------------------------------------------------------------------

bool MealPosting::workerFieldsClean() const
{
    for (const QString* w : {&FW, &RW, &PW, &AW})
        if (w->contains(QLatin1Char('*')) || w->contains(QLatin1Char('\r')) || w->contains(QLatin1Char('\n')))
            return false;
    return true;
}

bool MealPosting::typedCountsClean() const
{
    std::vector<std::pair<QString, const QString*>> fields = {
        {QStringLiteral("Free Workers"), &FW}, {QStringLiteral("Reduced Workers"), &RW},
        {QStringLiteral("Paid Workers"), &PW}, {QStringLiteral("Adult Workers"), &AW},
        {QStringLiteral("Milk Tickets"), &MT}, {QStringLiteral("Guest Child"), &GC},
        {QStringLiteral("Guest Adult"), &GA}};
    for (int k = 0; k < 26; ++k)
        fields.emplace_back(QStringLiteral("a la carte row ") + QChar('A' + k), &aQty[k]);
    for (const auto& [name, text] : fields) {
        const Money::Count count = Money::readCount(*text);
        if (!count.ok) {
            app().ui().message(QStringLiteral("The count \"") + *text + QStringLiteral("\" of ") + name +
                               QLatin1Char(' ') + count.problem + QStringLiteral(". A count is a whole number from 0 to ") +
                               QString::number(Money::MaxCount) +
                               QStringLiteral(". Please correct it and press CONTINUE again."));
            return false;
        }
    }
    return true;
}

bool MealPosting::bulkCountsPriced()
{
    SumBulk();
    const App& a = app();
    const QString meal = reportType.toLower();
    const int firstMeal = firstMealPrice(reportType);
    // The guests are priced at the report's meal price of their category, the milk tickets at the
    // Pay 1 milk price.
    const struct {
        const QString* count;
        int setting;
        QString field, price;
    } rows[] = {
        {&MT, kFirstMilkPrice + 3, QStringLiteral("Milk Tickets"), QStringLiteral("the Pay 1 milk price")},
        {&GC, firstMeal + 7, QStringLiteral("Guest Child"), QStringLiteral("the Guest Child ") + meal + QStringLiteral(" price")},
        {&GA, firstMeal + 8, QStringLiteral("Guest Adult"), QStringLiteral("the Guest Adult ") + meal + QStringLiteral(" price")},
    };
    for (const auto& r : rows) {
        const qint64 count = Money::readCount(*r.count).value;
        if (count <= 0)
            continue;
        if (const auto unusable = a.UnusableSettings.constFind(r.setting); unusable != a.UnusableSettings.cend()) {
            app().ui().message(QString::number(count) + QStringLiteral(" counted in ") + r.field + QStringLiteral(", but ") +
                               r.price + QStringLiteral(" cannot be used:\r") + *unusable +
                               QStringLiteral("\rCorrect it in Preferences, or empty ") + r.field +
                               QStringLiteral(", and press CONTINUE again."));
            return false;
        }
        // A stored 0.00 is a price: free guests are counted, and no deposit of nothing is written.
        // Only a price never entered would make them come to nothing unnoticed.
        if (Money::trimBlanks(loadedPrice(r.setting, firstMeal)).isEmpty()) {
            app().ui().message(QString::number(count) + QStringLiteral(" counted in ") + r.field + QStringLiteral(", but ") +
                               r.price + QStringLiteral(" is not set, so they would come to nothing. Set the price in "
                                                        "Preferences, or empty ") +
                               r.field + QStringLiteral(", and press CONTINUE again."));
            return false;
        }
    }
    return true;
}

QMap<int, MealPosting::PriceShown> MealPosting::pricesHeld() const
{
    App& a = app();
    const int firstMeal = firstMealPrice(reportType);
    QVector<int> settings;
    for (int i = 0; i < 10; ++i)
        settings << firstMeal + i << kFirstMilkPrice + i;
    for (int k = 0; k < 26; ++k)
        settings << kFirstAlaCartePrice + k;
    QMap<int, PriceShown> out;
    for (int setting : settings) {
        const QString held = loadedPrice(setting, firstMeal);
        // A price as it is charged: its cents, or what is wrong with it (it charges nothing then).
        const auto unusable = a.UnusableSettings.constFind(setting);
        if (unusable != a.UnusableSettings.cend())
            out.insert(setting, {*unusable, QStringLiteral("\"") + (a.RDB ? a.RDB->GetPerf(QString::number(setting)) : QString()) +
                                                QStringLiteral("\", which cannot be used")});
        else
            out.insert(setting, {QString::number(CentsValue(held)), App::SDollars(held)});
    }
    return out;
}

void MealPosting::takeShownPrices()
{
    m_shownPrices = pricesHeld();
}

QString MealPosting::pricesSavedSinceShown()
{
    App& a = app();
    VRN& vrn = *a.RDB;
    // The prices this report charges: its meal prices, the milk prices and the a la carte prices
    // of the bulk rows counted. They are compared with the prices the report showed, not with
    // those the program holds now: a save in this station's Preferences has already put its
    // prices there.
    const int firstMeal = firstMealPrice(reportType);
    QVector<int> settings;
    for (int i = 0; i < 10; ++i)
        settings << firstMeal + i << kFirstMilkPrice + i;
    for (int k = 0; k < 26; ++k)
        if (Money::readCount(aQty[k]).value > 0)
            settings << kFirstAlaCartePrice + k;
    if (m_shownPrices.isEmpty())
        takeShownPrices();
    const QMap<int, PriceShown> shown = m_shownPrices;
    vrn.PerfsMassLoad();
    vrn.PrefsReadRates();
    // From here the report uses the stored prices.
    takeShownPrices();
    QStringList lines;
    for (int setting : settings) {
        if (m_shownPrices.value(setting).charged == shown.value(setting).charged)
            continue;
        QString place = PrefsRules::settingPlace(setting);
        place[0] = place[0].toUpper();
        lines << place + QStringLiteral(": shown ") + shown.value(setting).said + QStringLiteral(", stored now ") +
                     m_shownPrices.value(setting).said;
    }
    if (lines.isEmpty())
        return {};
    // The bulk rows and their total follow the stored prices, as the report will show them.
    for (int k = 0; k < 26; ++k)
        if (Money::readCount(aQty[k]).value > 0)
            setBulkRowAmount(k);
    SumBulk();
    return QStringLiteral("Prices were saved after this report was opened:\r\r") + lines.join(QLatin1Char('\r')) +
           QStringLiteral("\r\rNothing was posted. The report now uses the stored prices: press CONTINUE again to "
                          "post with them, or close the report.");
}

bool MealPosting::commitPosting()
{
    // As the store's end of a meal posting, but telling the run whether the commit held, so that
    // the report's file and printout follow only a posting that is in the data file.
    App& a = app();
    db::Connection* c = a.RDB->RBData.get();
    if (!c || !c->inTransaction()) {
        a.RDB->SectionEndPostMeal();
        return false;
    }
    // The lock is freed by the same commit, so a posting that is in the data file never leaves
    // it held, whatever happens after.
    if (!a.RDB->LockReset() || !c->commit()) {
        a.ui().message(QStringLiteral("The Meal Report may not have been posted corectly. Please check histories and "
                                      "the summary report. If the report did not post properly you may be able to try "
                                      "again. Call Norvex with questions."));
        a.RDB->SectionRollBackPostMeal();
        return false;
    }
    // The closing message waits for the last report file, so that no pause comes between the
    // commit and the file that records it.
    return true;
}

void MealPosting::postedMessage()
{
    App& a = app();
    QString text;
    if (entryCount == 0)
        // A real run with an empty list still saves its summary (its bulk figures, or none), but
        // charged no one: it does not call that a posting.
        text = QStringLiteral("The Meal Report had no entries to post, so no account was charged; its summary was "
                              "saved.");
    else if (historyNotWritten.isEmpty())
        text = QStringLiteral("The Meal Report was posted successfully.");
    else
        text = QStringLiteral("The Meal Report was posted, but ") + QString::number(historyNotWritten.size()) +
               (historyNotWritten.size() == 1 ? QStringLiteral(" history row") : QStringLiteral(" history rows")) +
               QStringLiteral(" could not be written, for account # ") + historyNotWritten.join(QStringLiteral(", # ")) +
               QStringLiteral(". Those accounts were charged; please check their history.");
    if (const QString skipped = backupSkippedText(); !skipped.isEmpty())
        text += QLatin1Char('\r') + skipped;
    if (!renumbered.isEmpty())
        text += QLatin1Char('\r') +
                PostingMoney::postedElsewhere(renumbered,
                                              QStringLiteral("entry's account was given another number after the list "
                                                             "was loaded; it was charged under its number now"),
                                              QStringLiteral("entries' accounts were given other numbers after the list "
                                                             "was loaded; they were charged under their numbers now"));
    if (const QString gone = noLongerPendingText(); !gone.isEmpty()) {
        // What is pending now, as the main window's report buttons will count it.
        a.RDB->CountMealType();
        const qint64 pending = Trans == QLatin1String("B") ? a.B : Trans == QLatin1String("S") ? a.S : a.L;
        text += QLatin1Char('\r') + gone + QLatin1Char('\r') +
                (pending == 1 ? QStringLiteral("1 entry of this kind is still pending.")
                              : QString::number(pending) + QStringLiteral(" entries of this kind are still pending."));
    }
    a.ui().message(text);
}

QString MealPosting::noLongerPendingText() const
{
    QStringList parts;
    if (!notChargedAgain.isEmpty())
        parts << PostingMoney::postedElsewhere(
            notChargedAgain, QStringLiteral("entry had been posted at another station and was not charged again"),
            QStringLiteral("entries had been posted at another station and were not charged again"));
    if (!accountDeleted.isEmpty())
        parts << PostingMoney::postedElsewhere(
            accountDeleted,
            QStringLiteral("entry was not charged: its account was deleted after the list was loaded, and its "
                           "pending entries with it"),
            QStringLiteral("entries were not charged: their accounts were deleted after the list was loaded, and "
                           "their pending entries with them"));
    if (!removedElsewhere.isEmpty())
        parts << PostingMoney::postedElsewhere(
            removedElsewhere,
            QStringLiteral("entry was not charged: it was taken off the pending entries after the list was loaded "
                           "(voided at a till, deleted or cleared, or its account deleted)"),
            QStringLiteral("entries were not charged: they were taken off the pending entries after the list was "
                           "loaded (voided at a till, deleted or cleared, or their accounts deleted)"));
    return parts.join(QLatin1Char('\r'));
}

bool MealPosting::takeListedEntries()
{
    App& a = app();
    VRN& vrn = *a.RDB;
    postedRowIds.clear();
    if (!m_again) {
        notChargedAgain.clear();
        accountDeleted.clear();
        removedElsewhere.clear();
        renumbered.clear();
    }
    const int n = cTable ? cTable->rowCount() : 0;
    for (int r = 0; r < n; ++r) {
        const qint64 id = cTable->cell(r, VRN::MealReportRowIdColumn).toLongLong();
        if (id > 0)
            postedRowIds << id;
    }
    QVector<int> gone;
    QVector<VRN::RenumberedEntry> moved;
    if (!vrn.MealDeletePost(*cTable, &gone, &moved)) {
        // Posted entries that stayed pending would be charged again by the next report.
        const QString why = vrn.RBData ? vrn.RBData->errorMessage() : QString();
        a.ui().message(QStringLiteral("The posted entries could not be removed from the pending list, so "
                                      "nothing was posted.") +
                       (why.isEmpty() ? QString() : QStringLiteral("\rThe database said: ") + why) +
                       QStringLiteral("\rPlease try the meal report again."));
        return false;
    }
    // An entry whose account was given another number since the list was loaded is that account's
    // still: it is charged (and held, backed up and reported) under the number it has now.
    for (const VRN::RenumberedEntry& m : std::as_const(moved)) {
        renumbered << QStringLiteral("# ") + cTable->cell(m.row, 0) + QLatin1Char(' ') + cTable->cell(m.row, 1) +
                          QStringLiteral(", now # ") + m.accountID;
        cTable->setCell(m.row, 0, m.accountID);
    }
    if (gone.isEmpty())
        return true;
    // Entries another station posted, voided, deleted or cleared since this list was loaded are
    // not this run's: they leave the list, and with it the charges, the totals, the backup file
    // and the report. The closing message says what became of each.
    using Why = VRN::NoLongerPending;
    for (auto r = gone.crbegin(); r != gone.crend(); ++r) {
        const qint64 id = cTable->cell(*r, VRN::MealReportRowIdColumn).toLongLong();
        const Why why = vrn.WhyNoLongerPending(Trans, cTable->cell(*r, 0), cTable->cell(*r, 1), cTable->cell(*r, 3));
        (why == Why::Posted ? notChargedAgain : why == Why::AccountDeleted ? accountDeleted : removedElsewhere)
            .prepend(QStringLiteral("# ") + cTable->cell(*r, 0) + QLatin1Char(' ') + cTable->cell(*r, 1));
        if (!cTable->takeRow(*r)) {
            a.ui().message(QStringLiteral("The report list could not be brought up to date, so nothing was posted. "
                                          "Please open the meal report again."));
            return false;
        }
        postedRowIds.removeOne(id);
    }
    if (cTable->rowCount() == 0) {
        a.ui().message(noLongerPendingText() +
                       QStringLiteral("\rNo entry of this report was still pending, so nothing was posted."));
        return false;
    }
    return true;
}

bool MealPosting::skipPostedBackupEntries()
{
    App& a = app();
    if (!m_again) {
        alreadyPosted.clear();
        stillPending.clear();
        chargedRenumbered.clear();
        otherHolder.clear();
        ownRecordGone.clear();
        notedEntries.clear();
    }
    if (!cTable)
        return true;
    // A backup file holds entries that a posting took off the pending list. Posted, they are in
    // the History; if that posting was undone they are pending again and the meal report posts
    // them. Either way charging them from the backup would charge them twice, and the child who
    // was given the number since would pay for them.
    QVector<VRN::BackupEntryFound> found;
    if (!a.RDB->BackupEntriesPosted(*cTable, Trans, &found)) {
        a.ui().message(QStringLiteral("The entries of the backup could not be compared with the history and the pending "
                                      "entries, so nothing was posted. Please try again."));
        return false;
    }
    if (found.isEmpty())
        return true;
    std::sort(found.begin(), found.end(), [](const auto& x, const auto& y) { return x.row < y.row; });
    using Where = VRN::BackupEntryFound::Where;
    for (auto f = found.crbegin(); f != found.crend(); ++f) {
        QString entry = listedEntry(f->row);
        if (!f->numberNow.isEmpty())
            entry += QStringLiteral(" (now # ") + f->numberNow + QLatin1Char(')');
        if (f->where == Where::Unposted) {
            // Never posted: its own account pays for it, under the number it has now, decided
            // from the number the file lists it by each time the run begins.
            cTable->setCell(f->row, 0, numberToCharge(f->row, f->numberNow));
            if (!f->numberNow.isEmpty())
                noteOnce(chargedRenumbered, f->row, entry);
            continue;
        }
        if (f->where == Where::OtherHolder || f->where == Where::Gone)
            entry += numberHeldNow(f->row, f->nameNow);
        noteOnce(f->where == Where::History    ? alreadyPosted
                 : f->where == Where::Pending  ? stillPending
                 : f->where == Where::Gone     ? ownRecordGone
                                               : otherHolder,
                 f->row, entry);
        if (!cTable->takeRow(f->row)) {
            a.ui().message(QStringLiteral("The report list could not be brought up to date, so nothing was posted. "
                                          "Please load the backup again."));
            return false;
        }
    }
    if (cTable->rowCount() == 0) {
        a.ui().message(backupSkippedText() +
                       QStringLiteral("\rNo entry of this backup was left to post, so nothing was posted."));
        return false;
    }
    return true;
}

QString MealPosting::backupSkippedText() const
{
    QStringList parts;
    if (!alreadyPosted.isEmpty())
        parts << PostingMoney::postedElsewhere(alreadyPosted,
                                               QStringLiteral("entry had been posted already and was not charged again"),
                                               QStringLiteral("entries had been posted already and were not charged again"));
    if (!stillPending.isEmpty())
        parts << PostingMoney::postedElsewhere(
            stillPending, QStringLiteral("entry is still pending and was not charged from the backup; the meal report posts it"),
            QStringLiteral("entries are still pending and were not charged from the backup; the meal report posts them"));
    if (!chargedRenumbered.isEmpty())
        parts << PostingMoney::postedElsewhere(
            chargedRenumbered,
            QStringLiteral("entry had never been posted and was charged to its account under the number the account "
                           "has now"),
            QStringLiteral("entries had never been posted and were charged to their accounts under the numbers the "
                           "accounts have now"));
    if (!otherHolder.isEmpty())
        parts << PostingMoney::postedElsewhere(
            otherHolder,
            QStringLiteral("entry was not charged: its number belongs to an account of another name now; please check "
                           "before charging it by hand"),
            QStringLiteral("entries were not charged: their numbers belong to accounts of other names now; please "
                           "check before charging them by hand"));
    if (!ownRecordGone.isEmpty())
        parts << PostingMoney::postedElsewhere(
            ownRecordGone,
            QStringLiteral("entry was not charged: the account that held its number at the sale is gone; please "
                           "check before charging it by hand"),
            QStringLiteral("entries were not charged: the accounts that held their numbers at the sale are gone; "
                           "please check before charging them by hand"));
    return parts.join(QLatin1Char('\r'));
}

bool MealPosting::holdListedAccounts()
{
    App& a = app();
    QStringList ids;
    const int n = cTable ? cTable->rowCount() : 0;
    for (int r = 0; r < n; ++r)
        ids << cTable->cell(r, 0);
    if (a.RDB->HoldForPosting(ids, a.FamilyBalance))
        return true;
    a.ui().message(QStringLiteral("The accounts of this report could not be held for the posting, so nothing was "
                                  "posted. Please try the meal report again."));
    return false;
}

bool MealPosting::ContinueMealReport_Action()
{
    App& a = app();
    const MealPosting fresh = *this;
    // Begun again after a question: what the run found of the list (the entries it took off, the
    // numbers it changed) stays with the list and is said at the end; everything else begins anew.
    const auto again = [&] {
        QStringList* const lists[] = {&notChargedAgain, &accountDeleted,    &removedElsewhere, &renumbered,
                                      &alreadyPosted,   &stillPending,      &chargedRenumbered, &otherHolder,
                                      &ownRecordGone,   &rebuiltRenumbered, &rebuiltNeverPosted, &notedEntries};
        QVector<QStringList> found;
        for (const QStringList* list : lists)
            found << *list;
        dropBackup();
        static_cast<MealPosting&>(*this) = fresh;
        for (int i = 0; i < found.size(); ++i)
            *lists[i] = found[i];
        m_again = true;
    };
    const auto left = [&](const QString& answer) {
        // Nothing was posted: the run was undone before the question.
        a.MealPostError = 1;
        m_left = true;
        a.LastReportFlag = false;
        a.Which.clear();
        a.BackupPath.clear();
        a.loadingBackup = false;
        m_windowClosed = true;
        closeWindow();
        if (answer == QLatin1String("Abort Report"))
            a.quit();
    };
    return m_questions.run(a.ui(), {QStringLiteral("Abort Report"), QStringLiteral("Exit Post Process")},
                           [this] { return postOnce(); }, again, left);
}

bool MealPosting::postOnce()
{
    App& a = app();
    VRN& vrn = *a.RDB;
    GetTodaysDate();
    if (!workerFieldsClean()) {
        // The summary record separates its fields by "*" and is one line.
        a.ui().message(QStringLiteral("The worker counts may not hold a \"*\" or a line break. Please correct them and "
                                      "press CONTINUE again."));
        return false;
    }
    // Counts beyond any school's day would only overflow the totals and the deposits.
    if (!typedCountsClean() || !bulkCountsPriced())
        return false;
    // A price setting that failed its check is used for nothing: no entry is charged until it is
    // corrected.
    if (const QString unusable = vrn.UnusableSettingsMessage(VRN::SettingsShown::Prices); !unusable.isEmpty()) {
        a.ui().message(unusable + QStringLiteral(" Correct it in Preferences, then press CONTINUE again; nothing was posted."));
        return false;
    }
    // Asked before the run takes anything: whether a rebuilt report posts its summary.
    if (!isTrial() && Rebuild && !m_questions.answered(QStringLiteral("summary"))) {
        platform::Question q;
        q.message =
            QStringLiteral("You seem to be posting from a rebuilt meal. Do you want to post a summary for this report?");
        q.buttons = {QStringLiteral("Yes"), QStringLiteral("No")};
        q.icon = platform::Icon::Note;
        m_questions.answer(QStringLiteral("summary"), a.ui().ask(q));
    }
    const QString externals = a.ExternalsLocation;
    if (!vrn.TakePostingLock())
        return false;
    auto releaseLock = [&] { vrn.GivePostingLockBack(); };
    auto clearSelectors = [&] {
        a.LastReportFlag = false;
        a.Which.clear();
        a.BackupPath.clear();
        a.loadingBackup = false;
    };
    if (externals.isEmpty() || !QDir(externals).exists()) {
        a.ui().message(QStringLiteral("The externals folder \"") + externals +
                       QStringLiteral("\" cannot be found. The program will now quit."));
        releaseLock();
        a.quit();
        return true;
    }
    // The prices are read again under the lock: a price saved at another station since the report
    // was opened is named before anything is charged, with nothing held while it is said.
    if (const QString changed = pricesSavedSinceShown(); !changed.isEmpty()) {
        releaseLock();
        a.ui().message(changed);
        return false;
    }
    hideContinue();
    a.LastReportFlag = true;
    DateLong = EFLongDate;
    DateShort = EFShortDate;
    DateTime = EFLongTime;
    a.DateLongDate = DateLong;
    a.DateShortDate = DateShort;
    a.DateLongTime = DateTime;
    SumBulk();
    vrn.SectionBeginPostMeal();
    const bool trial = isTrial();
    bool aborted = false;
    if (!vrn.RBData || !vrn.RBData->inTransaction()) {
        // Entries taken off the pending list outside a transaction could not be given back.
        a.ui().message(QStringLiteral("The meal report could not begin its posting, so nothing was posted. Please try "
                                      "the meal report again."));
        aborted = true;
    } else if (!trial && !loadingBackup) {
        // The listed entries are taken off the pending list first, under the lock and inside the
        // transaction, so that the list backup file holds exactly the entries this run charges.
        // A rebuilt list's entries from the file are held against the history and the pending
        // entries before that, while the listed pending entries are pending still.
        if ((Rebuild && !compareRebuiltEntries(true)) || !takeListedEntries() || !BackupMeal()) {
            // Nothing is posted without its backup: undo, free the lock, and stop.
            aborted = true;
        }
    } else if (!trial && !skipPostedBackupEntries()) {
        aborted = true;
    }
    if (!aborted && !trial && !holdListedAccounts())
        aborted = true;
    bool committed = false;
    if (!aborted) {
        a.MealPostError = 0;
        PostMeal();
        if (a.MealPostError == 0 && !stopped() && !a.ending())
            committed = commitPosting();
        else
            vrn.SectionRollBackPostMeal();
    } else {
        vrn.SectionRollBackPostMeal();
        m_left = true;
    }
    a.RestoreDate();
    if (!committed)
        releaseLock();
    vrn.LockRelease();
    if (m_questions.stopped())
        return true;
    // The report's file and printout follow a posting that holds: a committed run or a trial.
    if ((committed || (trial && a.MealPostError == 3)) && !m_left) {
        const qint64 count = entryCount;
        bool printed = false;
        // The guests' and the bulk a la carte money join the totals before the last report file
        // is written: a reprint from it shows the totals of the printed report.
        TrayMilkAmt = plus(plus(plus(TrayMilkAmt, GuestChildAmount), GuestAdultAmount), AlaCarteAmount);
        TrayAmt = plus(plus(TrayAmt, GuestChildAmount), GuestAdultAmount);
        try {
            reportFile = SaveMeal(count);
        } catch (const std::exception&) {
            reportFile.clear();
        }
        if (committed)
            postedMessage();
        try {
            printed = doMealReport(count);
        } catch (const std::exception&) {
            printed = false;
        }
        if (!printed)
            a.ui().message((trial ? QStringLiteral("The trial report was not printed.")
                                  : QStringLiteral("The Meal Report was posted, but it was not printed.")) +
                           (reportFile.isEmpty()
                                ? QStringLiteral(" Its last report file could not be written either; the list backup "
                                                 "file in the RptBackup folder holds its entries.")
                                : QStringLiteral(" Its last report file is \"") + reportFile +
                                      QStringLiteral("\"; it can be printed from the Last Report Manager.")));
    }
    clearSelectors();
    if (!m_windowClosed) {
        m_windowClosed = true;
        closeWindow();
    }
    return true;
}
