// The words of a table restore: its question, built from the plan's difference, and its closing
// note. Each paragraph is one matter, ends with a full stop and stands apart from the next.
#include "store/restore/table_restore_words.h"

#include "app/money.h"

namespace TableRestoreWords {

namespace {

using TableRestorePlan::isTable;

using TableRestorePlan::Plan;

// The count is printed in front of either form, and 1 alone takes the singular, so 0 reads as
// several ("0 rows"). Callers may pass more than a noun: counted(1, "goes up by ", "go up by ")
// gives "1 goes up by ", which keeps the verb in step with the number.
QString counted(qsizetype n, const QString& one, const QString& many)
{
    return QString::number(n) + QLatin1Char(' ') + (n == 1 ? one : many);
}

// The kind of record the table holds, for one and for several.
struct Kind {
    // Both words stand in lower case and without an article, since callers set them in the middle
    // of a sentence behind a number or "the".
    QString one, many;
};
// Any table other than Students and Summaries falls through to the family words, Meal and History
// included. question() asks for the kind before it knows which paragraphs it will write, so a
// paragraph about entries or history rows must bring its own nouns and leave these alone. A
// further table with records of its own needs a branch here.
Kind kindOf(const QString& table)
{
    return isTable(table, "Students")    ? Kind{QStringLiteral("account"), QStringLiteral("accounts")}
           : isTable(table, "Summaries") ? Kind{QStringLiteral("summary"), QStringLiteral("summaries")}
                                         : Kind{QStringLiteral("family"), QStringLiteral("families")};
}

// The history rows a cleared History loses, by kind, and what keeps them.
QString historyRemovals(const TableRestorePlan::HistoryByKind& gone)
{
    // The words for one row and for several part again at the end, because "that row ... it" and
    // "those rows ... them" must agree with the count named at the start. question() calls this
    // for a count above 0.
    return QStringLiteral("Restoring this file with \"Clear Table First\" removes ") +
           counted(gone.rows, QStringLiteral("history row"), QStringLiteral("history rows")) +
           QStringLiteral(" that the backup does not hold: ") + gone.inWords() +
           (gone.rows == 1 ? QStringLiteral(". The balances keep what that row posted: statements and claims made from "
                                            "the history will no longer show it.")
                           : QStringLiteral(". The balances keep what those rows posted: statements and claims made from "
                                            "the history will no longer show them."));
}

// Builds one sentence in layers: the count and the names, then what goes along after ", with",
// then the clauses behind semicolons, then the full stop. One family gone whose members have
// accounts reads "... removes 1 family that the backup does not hold: (its name); the accounts of
// its members are unlinked from it." The plan must hold at least one removed record.
QString removals(const QString& table, const Plan& plan)
{
    const TableRestorePlan::Difference& d = plan.difference;
    const TableRestorePlan::Belongs& b = plan.belongs;
    // Singular or plural follows the number of records removed, not the number of their
    // belongings: the flags in Belongs say that something is there, not how much.
    const bool one = d.removed.size() == 1;
    QString sentence = QStringLiteral("Restoring this file with \"Clear Table First\" removes ") +
                       counted(d.removed.size(), kindOf(table).one, kindOf(table).many) +
                       QStringLiteral(" that the backup does not hold: ") + someRecords(d.removed);
    // Two lists, because they join differently: what is in "with" belongs to the opening
    // statement, while a clause has a verb of its own and is set off by a semicolon.
    QStringList with, clauses;
    if (b.listPlace)
        with << (one ? QStringLiteral("its places in family lists") : QStringLiteral("their places in family lists"));
    if (!with.isEmpty())
        sentence += QStringLiteral(", with ") + with.join(QStringLiteral(" and "));
    if (d.removedBalances)
        clauses << (one ? QStringLiteral("its balance goes with it") : QStringLiteral("their balances go with them"));
    // A delete keeps a record's applications and photo apart, for the record to take back.
    if (b.application || b.photo) {
        // Applications stay plural even for one record, as the flag does not tell how many there
        // are; the photo is singular for one record.
        const QString applications = one ? QStringLiteral("its applications") : QStringLiteral("their applications");
        const QString photo = one ? QStringLiteral("its photo") : QStringLiteral("their photos");
        // Chooses the verb for what is kept apart. One record with a photo alone gives "its photo
        // is kept apart, as a delete keeps it"; one record with both gives "its applications and
        // its photo are kept apart, as a delete keeps them"; two records with photos give "their
        // photos are kept apart". Applications alone count as one thing here, so the test below
        // also asks for them, to get "are".
        const bool several = !one || (b.application && b.photo);
        clauses << (b.application && b.photo ? applications + QStringLiteral(" and ") + photo
                    : b.application          ? applications
                                             : photo) +
                       (several || b.application ? QStringLiteral(" are kept apart, as a delete keeps them")
                                                 : QStringLiteral(" is kept apart, as a delete keeps it"));
    }
    if (b.member)
        clauses << (one ? QStringLiteral("the accounts of its members are unlinked from it")
                        : QStringLiteral("the accounts of their members are unlinked from them"));
    // The clauses carry no punctuation of their own: the semicolon comes in front of each here and
    // the full stop once after the last, so a new clause must be added without either.
    for (const QString& clause : std::as_const(clauses))
        sentence += QStringLiteral("; ") + clause;
    return sentence + QLatin1Char('.');
}

// The first few sentences of a list and how many more ("... And 3 more.").
QString someSentences(const QStringList& sentences)
{
    // The same limit as in someRecords(), so that sentences and names are cut at the same length.
    // A list of exactly this length is shown whole, with nothing added; an empty list gives an
    // empty text.
    constexpr qsizetype shownMost = TableRestorePlan::Listed::Shown;
    return sentences.mid(0, shownMost).join(QLatin1Char(' ')) +
           (sentences.size() > shownMost
                ? QStringLiteral(" And ") + QString::number(sentences.size() - shownMost) + QStringLiteral(" more.")
                : QString());
}

// What records taken away leave in the history under numbers that other records take, which
// those will show as their own: "Under the ID 1029, which the restore takes from 1029 Doe, Nora
// and gives to 1129 OBrien, Mia, the history holds 1 row: 1 lunch of 2.50; 1129 OBrien, Mia will
// show it as its own in statements and claims."
QString historyLeft(const QString& table, const QVector<TableRestorePlan::Belongs::HistoryLeft>& left)
{
    // One sentence for each number that changes hands, gathered first so that someSentences() can
    // cut a long list between sentences and never inside one.
    QStringList sentences;
    for (const TableRestorePlan::Belongs::HistoryLeft& h : left) {
        // Counts the history rows under this number, not the numbers in the list: it decides
        // between "show it" and "show them" at the end of the sentence.
        const bool one = h.rows.rows == 1;
        // The new holder (h.by) is named twice on purpose: once as the one who gets the number,
        // and again as the one whose statements will show rows that another record left.
        sentences << (isTable(table, "Students") ? QStringLiteral("Under the ID ") : QStringLiteral("Under the family ID ")) +
                         h.number + QStringLiteral(", which the restore takes from ") + h.from +
                         QStringLiteral(" and gives to ") + h.by + QStringLiteral(", the history holds ") +
                         counted(h.rows.rows, QStringLiteral("row"), QStringLiteral("rows")) + QStringLiteral(": ") +
                         h.rows.inWords() + QStringLiteral("; ") + h.by +
                         (one ? QStringLiteral(" will show it as its own in statements and claims.")
                              : QStringLiteral(" will show them as its own in statements and claims."));
    }
    return someSentences(sentences);
}

// More and less apart: a change up never hides one down. Of records brought back (back), against
// the last balance their history shows.
QString balances(const QString& table, const TableRestorePlan::BalancesMoved& d, bool back)
{
    // The sentence covers both directions, so the singular needs a total of 1. The caller makes
    // sure that the total is above 0; with none moved there would be no figure to tell.
    const qsizetype all = d.up + d.down;
    const Kind kind = kindOf(table);
    const bool one = all == 1;
    // Empty for records that stay in the table, so that the same sentence serves both uses: "The
    // balance of 1 account goes back ..." and "The balance of 1 account it brings back goes back
    // ...".
    const QString broughtBack = back ? QStringLiteral(" it brings back") : QString();
    QString sentence = one ? QStringLiteral("The balance of 1 ") + kind.one + broughtBack +
                                 QStringLiteral(" goes back to the backup's figure")
                           : QStringLiteral("The balances of ") + counted(all, kind.one, kind.many) + broughtBack +
                                 QStringLiteral(" go back to the backup's figures");
    // A record brought back has no stored balance to be set against, so the sentence must say what
    // its difference is measured from. For a record that is stored now, the difference is from the
    // balance it has, and nothing is added.
    const QString than = !back ? QString()
                         : one ? QStringLiteral(" than the last balance its history shows")
                               : QStringLiteral(" than the last balances their history shows");
    // With a total of 1, exactly one of up and down is 1, so testing d.up settles the direction
    // and which sum to read: up = 1, down = 0 and upCents = 250 tell 250 cents "more". With
    // several, a single direction gives one sum "in all". Both directions give two sums: up = 2
    // and down = 1 read "2 go up by ... in all, 1 goes down by ...", where the single one needs no
    // "in all".
    if (one)
        sentence += QStringLiteral(", ") + Money::plain(d.up ? d.upCents : d.downCents) +
                    (d.up ? QStringLiteral(" more") : QStringLiteral(" less")) + than;
    else if (d.down == 0)
        sentence += QStringLiteral(", ") + Money::plain(d.upCents) + QStringLiteral(" more in all") + than;
    else if (d.up == 0)
        sentence += QStringLiteral(", ") + Money::plain(d.downCents) + QStringLiteral(" less in all") + than;
    else
        sentence += QStringLiteral(": ") + counted(d.up, QStringLiteral("goes up by "), QStringLiteral("go up by ")) +
                    Money::plain(d.upCents) + (d.up == 1 ? QString() : QStringLiteral(" in all")) + QStringLiteral(", ") +
                    counted(d.down, QStringLiteral("goes down by "), QStringLiteral("go down by ")) +
                    Money::plain(d.downCents) + (d.down == 1 ? QString() : QStringLiteral(" in all"));
    // The names stand in brackets, as the sentence goes on after them; without names the brackets
    // are left out too.
    if (!d.records.isEmpty())
        sentence += QStringLiteral(" (") + someRecords(d.records) + QLatin1Char(')');
    return sentence + (one ? QStringLiteral("; what was posted to it since stays in its history.")
                           : QStringLiteral("; what was posted to them since stays in their history."));
}

// One kind of change the restore writes back into records it keeps: "It puts back the backup's
// status of 1 account: 101 Lane, Leo: F becomes P1."
QString writtenBack(const QString& table, const QString& what, const QString& whatMany,
                    const TableRestorePlan::Listed& records)
{
    // The plural of the thing and the plural of the record both hang on the number of records. A
    // caller whose word is plural even for one record, such as "figures" or "names", passes it
    // twice. The list must not be empty, or the sentence would speak of 0 records.
    const Kind kind = kindOf(table);
    return QStringLiteral("It puts back the backup's ") + (records.size() == 1 ? what : whatMany) + QStringLiteral(" of ") +
           counted(records.size(), kind.one, kind.many) + QStringLiteral(": ") + someRecords(records) + QLatin1Char('.');
}

}  // namespace

// For a list that holds all its records: the cut is made here. The text has no full stop, so that
// callers can end the sentence or go on with it.
QString someRecords(const QStringList& records)
{
    // mid() takes what there is when the list is shorter than this, so no length check is needed
    // before it; the rest is counted only when the list is longer.
    constexpr qsizetype shown = TableRestorePlan::Listed::Shown;
    QString text = records.mid(0, shown).join(QStringLiteral("; "));
    if (records.size() > shown)
        text += QStringLiteral("; and ") + QString::number(records.size() - shown) + QStringLiteral(" more");
    return text;
}

// For a Listed, whose size() may be greater than the number of names first() gives. The text and
// its punctuation match the other overload, so callers can use either kind of list in the same
// sentence.
QString someRecords(const TableRestorePlan::Listed& records)
{
    // The rest is counted against the names really given, not against the limit: 8 records with 5
    // names given end in "; and 3 more".
    QString text = records.first().join(QStringLiteral("; "));
    if (records.size() > records.first().size())
        text += QStringLiteral("; and ") + QString::number(records.size() - records.first().size()) +
                QStringLiteral(" more");
    return text;
}

// The text is more than a message. The restore keeps the question that was agreed to, plans again
// afterwards, and asks once more if the new text differs; an empty text means that nothing is
// asked. So what needs an agreement must show in these words, and the same plan must give the same
// words.
QString question(const QString& table, const Plan& plan)
{
    // A number the file corrected beside a key that the restore follows is said even where the
    // restore changes nothing: the correction is not made. So is what stays apart.
    if (!TableRestorePlan::changesAnything(plan) && plan.difference.keyOverNumber.isEmpty() &&
        plan.difference.leftApart.isEmpty())
        return {};
    const TableRestorePlan::Difference& d = plan.difference;
    const Kind kind = kindOf(table);
    // One string for each paragraph, in the order they are read: what is lost comes first, then
    // how the rows were matched, then what is written back. The list being empty at the end is
    // what calls up the general sentence.
    QStringList said;
    // The restore fills historyGone for the History table when it is cleared first, so this
    // paragraph does not appear for other tables.
    if (plan.historyGone.rows > 0)
        said << historyRemovals(plan.historyGone);
    if (!d.removed.isEmpty())
        said << removals(table, plan);
    if (!plan.renamed.isEmpty()) {
        // The plan gives these as phrases without a capital or a full stop; both are added here
        // because each stands as a sentence of its own: "abc" becomes "Abc.".
        QStringList sentences;
        for (const QString& r : plan.renamed)
            sentences << r.left(1).toUpper() + r.mid(1) + QLatin1Char('.');
        // The order carries the meaning: why numbers are all there is to match by, which numbers
        // now stand under other names, and then what agreeing will do to them.
        said << QStringLiteral("The file does not say that this data file wrote it: its rows are matched by number, "
                               "and it holds numbers under other names than are stored now. ") +
                    someSentences(sentences) + QStringLiteral(" Restoring it writes the backup's rows under those numbers.");
    }
    // Meal rows are pending entries and not records, and kindOf() has no word for them, so the
    // noun is chosen here.
    if (!plan.keysOfOthers.isEmpty())
        said << QStringLiteral("The file's keys name other records here than its rows (a copy of this data file gives "
                               "the keys it has not given yet to records of its own): ") +
                    someRecords(plan.keysOfOthers) + QStringLiteral(". Restoring it stores those rows as ") +
                    (isTable(table, "Meal") ? QStringLiteral("entries") : QStringLiteral("records")) +
                    QStringLiteral(" of their own.");
    // Follows the key and not the number, and says so, since the reader sees a corrected number in
    // the file that will not take effect. This list alone is enough to bring up the question, even
    // with no change to agree to.
    if (!d.keyOverNumber.isEmpty())
        said << QStringLiteral("The file names ") +
                    (d.keyOverNumber.size() == 1 ? QStringLiteral("a record by a number that another record holds now, "
                                                                  "and says beside it which record it means; the "
                                                                  "restore follows the record it means: ")
                                                 : QStringLiteral("records by numbers that other records hold now, "
                                                                  "and says beside each which record it means; the "
                                                                  "restore follows the records they mean: ")) +
                    someRecords(d.keyOverNumber) + QLatin1Char('.');
    // The names come ready as one text in entriesDeleted, while the count is taken from
    // plan.removed; explanation() uses the same pair, so its "it" or "them" agrees with the number
    // told here.
    if (!plan.entriesDeleted.isEmpty())
        said << QStringLiteral("Restoring this file with \"Clear Table First\" deletes ") +
                    counted(plan.removed.size(), QStringLiteral("pending entry"), QStringLiteral("pending entries")) +
                    QStringLiteral(" that the backup does not hold, which no report will post then: ") +
                    plan.entriesDeleted + QLatin1Char('.');
    if (!d.entriesChanged.isEmpty())
        said << QStringLiteral("It writes back ") +
                    counted(d.entriesChanged.size(), QStringLiteral("pending entry as the backup holds it"),
                            QStringLiteral("pending entries as the backup holds them")) +
                    QStringLiteral(": ") + someRecords(d.entriesChanged) + QLatin1Char('.');
    // entriesAdded is already put into words by the plan, so there is no list to cut and no count
    // to choose a singular by; the plural stands for one entry too.
    if (!d.entriesAdded.isEmpty())
        said << QStringLiteral("It adds pending entries that are not stored now, which the next reports post: ") +
                    d.entriesAdded + QLatin1Char('.');
    // "Of them" points back to the entries added in the paragraph just before, so no other
    // paragraph may come between the two.
    if (!d.entriesUnheld.isEmpty())
        said << (d.entriesUnheld.size() == 1
                     ? QStringLiteral("Of them, 1 entry names a number that no account or family holds now, which no "
                                      "report posts until the number is given again, and then to the record given it: ")
                     : QStringLiteral("Of them, ") + QString::number(d.entriesUnheld.size()) +
                           QStringLiteral(" entries name numbers that no account or family holds now, which no report "
                                          "posts until the numbers are given again, and then to the records given them: ")) +
                    someRecords(d.entriesUnheld) + QLatin1Char('.');
    // The relative clause goes into both forms handed to counted(), to keep "is" and "are" with
    // their nouns. The summaries that stand beside stored ones are told inside the same paragraph,
    // since their "Of them" means the records added just before; they are therefore not told when
    // nothing is added.
    if (!d.added.isEmpty())
        said << QStringLiteral("It adds ") +
                    counted(d.added.size(), kind.one + QStringLiteral(" that is not stored now"),
                            kind.many + QStringLiteral(" that are not stored now")) +
                    QStringLiteral(": ") + someRecords(d.added) + QLatin1Char('.') +
                    (d.addedBeside.isEmpty() ? QString()
                     : d.addedBeside.size() == 1
                         ? QStringLiteral(" Of them, 1 stands beside a summary stored for the same kind and day, and the "
                                          "monthly summaries will count both: ") +
                               someRecords(d.addedBeside) + QLatin1Char('.')
                         : QStringLiteral(" Of them, ") + QString::number(d.addedBeside.size()) +
                               QStringLiteral(" stand beside summaries stored for the same kind and day, and the monthly "
                                              "summaries will count both of each: ") +
                               someRecords(d.addedBeside) + QLatin1Char('.'));
    // Figures, statuses and names each get a paragraph of their own through the same helper; a
    // record with several kinds of change is named under each of them.
    if (!d.figures.isEmpty())
        said << writtenBack(table, QStringLiteral("figures"), QStringLiteral("figures"), d.figures);
    if (!d.statuses.isEmpty())
        said << writtenBack(table, QStringLiteral("status"), QStringLiteral("statuses"), d.statuses);
    if (!d.names.isEmpty())
        said << writtenBack(table, QStringLiteral("names"), QStringLiteral("names"), d.names);
    // Says accounts outright instead of using the table's kind, because the family changes for an
    // account even when another table is being restored.
    if (!d.moves.isEmpty())
        said << QStringLiteral("It changes the family of ") +
                    counted(d.moves.size(), QStringLiteral("account"), QStringLiteral("accounts")) + QStringLiteral(": ") +
                    someRecords(d.moves) + QLatin1Char('.');
    // The backup's number, which may be a renumbering made here since or one made in a copy before
    // the backup: said as what the restore does, never as what happened.
    if (!plan.renumbered.isEmpty())
        said << QStringLiteral("It gives ") + counted(plan.renumbered.size(), kind.one, kind.many) +
                    (plan.renumbered.size() == 1 ? QStringLiteral(" the number the backup holds it under: ")
                                                 : QStringLiteral(" the numbers the backup holds them under: ")) +
                    someRecords(plan.renumbered) + QLatin1Char('.');
    // Either direction is enough to tell, and the test keeps balances() from being called with
    // nothing moved.
    if (d.balances.up + d.balances.down > 0)
        said << balances(table, d.balances, false);
    // Kept apart from the balances above, because the two are measured from different figures:
    // these from the last balance in the history, those from the balance stored now. One sum over
    // both would mean neither. The restore counts them after the plan is made.
    if (const TableRestorePlan::BalancesMoved& back = plan.belongs.balancesBack; back.up + back.down > 0)
        said << balances(table, back, true);
    // What the paragraphs above do not name by its own word is gathered here, so that a change in
    // some other field is still told before it is written.
    if (!d.fields.isEmpty())
        said << QStringLiteral("It writes back what the backup holds in other fields of ") +
                    counted(d.fields.size(), kind.one, kind.many) + QStringLiteral(": ") + someRecords(d.fields) +
                    QLatin1Char('.');
    // The singular and plural forms differ at the start of the phrase as well ("its delete to 1
    // account", "their delete to 2 accounts"), so counted() alone cannot make both.
    if (!d.takenBack.isEmpty())
        said << QStringLiteral("It gives back what was set apart at ") +
                    (d.takenBack.size() == 1 ? QStringLiteral("its delete to 1 ") + kind.one
                                             : QStringLiteral("their delete to ") + counted(d.takenBack.size(), kind.one, kind.many)) +
                    QStringLiteral(" entered again by hand, known by number and names: ") + someRecords(d.takenBack) +
                    QLatin1Char('.');
    // Nothing is written for these, yet they are told: this list too brings up the question when
    // the plan changes nothing else.
    if (!d.leftApart.isEmpty())
        said << QStringLiteral("What a delete set apart under the ") +
                    (d.leftApart.size() == 1 ? QStringLiteral("number of 1 ") + kind.one
                                             : QStringLiteral("numbers of ") + counted(d.leftApart.size(), kind.one, kind.many)) +
                    QStringLiteral(" stays apart, as the backup does not say whose it was: ") + someRecords(d.leftApart) +
                    QLatin1Char('.');
    // A number gets into this list when at least one history row stands under it, so no sentence
    // here tells of 0 rows.
    if (!plan.belongs.historyLeft.isEmpty())
        said << historyLeft(table, plan.belongs.historyLeft);
    // Nothing else the office would see changes (a row written back in a way no window shows).
    if (said.isEmpty())
        said << QStringLiteral("Restoring this file writes back what the backup holds.");
    // Apart on the screen by an empty line, and by a space where a reader drops the line breaks.
    return said.join(QStringLiteral(" \r\r"));
}

// The label is also the answer: the caller compares what the window gives back with this same
// text, and the other button is "Cancel". A new label must differ from that one.
QString agreeButton(const Plan& plan)
{
    // Told apart as explanation() tells them apart, so that the button does what the line asks.
    return !plan.difference.removed.isEmpty() || !plan.entriesDeleted.isEmpty() || plan.historyGone.rows > 0
               ? QStringLiteral("Remove and Restore")
               : QStringLiteral("Restore");
}

// The cases are tried in order and the first that holds words the line. Its "it" or "them" stands
// for what the question above named as going, so the tests must cover the same losses as
// agreeButton().
QString explanation(const Plan& plan)
{
    if (plan.historyGone.rows > 0)
        return QStringLiteral("Do you want to remove them and restore the file?");
    if (!plan.difference.removed.isEmpty())
        return QStringLiteral("Do you want to remove ") +
               (plan.difference.removed.size() == 1 ? QStringLiteral("it") : QStringLiteral("them")) +
               QStringLiteral(" and restore the file?");
    // Reads plan.removed, not the plan.difference.removed tested above: that one lists records,
    // and this one gives the count that question() tells for pending entries.
    if (!plan.entriesDeleted.isEmpty())
        return QStringLiteral("Do you want to delete ") + (plan.removed.size() == 1 ? QStringLiteral("it") : QStringLiteral("them")) +
               QStringLiteral(" and restore the file?");
    return QStringLiteral("Do you want to restore the file?");
}

// Becomes the plan's refusal, which stops the restore before any question is asked. The caller
// adds " Nothing was restored." behind it, so the text has to end as a full sentence.
QString pendingRefusal(const QString& table, const QStringList& pending)
{
    // Pending entries are looked up for accounts and families alone, so the family words that
    // other tables fall back to do no harm here.
    const Kind kind = kindOf(table);
    return QStringLiteral("The file cannot be restored with \"Clear Table First\": the backup does not hold the ") +
           (pending.size() == 1 ? kind.one : kind.many) + QLatin1Char(' ') + someRecords(pending) +
           QStringLiteral(", added since, with pending entries that a restore would leave to the next holder of ") +
           (pending.size() == 1 ? QStringLiteral("its number") : QStringLiteral("their numbers")) +
           QStringLiteral(". Post or delete those entries first.");
}

// Made after the commit, from the plan that was applied, so it speaks in the past tense. Whatever
// the restore did not do as the file would have it is told with its reason, so that a row missing
// afterwards can be explained.
QString closingNote(const QString& table, const Plan& plan, const QStringList& removedWith)
{
    // Decides from which side a broken link is told: an account loses its family, while otherwise
    // an account is taken out of a member list.
    const bool students = isTable(table, "Students");
    const TableRestorePlan::Listed& removedNames = plan.difference.removedNames;
    QStringList note;
    // A plain count without names: these rows were left as they are, so there is nothing in them
    // to look up.
    if (plan.storedAlready > 0)
        note << counted(plan.storedAlready, QStringLiteral("row of the file was"), QStringLiteral("rows of the file were")) +
                    QStringLiteral(" stored already and ") +
                    (plan.storedAlready == 1 ? QStringLiteral("was") : QStringLiteral("were")) +
                    QStringLiteral(" not added again.");
    if (!plan.posted.isEmpty())
        note << counted(plan.posted.size(), QStringLiteral("entry was"), QStringLiteral("entries were")) +
                    QStringLiteral(" posted since the backup and ") +
                    (plan.posted.size() == 1 ? QStringLiteral("was") : QStringLiteral("were")) +
                    QStringLiteral(" not put back among the pending entries: ") + someRecords(plan.posted) +
                    QLatin1Char('.');
    // Here the reason has to agree with the count as well: one entry names "the account or
    // family", several name "the accounts or families".
    if (!plan.entriesLeftOut.isEmpty())
        note << counted(plan.entriesLeftOut.size(), QStringLiteral("entry was"), QStringLiteral("entries were")) +
                    QStringLiteral(" left out, as ") +
                    (plan.entriesLeftOut.size() == 1 ? QStringLiteral("the account or family it names is")
                                                     : QStringLiteral("the accounts or families they name are")) +
                    QStringLiteral(" not the one the backup named: ") + someRecords(plan.entriesLeftOut) + QLatin1Char('.');
    // (Not "no longer": the record the backup names may have been made in a copy, never here.)
    if (!plan.linksLeftOut.isEmpty())
        note << (students ? QStringLiteral("Unlinked, as the family the backup names is not stored here: ")
                          : QStringLiteral("Taken out of the member lists, as the account the backup names is not "
                                           "stored here: ")) +
                    someRecords(plan.linksLeftOut) + QLatin1Char('.');
    // Differs from the links above in what was found: there the record that the backup names is
    // not stored, here none under that number is the one meant. They stay separate because the
    // office would look for the cause in different places.
    if (!plan.linksNotTheirs.isEmpty())
        note << (students ? QStringLiteral("Unlinked, as no family under the number is the one the backup names: ")
                          : QStringLiteral("Taken out of the member lists, as no account under the number is the one the "
                                           "backup names: ")) +
                    someRecords(plan.linksNotTheirs) + QLatin1Char('.');
    // What went along is told inside this sentence, so removedWith has no place in the note when
    // no removed name is listed. With one name and two things gone it ends "...; with it: a, b."
    if (!removedNames.isEmpty())
        note << QStringLiteral("Removed, as the backup does not hold ") +
                    (removedNames.size() == 1 ? QStringLiteral("it: ") : QStringLiteral("them: ")) +
                    someRecords(removedNames) +
                    (removedWith.isEmpty() ? QString()
                                           : QStringLiteral("; with ") +
                                                 (removedNames.size() == 1 ? QStringLiteral("it: ") : QStringLiteral("them: ")) +
                                                 removedWith.join(QStringLiteral(", "))) +
                    QLatin1Char('.');
    // A single line break parts these lines, where question() leaves an empty line. Joining an
    // empty list gives an empty text, by which the caller sees that there is nothing to add.
    return note.join(QLatin1Char('\r'));
}

}  // namespace TableRestoreWords
