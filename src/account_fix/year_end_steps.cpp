/*
 * Turns the set of checked options into text, without touching any window or database. stepText()
 * gives the compact form, one digit per checked option, which is what the clearing run receives.
 * explanation() describes every option, checked or not, while confirmation() starts from the
 * digits and lists only what will happen. The digits tie these together: the order of the Option
 * values, the cases in confirmation() and the code that carries out the steps must agree.
 */
#include "account_fix/year_end_steps.h"

#include <QStringList>

namespace YearEndSteps {

QString stepText(const Choice& checked)
{
    QString out;
    // The digit is the option's index plus one, and digits come out in rising order. With only
    // ClearTotals (index 0) and PostHistoryBalance (index 6) checked, the result is "17"; with
    // nothing checked it is empty. One character per option works for nine options at most, since
    // the character after '9' is no longer a digit.
    for (int i = 0; i < OptionCount; ++i)
        if (checked[i])
            out += QChar(char16_t(u'1' + i));
    return out;
}

QString sentence(Option option, bool checked)
{
    // There is no default case, so a compiler can warn when a new option has no sentence.
    // OptionCount is listed only to complete the switch and gives an empty string.
    switch (option) {
    case ClearTotals:
        return checked ? QStringLiteral("ACCOUNT TOTALS will be cleared for the new year (Best Option). This will not "
                                        "affect money in STUDENT ACCOUNTS.")
                       : QStringLiteral("ACCOUNT TOTALS will not be cleared for next year. This might make things a "
                                        "little confusing for next year.");
    case Clearbalance:
        return checked ? QStringLiteral("You will be clearing ACCOUNT BALANCES. No money will be left in STUDENT accounts.")
                       : QStringLiteral("ACCOUNT BALANCES will remain as is. This money will be available to STUDENTS "
                                        "next year.");
    case ClearFamTotals:
        return checked ? QStringLiteral("FAMILY TOTALS will be cleared for the new year (Best Option). This will not "
                                        "affect money in FAMILY ACCOUNTS.")
                       : QStringLiteral("FAMILY TOTALS will not be cleared for next year. This might make things a "
                                        "little confusing for next year.");
    case ClearFamBal:
        return checked ? QStringLiteral("You will be clearing FAMILY BALANCES. No money will be left in FAMILY accounts.")
                       : QStringLiteral("FAMILY BALANCES will remain as is. This money will be available to FAMILIES "
                                        "next year.");
    case ClearHistory:
        return checked ? QStringLiteral("HISTORY will be cleared from the date in the Date Selector backward. To leave "
                                        "some history in the history account, choose a new date in the date selector "
                                        "as your HISTORY CLEAR date.")
                       : QStringLiteral("No HISTORY will be cleared. This is not advisable for year-end house keeping. "
                                        "Accumulated histories make for a large data file creating possible "
                                        "difficulties in the future.");
    case ClearSummaries:
        return checked ? QStringLiteral("All SUMMARY information will be cleared for the new year from the date in the "
                                        "date selector back, preserving any summaries from the date selector forward.")
                       : QStringLiteral("SUMMARIES will be carried over for the year. This could contribute to "
                                        "excessive data file size. Use with caution.");
    case PostHistoryBalance:
        return checked ? QStringLiteral("An entry will be made in history showing the beginning balance carried over "
                                        "for the year.")
                       : QStringLiteral("No carry over balance will be recorded in history.");
    case ClearExternals:
        return checked ? QStringLiteral("The ZRExternals folder will be emptied.")
                       : QStringLiteral("The ZR Externals folder will not be emptied. This could contribute to loss "
                                        "of hard drive space. Unless you have a good reason to do so, the ZRExternals "
                                        "folder should be cleared each year.");
    case OptionCount:
        break;
    }
    return {};
}

QString explanation(const Choice& checked, bool familyBalance)
{
    const QString separator = QStringLiteral("\n\n");
    QString out;
    // This is reading order, not digit order: the carry-over entry is explained right after the
    // history it belongs to, ahead of the summaries. An option added to the enum must be added
    // here too, or it is never explained.
    for (Option o : {ClearTotals, Clearbalance, ClearFamTotals, ClearFamBal, ClearHistory, PostHistoryBalance,
                     ClearSummaries, ClearExternals}) {
        // A school without family balances gets six sentences instead of eight, matching the two
        // boxes the window disables.
        if (!familyBalance && (o == ClearFamTotals || o == ClearFamBal))
            continue;
        // The separator follows each sentence, the last one included, so the text ends with a
        // blank line.
        out += sentence(o, checked[o]) + separator;
    }
    return out;
}

QString confirmation(const QString& steps, const QString& historyDate, const QString& summariesDate)
{
    QStringList lines;
    // One line is written per known digit, in the order of the string; "17" gives the account
    // totals line and then the balance line. Other characters are skipped. Family digits aren't
    // filtered here, so the caller must not pass them when family balances are off.
    for (const QChar digit : steps) {
        switch (digit.unicode()) {
        case '1':
            lines << QStringLiteral("- Clear the account totals (counters, deposit totals, last deposit and dates).");
            break;
        case '2':
            lines << QStringLiteral("- Set every student account balance to zero.");
            break;
        case '3':
            lines << QStringLiteral("- Clear the family totals.");
            break;
        case '4':
            lines << QStringLiteral("- Set every family balance to zero.");
            break;
        case '5':
            // The two dates are worded differently on purpose: the history date itself is kept,
            // while the summaries date is included in what goes. Each date appears only if its
            // digit is present.
            lines << QStringLiteral("- Delete the history of the days before ") + historyDate + QLatin1Char('.');
            break;
        case '6':
            lines << QStringLiteral("- Delete the monthly summaries up to and including ") + summariesDate +
                         QLatin1Char('.');
            break;
        case '7':
            // The wording matters when 2 or 4 is also chosen: the recorded amount is the balance
            // before it is set to zero, although 7 comes later in the string.
            lines << QStringLiteral("- Record each balance as it stands before this clearing as a \"Year End Balance\" "
                                    "history item.");
            break;
        case '8':
            lines << QStringLiteral("- Delete the ZRExternals folder (the program then shuts down).");
            break;
        default:
            break;
        }
    }
    // Tests the lines and not the steps, so a string holding only unknown characters also counts
    // as nothing to clear.
    if (lines.isEmpty())
        return QStringLiteral("No option is checked: nothing will be cleared. The data file will only be compacted.");
    return QStringLiteral("The year-end clearing will:\n") + lines.join(QLatin1Char('\n')) +
           QStringLiteral("\n\nThis cannot be undone. Make a backup first if you have not.");
}

}  // namespace YearEndSteps
