/*
 * Holds the data file's tables as one list of names, columns and constraints, and turns that list
 * into SQL text; nothing here opens a database or runs a statement. A caller walks tables() in
 * order and takes createStatement for a table, then indexesAfter for the same table. Both must be
 * given the same withIdentity, since an index on an identity column fails where the column was
 * left out. The identity helpers make, recognise and index the random keys.
 */
#include "store/schema.h"

#include <QByteArray>
#include <QRandomGenerator>
#include <QRegularExpression>

namespace Schema {

namespace {

// Column order in the braces is the order in the created table. Without a third argument the
// constraint stays empty, and createStatement then adds nothing after the columns.
Table make(const char* name, std::initializer_list<std::pair<const char*, const char*>> cols, const char* constraint = "")
{
    Table t;
    t.name = QLatin1String(name);
    for (const auto& [n, ty] : cols)
        t.columns.push_back({QLatin1String(n), QLatin1String(ty)});
    t.constraint = QLatin1String(constraint);
    return t;
}

}  // namespace

const QVector<Table>& tables()
{
    // Built on the first call and constant from then on, so the pointers that find returns stay
    // valid. The order matters: History stands before Letters because the indexes on History are
    // issued after Letters. A table given an IdentityColumn here must also be named in identified,
    // or its unique index is not made.
    static const QVector<Table> all = {
        make("Families", {{"FamilyID", "Integer"}, {"First", "Text"}, {"Last", "Text"}, {"Address", "Text"},
                          {"City", "Text"}, {"State", "Text"}, {"Zip", "Text"}, {"Phone", "Text"}, {"Email", "Text"},
                          {"Students", "Text"}, {"FamilyPIN", "Text"}, {"Status", "Text"}, {"Note", "Text"},
                          {"Family_Amt", "float"}, {"Dep_Total", "Text"}, {IdentityColumn, IdentityDeclaration}}),
        make("Application", {{"ApplicationDate", "Text"}, {"ApplicationMethod", "Text"}, {"ApplicationLink", "Text"},
                             {"ApplicationStatus", "Text"}, {"ApplicationYear", "Text"}, {"ApplicationNumber", "Text"}}),
        make("History", {{"Amount", "Text"}, {"Balance", "Text"}, {"HistoryID", "Integer"}, {"Trans", "Text"},
                         {"MealDate", "Text"}, {"TransNumber", "Integer"}, {"AlaCarte", "Text"}, {"TransDate", "Text"},
                         {"Eligibility", "Text"}, {EntryIdentityColumn, "Text"}}),
        make("Letters", {{"ID", "Integer NOT NULL PRIMARY KEY AUTOINCREMENT UNIQUE"}, {"Active", "Text"},
                         {"Subject", "Text"}, {"Letter", "Text"}}),
        make("Meal", {{"MealAmt", "Text"}, {"AlaCarte", "Text"}, {"MealID", "Text"}, {"MealName", "Text"},
                      {"MealTrans", "integer"}, {"MealDate", "Text"}, {"TransNumber", "Integer"}, {"MealType", "Text"},
                      {IdentityColumn, IdentityDeclaration}}),
        make("Message", {{"Notes", "Text"}}),
        make("ParentCheck", {{"Date", "Text"}, {"Who", "Text"}, {"Location", "Text"}}),
        make("Pictures", {{"PictureID", "Integer"}, {"Image", "Blob"}, {"PictureLink", "Text"}}),
        make("Prefs", {{"PNumber", "Text"}, {"PValue", "Text"}}),
        make("Students",
             {{"Address", "Text"},         {"Ala_Carte", "Float"},      {"Balance", "Float"},
              {"Block_Activity", "Text"},  {"Breakfasts", "Integer"},   {"City", "Text"},
              {"Deposit_Total", "Float"},  {"Extra", "Text"},           {"First", "Text"},
              {"Grade", "Text"},           {"ID", "integer not Null"},  {"Last", "Text"},
              {"Last_Deposit", "Float"},   {"Last_Deposit_Date", "Text"}, {"Last_Transaction_Date", "Text"},
              {"Lunches", "Integer"},      {"Marked", "Text"},          {"Milks", "Integer"},
              {"Note", "Text"},            {"Phone", "Text"},           {"Pin", "Text"},
              {"Snacks", "Integer"},       {"State", "Text"},           {"Status", "Text"},
              {"Teacher", "Text"},         {"Track", "Integer"},        {"Zip", "Text"},
              {"FamilyID", "integer"},     {"EnrollmentDate", "Text"},  {"BirthDate", "Text"},
              {"Email", "Text"},           {IdentityColumn, IdentityDeclaration}},
             "primary key (ID)"),
        make("Summaries", {{"Type", "Text"},  {"Date", "Text"},    {"FW", "Text"},      {"RW", "Text"},
                           {"PW", "Text"},    {"AW", "Text"},      {"Free", "Text"},    {"Reduced", "Text"},
                           {"R2", "Text"},    {"Pay1", "Text"},    {"Pay2", "Text"},    {"Pay3", "Text"},
                           {"Adult", "Text"}, {"CG", "Text"},      {"AG", "Text"},      {"Milk", "Text"},
                           {"Meals", "Text"}, {"Total", "Text"},   {"AlaCarte", "Text"}, {"Track", "Integer"}}),
        make(HoldersTable, {{"Kind", "Text"}, {"Number", "Integer"}, {"Holder", "Text"}, {"Since", "Text"}}),
        make(CreditedTable, {{"Reference", "Text"}, {"ReferenceKey", "Text"}, {"Kind", "Text"}, {"Number", "Integer"},
                             {"Holder", "Text"}, {"Amount", "Text"}, {"PaymentDate", "Text"}, {"TransDate", "Text"},
                             {"Source", "Text"}}),
    };
    return all;
}

// History is not among the names although it has an EntryGuid: both rows of an entry charged to a
// family carry the same one, so a unique index on it would refuse the second row.
bool identified(const QString& table)
{
    for (const char* name : {"Students", "Families", "Meal"})
        if (table.compare(QLatin1String(name), Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

QString newIdentity()
{
    // The same form as the column's default: 16 random bytes as 32 lowercase hex characters.
    QByteArray bytes(16, Qt::Uninitialized);
    // The generator fills whole 32-bit words, so the byte count must be a multiple of four: 16
    // bytes are 4 words. The range covers the whole buffer, which starts out uninitialized.
    QRandomGenerator::system()->generate(reinterpret_cast<quint32*>(bytes.data()),
                                         reinterpret_cast<quint32*>(bytes.data() + bytes.size()));
    return QString::fromLatin1(bytes.toHex());
}

bool isIdentity(const QString& text)
{
    // Compiled once and kept for later calls. Uppercase hex does not match, nor does empty text,
    // so a row without an identity is told apart from one that has it.
    static const QRegularExpression form(QStringLiteral("^[0-9a-f]{32}$"));
    return form.match(text).hasMatch();
}

// With ifMissing, "Families" gives CREATE UNIQUE INDEX IF NOT EXISTS families_guid_index ON
// Families (Guid); and can be run again. Without it, the statement fails when the index is already
// there, which suits a table just created.
QString identityIndex(const QString& table, bool ifMissing)
{
    return QStringLiteral("CREATE UNIQUE INDEX ") + (ifMissing ? QStringLiteral("IF NOT EXISTS ") : QString()) +
           identityIndexName(table) + QStringLiteral(" ON ") + table + QStringLiteral(" (") +
           QLatin1String(IdentityColumn) + QStringLiteral(");");
}

QString identityIndexName(const QString& table)
{
    // Lowercased so that "Meal" and "MEAL" both lead to meal_guid_index.
    return table.toLower() + QStringLiteral("_guid_index");
}

// For "Students" with identity this gives three statements: the unique index on Guid, then those
// on id and status. A table with no index gives an empty list.
QStringList indexesAfter(const QString& table, bool withIdentity)
{
    QStringList out = withIdentity && identified(table) ? QStringList{identityIndex(table, false)} : QStringList();
    // These index History, not Letters; by this point in the creation order both tables exist. The
    // expression in the reference index must stay the same as the one in HistoryReferenceIs,
    // because the planner uses an expression index only for a matching expression. Changing the
    // 100 in one place alone would turn the look-up into a full scan.
    if (table == QLatin1String("Letters"))
        out << QStringList{QStringLiteral("CREATE INDEX history_historyid_index ON History (HistoryID);"),
                           QStringLiteral("CREATE INDEX history_transdate_index ON History (TransDate);"),
                           withIdentity ? QStringLiteral("CREATE INDEX history_reference_index ON History "
                                                         "(substr(AlaCarte, 1, 100));")
                                        // The upload file's outside readers keep the plain index.
                                        : QStringLiteral("CREATE INDEX history_alacarte_index ON History (AlaCarte);"),
                           QStringLiteral("CREATE INDEX history_mealdate_trans_index ON History (MealDate, Trans);")};
    // Not unique, as several rows may share an entry's identity or have none. It depends on the
    // EntryGuid column, which createStatement writes only with identity.
    if (table == QLatin1String("Letters") && withIdentity)
        out << QStringLiteral("CREATE INDEX history_entryguid_index ON History (EntryGuid);");
    if (table == QLatin1String("Meal"))
        out << QStringLiteral("CREATE INDEX meal_mealid_index ON Meal (MealID);");
    if (table == QLatin1String("Pictures"))
        out << QStringLiteral("CREATE INDEX pictures_pictureid_index ON Pictures (PictureID);");
    if (table == QLatin1String(HoldersTable))
        out << QStringLiteral("CREATE INDEX numberholders_number_index ON NumberHolders (Kind, Number);");
    if (table == QLatin1String(CreditedTable))
        out << QStringLiteral("CREATE INDEX creditedpayments_referencekey_index ON CreditedPayments (ReferenceKey);");
    if (table == QLatin1String("Students"))
        out << QStringList{QStringLiteral("CREATE INDEX studentidindex ON students (id);"),
                           QStringLiteral("CREATE INDEX studentstatusindex on students (status);")};
    return out;
}

// For "Message" the result is CREATE TABLE Message (Notes Text), without a closing semicolon,
// unlike the index statements.
QString createStatement(const Table& table, bool withIdentity)
{
    QStringList parts;
    // Both identity columns are dropped together, whichever table they are in; the other columns
    // keep their order.
    for (const Column& c : table.columns)
        if (withIdentity || (c.name != QLatin1String(IdentityColumn) && c.name != QLatin1String(EntryIdentityColumn)))
            parts << c.name + QLatin1Char(' ') + c.type;
    // SQL takes table constraints only after the last column, so this part is added last: the
    // Students statement ends with primary key (ID).
    if (!table.constraint.isEmpty())
        parts << table.constraint;
    return QStringLiteral("CREATE TABLE ") + table.name + QStringLiteral(" (") + parts.join(QStringLiteral(", ")) +
           QStringLiteral(")");
}

// Ignores case, so "meal" finds Meal. An unknown name gives null, which the caller must check. The
// table belongs to the static list and must not be deleted.
const Table* find(const QString& name)
{
    for (const Table& t : tables()) {
        if (t.name.compare(name, Qt::CaseInsensitive) == 0)
            return &t;
    }
    return nullptr;
}

}  // namespace Schema
