#pragma once

#include <QString>
#include <array>

// The choice of the year-end clearing: the eight options, the step text the clearing run reads,
// the explanation that restates every choice, and the question asked before anything is cleared.
namespace YearEndSteps {

// The options in the order of their step digits "1" to "8".
enum Option { ClearTotals, Clearbalance, ClearFamTotals, ClearFamBal, ClearHistory, ClearSummaries,
              PostHistoryBalance, ClearExternals, OptionCount };

using Choice = std::array<bool, OptionCount>;

// One digit per checked option, always in ascending order ("" when none is checked).
QString stepText(const Choice& checked);

// One sentence per option, for its state, each followed by a blank line; the two family options
// only while the school keeps family balances. The paragraphs follow the options from top to
// bottom of the window (the carry-over row before the summaries), not the digit order.
QString explanation(const Choice& checked, bool familyBalance);
// The sentence of one option in one state.
QString sentence(Option option, bool checked);

// The question asked before the run: what each chosen step will do, with the cut-off dates
// ("yyyy-mm-dd") of the history and the summaries.
QString confirmation(const QString& steps, const QString& historyDate, const QString& summariesDate);

}  // namespace YearEndSteps
