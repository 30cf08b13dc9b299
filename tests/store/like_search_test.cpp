// Typed text in the name and date searches matches literally: "%" and "_" are letters to find.
#include "reports/deposit_entry.h"
#include "store/like_text.h"
#include "store/row_sink.h"
#include "store_fixture.h"
#include "till/account_finder.h"

#include <gtest/gtest.h>

namespace {

// The names come in pairs that a wildcard would confuse: typed "o_" must find only "O_Neil", while
// an unescaped "_" would also bring in "ONeil". The class names of IDs 1 and 2 against the rest do
// the same for the class search.
class LikeSearch : public StoreFixture {
protected:
    void SetUp() override
    {
        StoreFixture::SetUp();
        for (const auto& [id, last] : std::vector<std::pair<int, const char*>>{
                 {1, "O_Neil"}, {2, "ONeil"}, {3, "100%Pure"}, {4, "100 Pure"}, {5, "Back\\Slash"}, {6, "Backslash"}})
            addStudent(id, QString::fromUtf8(last), "F", {{"Teacher", id <= 2 ? "Mrs_A" : "MrsBA"}});
    }

    QStringList ids(const QString& sql, const db::Params& params, int idColumn)
    {
        VectorRowSink rows;
        rdb().DisplayLRM(sql, params, rows);
        QStringList out;
        for (const QStringList& r : rows.rows)
            out << r.value(idColumn);
        // Sorted as text, so the cases don't depend on the order the SQL gives.
        out.sort();
        return out;
    }
};

TEST(LikeText, EscapesOnlyTheWildcardsAndTheEscape)
{
    EXPECT_EQ(LikeText::literal("a%b_c\\d"), "a\\%b\\_c\\\\d");
    EXPECT_EQ(LikeText::literal("plain"), "plain");
    // The typed "%" gets a backslash; the last "%" is the wildcard that startsWith adds itself.
    EXPECT_EQ(LikeText::startsWith("5%"), "5\\%%");
}

TEST_F(LikeSearch, TypedWildcardsMatchThemselves)
{
    struct Case {
        const char* typed;
        QStringList found;
    };
    // A name must begin with the typed text, letter case ignored: "%" finds nothing although
    // "100%Pure" contains one, and "back\" finds "Back\Slash".
    const Case cases[] = {
        {"%", {}},  {"_", {}},           {"o_", {"1"}},   {"O", {"1", "2"}}, {"100%", {"3"}},
        {"100", {"3", "4"}}, {"back\\", {"5"}}, {"Back", {"5", "6"}},
    };
    for (const Case& c : cases) {
        const QString typed = QString::fromUtf8(c.typed);
        const AccountFinder::Query q = AccountFinder::byName(typed);
        EXPECT_EQ(ids(q.sql, q.params, VRN::PickListIdColumn), c.found) << "till: " << c.typed;
        VectorRowSink deposit;
        DepositEntry::SearchNames(typed, deposit);
        QStringList found;
        for (const QStringList& r : deposit.rows)
            found << r.value(1);
        found.sort();
        EXPECT_EQ(found, c.found) << "deposit: " << c.typed;
    }
    const AccountFinder::Query cls = AccountFinder::byClass("Mrs_");
    // As a wildcard the "_" would match "MrsBA" too and list all six accounts.
    EXPECT_EQ(ids(cls.sql, cls.params, VRN::PickListIdColumn), QStringList({"1", "2"}));
}

TEST_F(LikeSearch, HistoryDateSearchTakesTheTypedTextLiterally)
{
    for (const char* date : {"2013-05-01", "2013-05-02", "2013_05-03"})
        exec("INSERT INTO History (HistoryID, TransDate, Trans, Amount) VALUES (1, ?, 'L', '2.50')", {date});
    EXPECT_EQ(rdb().CountHistoryCursor("x", "2013-05"), 2);
    // Only the third date has the underscore; read as a wildcard it would count all three.
    EXPECT_EQ(rdb().CountHistoryCursor("x", "2013_05-"), 1);
    EXPECT_EQ(rdb().CountHistoryCursor("x", "%-"), 0);
}

}  // namespace
