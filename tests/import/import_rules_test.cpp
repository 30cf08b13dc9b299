// The rules both import windows share: the status and track tables, the column map, and the
// saved maps' stored text.
#include "import/import_maps.h"
#include "import/import_rules.h"
#include "platform/tab_text.h"

#include <gtest/gtest.h>

namespace {

TEST(TabTextReader, RecordsAsSpreadsheetsWriteThem)
{
    using TabText::Record;
    struct Case {
        const char* text;
        QVector<Record> records;  // line, cells, unclosed
    } cases[] = {
        // Unquoted: lines split at TABs, quote marks inside a cell kept, every line end accepted.
        {"a\tb\r\nc\rd\n\ne\t", {{1, {"a", "b"}}, {2, {"c"}}, {3, {"d"}}, {4, {""}}, {5, {"e", ""}}}},
        {"say \"hi\"\t1\n", {{1, {"say \"hi\"", "1"}}}},
        {"", {}},
        // Quoted: TAB, line breaks and doubled quote marks inside; an empty quoted cell.
        {"\"a\tb\"\t\"x\"\"y\"\"\"\t\"\"\n2", {{1, {"a\tb", "x\"y\"", ""}}, {2, {"2"}}}},
        {"\"one\r\ntwo\"\tz\r\nnext", {{1, {"one\r\ntwo", "z"}}, {3, {"next"}}}},
        // Only a cell quoted whole is quoted: a quote mark that merely begins a value is part of it.
        {"\"New\"town\t1", {{1, {"\"New\"town", "1"}}}},
        {"\"Sunny\" Al\t1\n\"x\"\"y\"\t2", {{1, {"\"Sunny\" Al", "1"}}, {2, {"x\"y", "2"}}}},
        // Blanks after the closing quote mark are padding, as spreadsheets write it: still quoted
        // whole, the blanks dropped. Blanks followed by more text are no padding.
        {"\"101\"  \t\"12.50\" \r\n\"a\tb\"   ", {{1, {"101", "12.50"}}, {2, {"a\tb"}}}},
        {"\"x\"  y\t\" \"\t1", {{1, {"\"x\"  y", " ", "1"}}}},
        // A quote that would run over TABs and line ends would take whole lines: it quotes nothing.
        {"\"a\tb\nc\"\td\n", {{1, {"\"a", "b"}}, {2, {"c\"", "d"}}}},
        // An unclosed quote spoils its own line only.
        {"1\t\"open\n2\tok\n", {{1, {""}, true}, {2, {"2", "ok"}}}},
    };
    for (const Case& c : cases) {
        const QVector<Record> got = TabText::records(QString::fromUtf8(c.text));
        ASSERT_EQ(got.size(), c.records.size()) << c.text;
        for (qsizetype i = 0; i < got.size(); ++i) {
            EXPECT_EQ(got[i].line, c.records[i].line) << c.text;
            EXPECT_EQ(got[i].cells, c.records[i].cells) << c.text;
            EXPECT_EQ(got[i].unclosed, c.records[i].unclosed) << c.text;
        }
    }
}

// What the program writes for its own import to read: a cell that begins with a quote mark is
// quoted whole, and reads back as it was.
TEST(TabTextReader, QuotedLinesReadBackAsTheyWere)
{
    const QStringList cells = {"\"Sunny\" Al", "\"", "\"x\"", "plain", "a\"b", "", "\"101\"  "};
    const QString text = TabText::quotedLine(cells);
    EXPECT_EQ(text, "\"\"\"Sunny\"\" Al\"\t\"\"\"\"\t\"\"\"x\"\"\"\tplain\ta\"b\t\t\"\"\"101\"\"  \"\n");
    const QVector<TabText::Record> back = TabText::records(text + text);
    ASSERT_EQ(back.size(), 2);
    EXPECT_EQ(back[0].cells, cells);
    EXPECT_EQ(back[1].cells, cells);
}

using namespace ImportRules;

TEST(ImportRulesTest, StatusTable)
{
    StatusRule codes;  // "Compare Status" off: the cell must be a code
    StatusRule words;
    words.compare = true;
    words.words[0] = QStringLiteral("Free");
    words.words[1] = QStringLiteral("Reduced");
    words.words[6] = QStringLiteral("F");
    struct Case {
        const StatusRule* rule;
        const char* cell;
        const char* code;  // "" for no code
    } cases[] = {
        {&codes, "f", "F"},       {&codes, "r2", "R2"},  {&codes, "p3", "P3"},     {&codes, " F", "F"},
        {&codes, "X", ""},        {&codes, "CG", ""},    {&codes, "P0", ""},       {&codes, "", ""},
        {&codes, "Free", ""},     {&codes, "\"F\"", ""}, {&words, "free", "F"},    {&words, "REDUCED", "R"},
        {&words, "F", "A"},       {&words, "P1", ""},    {&words, "", ""},  // empty code fields match nothing
    };
    for (const Case& c : cases) {
        const auto code = translateStatus(QLatin1String(c.cell), *c.rule);
        EXPECT_EQ(code.value_or(QString()), QLatin1String(c.code)) << c.cell;
    }
}

TEST(ImportRulesTest, TrackTable)
{
    QVector<QString> names(12);
    names[1] = QStringLiteral("West");
    names[2] = QStringLiteral("North");
    names[4] = QStringLiteral("1");
    names[5] = QStringLiteral("north");  // a later equal name loses to the first
    const QVector<QString> unnamed(12);
    struct Case {
        const QVector<QString>* names;
        const char* cell;
        const char* track;
    } cases[] = {
        {&names, "north", "2"}, {&names, "West", "1"}, {&names, "4", "4"},  {&names, " 3 ", "3"},
        {&names, "7", "0"},     {&names, "-1", "0"},   {&names, "abc", "0"}, {&names, "2.5", "0"},
        {&names, "4b", "0"},    {&names, "", "0"},     {&unnamed, "", "0"},  {&unnamed, "6", "6"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(translateTrack(QLatin1String(c.cell), *c.names), QLatin1String(c.track)) << c.cell;
}

TEST(ImportRulesTest, ColumnMapTakesTheLaterRowAndKnowsEachWindowsNames)
{
    const ColumnMap wizard = columnMap({"first", "ID", "", "First", "St", "State", "Grade", "nonsense"}, Names::Wizard);
    EXPECT_EQ(wizard[ID], 2);
    EXPECT_EQ(wizard[First], 4);
    EXPECT_EQ(wizard[State], 6);
    EXPECT_EQ(wizard[Grade], 7);
    const ColumnMap window = columnMap({"ID", "St", "State", "Grade", "Milks"}, Names::Window);
    EXPECT_EQ(window[State], 2);
    EXPECT_EQ(window[Grade], 0);
    EXPECT_EQ(window[Milks], 5);
    EXPECT_EQ(offeredNames(Names::Wizard).size(), 16);
    EXPECT_EQ(offeredNames(Names::Window).size(), 23);
}

TEST(ImportMapsTest, WorkedExampleRoundTrip)
{
    using namespace ImportMaps;
    QVector<Map> maps{{"Import", "Roster",
                       MapStuff({{"Student Number", "ID"}, {"Surname", "Last"}, {"Grade Level", ""}})}};
    const QString one = storedText(maps);
    EXPECT_EQ(one.size(), 80);
    EXPECT_EQ(one, QStringLiteral("1**$**Import:*^*:Roster:*^*:::^::Student Number::^::ID::^::Surname::^::Last**$**"));
    maps.append({"Change", "Phones", MapStuff({{"Student Number", "ID"}, {"Home Phone", "Phone"}})});
    const QString two = storedText(maps);
    EXPECT_EQ(two.size(), 158);
    EXPECT_TRUE(two.startsWith(QStringLiteral("2**$**")));
    EXPECT_EQ(load(two).value(), maps);
    EXPECT_EQ(MapPairs(maps[1].mapping), (QVector<Pair>{{"Student Number", "ID"}, {"Home Phone", "Phone"}}));

    // A map of no pairs, a count beyond the maps, and texts that cannot be read back.
    EXPECT_EQ(storedText({{"Mesh", "Empty", MapStuff({{"x", ""}})}}), QStringLiteral("1**$**Mesh:*^*:Empty:*^*:**$**"));
    // The count in front is no size to make: the maps held are read, as many as they are.
    EXPECT_EQ(load(QStringLiteral("3**$**Mesh:*^*:A:*^*:**$**")).value(), (QVector<Map>{{"Mesh", "A", ""}}));
    EXPECT_EQ(load(QStringLiteral("2000000000**$**Mesh:*^*:A:*^*:**$**")).value().size(), 1);
    EXPECT_EQ(load(QStringLiteral("99999999999999999**$**")).value().size(), 0);
    EXPECT_EQ(load(QStringLiteral("1") + two.mid(1)).value(), maps);
    EXPECT_FALSE(load(QString()).has_value());
    EXPECT_FALSE(load(QStringLiteral("0**$**")).has_value());
    EXPECT_FALSE(unstorablePart(QStringLiteral(" Roster "), {{"Surname", "Last"}}).has_value());
    EXPECT_EQ(unstorablePart(QStringLiteral("Bad:*^*"), {}).value(), QStringLiteral("Bad:*^*"));
    EXPECT_EQ(unstorablePart(QStringLiteral("Ok"), {{"a**$**b", "ID"}}).value(), QStringLiteral("a**$**b"));
    EXPECT_EQ(unstorablePart(QStringLiteral("Ok"), {{"Code::^:", "ID"}}).value(), QStringLiteral("Code::^:"));
}

}  // namespace

TEST(ImportMapsTest, AMergeKeepsEveryMapApartAndWhatOnlyTheOtherSideChanged)
{
    using ImportMaps::Map;
    const Map a{"Import", "A", "::^::x::^::ID"};
    const Map a2{"Import", "A", "::^::y::^::ID"};
    const Map a3{"Mesh", "A", "::^::z::^::Last"};
    const Map b{"Change", "B", "::^::n::^::Last"};
    const Map c{"Mesh", "C", "::^::m::^::Grade"};
    struct Case {
        const char* what;
        QVector<Map> stored, opened, here, merged;
    };
    const Case cases[] = {
        {"nothing done here", {a2, b, c}, {a, b}, {a, b}, {a2, b, c}},
        {"one of two maps of a name removed", {a, a3, b}, {a, a3, b}, {a3, b}, {a3, b}},
        {"one of two equal maps removed", {a, b, a}, {a, b, a}, {a, b}, {a, b}},
        {"a map added beside one of its name", {a, b}, {a, b}, {a, b, a3}, {a, b, a3}},
        {"replaced on both sides: both new maps stay", {b, a2, c}, {a, b}, {a3, b}, {b, a2, c, a3}},
        {"removed here goes; one saved elsewhere stays", {a, b, c}, {a, b}, {b}, {b, c}},
        {"removed on both sides", {b}, {a, b}, {b}, {b}},
        {"added here comes last", {b, c}, {b}, {b, a}, {b, c, a}},
        {"nothing stored", {}, {}, {a}, {a}},
    };
    for (const Case& k : cases)
        EXPECT_EQ(ImportMaps::merged(k.stored, k.opened, k.here), k.merged) << k.what;
}
