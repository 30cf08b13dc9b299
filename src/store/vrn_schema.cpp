// Creating new database files with the whole schema, and upgrading older ones in place.
#include "store/vrn.h"

#include "app/app.h"
#include "app/support_contact.h"
#include "platform/db/sqlite_connection.h"
#include "store/schema.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <sqlcipher/sqlite3.h>

QString VRN::CreateDataFile(const QString& kind)
{
    App& a = app();
    const QString k = kind.toUpper();
    QString target;
    QByteArray key;
    if (k == QLatin1String("CREATE")) {
        target = a.paths().programFile(a.RdbDataFile);
    } else if (k == QLatin1String("BACKUP")) {
        const QString proposed = QDir(a.paths().documentsFolder())
                                     .filePath(QStringLiteral("Backup-") +
                                               a.clock().today().toString(QStringLiteral("yyyy-MM-dd")) +
                                               QStringLiteral(".sqlite"));
        target = a.ui().saveFile(QStringLiteral("Save the backup as"), proposed, QStringLiteral("Backups (*.sqlite)"));
        if (target.isEmpty())
            return {};
        if (QFileInfo::exists(target)) {
            const QString crcr = QStringLiteral("\r\r");
            a.ui().message(QStringLiteral("YOUR BACKUP WAS NOT CREATED.") + crcr +
                           QStringLiteral("Cantora will not replace an existing backup. Please try again by renaming "
                                          "your backup with a letter behind the date making it a unique name.") +
                           crcr + QStringLiteral("EXAMPLE:") + QLatin1Char('\r') +
                           QStringLiteral("Backup-2019-05-24a.sqlite"));
            return {};
        }
        // The copy is made under a working name and takes the chosen name only when it is whole
        // (CreateBACKUPFile), so a copy that fails or is cut off never passes for a backup. A
        // working file that such a copy left behind is no backup: it goes.
        target = backupWorkingPath(target);
        QFile::remove(target);
    } else if (k == QLatin1String("UPLOAD")) {
        // The name goes to an outside service and names a file beside the data file: letters,
        // digits, "_" and "-" only, and never the data file itself.
        const QString name = a.RirirName.trimmed();
        static const QRegularExpression plain(QStringLiteral("^[A-Za-z0-9_-]+$"));
        const QString dataName = QFileInfo(a.RdbDataFile).completeBaseName();
        if (!plain.match(name).hasMatch() || name.compare(dataName, Qt::CaseInsensitive) == 0) {
            a.ui().message(QStringLiteral("The upload file was not made: the school's name on the web service (\"") +
                           name +
                           QStringLiteral("\") may hold only letters, digits, \"_\" and \"-\", and may not be the "
                                          "data file's name."));
            return {};
        }
        // The new file is made under a working name and takes the upload file's place only once
        // it is complete (uploadFinalPath), so a failed upload never costs the last good one.
        target = a.paths().programFile(name + QStringLiteral(".vrn.new"));
        QFile::remove(target);
        if (a.SendEncrypted) {
            key = a.station().UploadKey.toUtf8();
            if (key.isEmpty()) {
                a.ui().message(QStringLiteral("The upload file's key is missing from the station settings."));
                return {};
            }
        }
    } else {
        return {};
    }

    const bool existed = QFileInfo::exists(target);
    bool ok = false;
    {
        db::SqliteConnection file;
        if (file.open(target, true, key)) {
            ok = file.begin();
            // The upload file goes to an outside service, which has no use for the records'
            // identities, nor for the records of number holders and of credited payments.
            const bool identities = k != QLatin1String("UPLOAD");
            for (const Schema::Table& t : Schema::tables()) {
                if (!identities &&
                    (t.name == QLatin1String(Schema::HoldersTable) || t.name == QLatin1String(Schema::CreditedTable)))
                    continue;
                ok = ok && file.execute(Schema::createStatement(t, identities));
                for (const QString& index : Schema::indexesAfter(t.name, identities))
                    ok = ok && file.execute(index);
            }
            if (k == QLatin1String("BACKUP")) {
                ok = ok && file.execute(QStringLiteral("ALTER TABLE Summaries ADD Adjust TEXT"));
                ok = ok && file.execute(QStringLiteral("ALTER TABLE Application ADD ApplicationNotes TEXT"));
            }
            if (ok)
                ok = file.commit();
            else
                file.rollback();
            file.close();
        }
    }
    const QString temp = a.paths().programFile(QStringLiteral("Temp.vrn"));
    if (QFileInfo::exists(temp))
        QFile::remove(temp);
    if (!ok) {
        if (!existed)
            QFile::remove(target);
        a.ui().message(QStringLiteral("Database not created"));
        return {};
    }
    return target;
}

bool VRN::CheckTables(const QString& name, db::RecordSet& list)
{
    for (; !list.eof(); list.moveNext()) {
        if (list.text(0).compare(name, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

bool VRN::CheckFields(const QString& name, db::RecordSet& list)
{
    return CheckTables(name, list);
}

namespace {

QString quotedName(const QString& name)
{
    QString q = name;
    q.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + q + QLatin1Char('"');
}

// A declared type as the file gives it, when it is one (letters, digits, spaces, brackets).
QString declaredType(const QString& type)
{
    for (const QChar c : type)
        if (!(c.isLetterOrNumber() || c == QLatin1Char(' ') || c == QLatin1Char('(') || c == QLatin1Char(')') ||
              c == QLatin1Char(',')) || c.unicode() > 127)
            return {};
    return type;
}

}  // namespace

namespace {

// Why a data file could not be brought up to date, in words an office reads, from the engine's
// primary result code, with what to do about it.
QString whyNotUpdated(qint64 code)
{
    switch (code & 0xff) {
    case SQLITE_FULL:
        return QStringLiteral("there is no room left on the disk for the update. Make room on the disk that holds the "
                              "data file");
    case SQLITE_IOERR:
        return QStringLiteral("the disk refused to take the update (it is full, or failing). Make room on the disk "
                              "that holds the data file, or have the disk checked");
    case SQLITE_READONLY:
    case SQLITE_PERM:
    case SQLITE_CANTOPEN:
        return QStringLiteral("the data file, or the folder that holds it, cannot be written. Make both writable");
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB:
        return QStringLiteral("the data file is damaged. Restore the data file from your last backup");
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        return QStringLiteral("another program is using the data file. Close it");
    default:
        return QStringLiteral("the database could not carry out the update. Contact Norvex at ") +
               QLatin1String(SupportContact::Phone);
    }
}

// The tables of a data file that get lasting row ids and identities, each with a column that stays
// unique and set, as it was the key before.
struct KeyedTable {
    const char* table;
    const char* number;
};
constexpr KeyedTable kKeyedTables[] = {{"Meal", nullptr}, {"Students", "ID"}, {"Families", nullptr}};

// How a table of the data file stands with its lasting keys.
struct KeyState {
    bool present = false;     // the file has the table
    bool keyed = false;       // its row ids are never given again
    bool identified = false;  // its records have identities
    std::unique_ptr<db::RecordSet> columns;
};

// Read from the file's own catalog; nothing when it could not be read.
std::optional<KeyState> keyState(db::Connection& c, const QString& table)
{
    auto sql = c.select(QStringLiteral("SELECT sql FROM sqlite_master WHERE type = 'table' AND name = ?"), {table});
    if (!sql)
        return std::nullopt;
    KeyState state;
    if (sql->rowCount() == 0)
        return state;
    state.present = true;
    state.columns = c.columnList(table);
    if (!state.columns)
        return std::nullopt;
    const QString identity = QLatin1String(Schema::IdentityColumn);
    for (int r = 0; r < state.columns->rowCount(); ++r)
        state.identified =
            state.identified || state.columns->at(r, 0).toString().compare(identity, Qt::CaseInsensitive) == 0;
    state.keyed = sql->text(0).contains(QLatin1String("AUTOINCREMENT"), Qt::CaseInsensitive);
    return state;
}

// Whether a table of the data file still has to be rebuilt with lasting keys; nothing when the
// file could not be read. The server's row ids are lasting keys already.
std::optional<bool> keysMissing(db::Connection& c)
{
    if (c.hasSessionLocks())
        return false;
    for (const KeyedTable& k : kKeyedTables) {
        const std::optional<KeyState> state = keyState(c, QLatin1String(k.table));
        if (!state)
            return std::nullopt;
        if (state->present && !(state->keyed && state->identified))
            return true;
    }
    return false;
}

}  // namespace

std::optional<QString> VRN::KeyPendingEntries()
{
    // A data file hands the id of its last row out again once that row is deleted, and an
    // account's row id there was its number, which Change ID changes. The pending entries, the
    // accounts and the families are given ids that are never handed out again and never change
    // (the server's row ids are so already), so that a list, a form or a till visit knows its
    // record by it, and each of their records an identity of its own (Schema::IdentityColumn),
    // drawn at random, which no copy of the file gives again. Older files are rebuilt once,
    // keeping every row with its id, all three tables in one change: a rebuild that fails leaves
    // the file as it was. Inside a change the caller opened, the rebuild is part of it, and the
    // caller undoes it when it fails.
    if (!RBData || RBData->hasSessionLocks())
        return std::nullopt;
    db::Connection& c = *RBData;
    const bool ownChange = !c.inTransaction();
    bool begun = false;
    auto failed = [&] {
        const qint64 code = c.errorCode();
        if (ownChange && begun) {
            c.rollback();
            // A write the disk refused mid-commit is undone from the journal at the next read: the
            // file is whole again before the program lets go of it.
            c.select(QStringLiteral("SELECT count(*) FROM sqlite_master"));
        }
        return std::optional<QString>(whyNotUpdated(code));
    };
    const QString identity = QLatin1String(Schema::IdentityColumn);
    for (const KeyedTable& k : kKeyedTables) {
        const QString table = QLatin1String(k.table);
        std::optional<KeyState> state = keyState(c, table);
        if (!state)
            return failed();
        if (!state->present || (state->keyed && state->identified))
            continue;
        const db::RecordSet& columns = *state->columns;
        // A table keyed already keeps the keys it gave: none of them is given again after the rebuild.
        qint64 given = 0;
        if (state->keyed) {
            auto seq = c.select(QStringLiteral("SELECT seq FROM sqlite_sequence WHERE name = ?"), {table});
            if (!seq)
                return failed();
            given = seq->rowCount() > 0 ? db::RecordSet::asInteger(seq->at(0, 0)) : 0;
        }
        QStringList definitions{QStringLiteral("rowid INTEGER PRIMARY KEY AUTOINCREMENT")};
        QStringList names{QStringLiteral("rowid")};
        for (int r = 0; r < columns.rowCount(); ++r) {
            const QString column = columns.at(r, 0).toString();
            const QString name = quotedName(column);
            QString definition = (name + QLatin1Char(' ') + declaredType(columns.at(r, 1).toString())).trimmed();
            if (k.number && column.compare(QLatin1String(k.number), Qt::CaseInsensitive) == 0)
                definition += QStringLiteral(" NOT NULL");
            // An identity the table holds already is kept; a new row draws its own.
            if (column.compare(identity, Qt::CaseInsensitive) == 0)
                definition = name + QLatin1Char(' ') + QLatin1String(Schema::IdentityDeclaration);
            definitions << definition;
            names << name;
        }
        // Every record stored gets its identity now, each one drawn on its own.
        if (!state->identified)
            definitions << identity + QLatin1Char(' ') + QLatin1String(Schema::IdentityDeclaration);
        if (k.number)
            definitions << QStringLiteral("UNIQUE (%1)").arg(QLatin1String(k.number));
        const QString list = names.join(QStringLiteral(", "));
        const QString work = table + QStringLiteral("_keyed");
        // The table's own indexes go with it and are made again as the file had them.
        auto indexes = c.select(
            QStringLiteral("SELECT sql FROM sqlite_master WHERE type = 'index' AND tbl_name = ? AND sql IS NOT NULL"),
            {table});
        if (!indexes)
            return failed();
        if (ownChange && !begun) {
            if (!c.begin())
                return failed();
            begun = true;
        }
        bool done = c.execute(QStringLiteral("CREATE TABLE ") + work + QStringLiteral(" (") +
                              definitions.join(QStringLiteral(", ")) + QLatin1Char(')')) &&
                    c.execute(QStringLiteral("INSERT INTO ") + work + QStringLiteral(" (") + list +
                              QStringLiteral(") SELECT ") + list + QStringLiteral(" FROM ") + table) &&
                    c.execute(QStringLiteral("DROP TABLE ") + table) &&
                    c.execute(QStringLiteral("ALTER TABLE ") + work + QStringLiteral(" RENAME TO ") + table);
        if (given > 0)
            done = done &&
                   c.execute(QStringLiteral("INSERT INTO sqlite_sequence (name, seq) SELECT ?, 0 WHERE NOT EXISTS "
                                            "(SELECT 1 FROM sqlite_sequence WHERE name = ?)"),
                             {table, table}) &&
                   c.execute(QStringLiteral("UPDATE sqlite_sequence SET seq = ? WHERE name = ? AND seq < ?"),
                             {given, table, given});
        for (int r = 0; r < indexes->rowCount(); ++r)
            done = done && c.execute(db::RecordSet::asText(indexes->at(r, 0)));
        if (!done)
            return failed();
    }
    if (begun && !c.commit())
        return failed();
    return std::nullopt;
}

namespace {

// One thing a database of an earlier version lacks, added when it is missing and never again.
struct Addition {
    enum Kind {
        Table,     // the table `table`, made as the schema has it, or by `what` when given
        Column,    // the text column `what` of the table
        Identity,  // each record's identity, drawn for every stored row as it is added, and its index
        KeyIndex,  // the look-up of the table's rows by their lasting keys
        Index,     // the index that the statement `what` makes, when the table has the columns `needs`
        DropIndex, // the index named `what`, which a later one replaces: gone
        LockRow,   // the multi-user lock row: present and free unless a posting holds it
    };
    Kind kind;
    const char* table;
    const char* what = nullptr;
    QStringList needs = {};
};

// The name of the index that an index step's statement makes ("CREATE INDEX IF NOT EXISTS name ON").
QString indexName(const Addition& step)
{
    static const QRegularExpression form(
        QStringLiteral("^CREATE\\s+(?:UNIQUE\\s+)?INDEX\\s+IF\\s+NOT\\s+EXISTS\\s+(\\S+)\\s+ON\\s"),
        QRegularExpression::CaseInsensitiveOption);
    return form.match(QLatin1String(step.what)).captured(1);
}

// What an upgrade adds, in its order. A start first looks in the database's own catalog, which
// waits for no one and holds nothing, for whether anything of the list is missing; only then does
// it take the upgrade's hold and add, in one change, what is still missing then. A step added
// here is both looked for and added, on both back ends.
const QVector<Addition>& additions()
{
    static const QVector<Addition> list = {
        {Addition::Table, "Letters"},
        {Addition::Table, "Application",
         "CREATE TABLE Application (ApplicationDate Text, ApplicationMethod Text, ApplicationLink Text, "
         "ApplicationNotes Text, ApplicationStatus Text, ApplicationYear Text, ApplicationNumber Text)"},
        {Addition::Column, "Summaries", "Adjust"},
        {Addition::Column, "History", "Eligibility"},
        {Addition::Column, "Students", "EnrollmentDate"},
        {Addition::Column, "Students", "BirthDate"},
        {Addition::Column, "Application", "ApplicationDate"},
        {Addition::Column, "Application", "ApplicationNotes"},
        {Addition::Column, "History", Schema::EntryIdentityColumn},
        // Where a deleted child's photo is kept apart ("Deleted 101 #57 @..."), its PictureID emptied.
        {Addition::Column, "Pictures", "PictureLink"},
        // The data file's tables have their identities from their rebuild (KeyPendingEntries).
        {Addition::Identity, "Students"},
        {Addition::Identity, "Families"},
        {Addition::Identity, "Meal"},
        // The records known by their lasting keys are found by them at once.
        {Addition::KeyIndex, "Students"},
        {Addition::KeyIndex, "Families"},
        {Addition::KeyIndex, "Meal"},
        // The look-ups of the till, of the payment duplicate test and of the history by account and
        // period need these on older files too.
        {Addition::Index, "Meal", "CREATE INDEX IF NOT EXISTS meal_mealid_index ON Meal (MealID)"},
        // The references by their start (Schema::HistoryReferenceIs), in place of the whole text,
        // which a long reference made too large for the server.
        {Addition::DropIndex, "History", "history_alacarte_index"},
        {Addition::Index, "History",
         "CREATE INDEX IF NOT EXISTS history_reference_index ON History (substr(AlaCarte, 1, 100))"},
        {Addition::Index, "Pictures", "CREATE INDEX IF NOT EXISTS pictures_pictureid_index ON Pictures (PictureID)"},
        // One account's history of a period (the state agency's meals file, the meal statistics).
        {Addition::Index, "History", "CREATE INDEX IF NOT EXISTS history_id_transdate_index ON History (HistoryID, TransDate)",
         {QStringLiteral("HistoryID"), QStringLiteral("TransDate")}},
        // The postings of one moment and kind, which a reloaded report backup looks for under
        // every number before it charges anything.
        {Addition::Index, "History", "CREATE INDEX IF NOT EXISTS history_mealdate_trans_index ON History (MealDate, Trans)",
         {QStringLiteral("MealDate"), QStringLiteral("Trans")}},
        // The postings of one entry, found by its identity.
        {Addition::Index, "History", "CREATE INDEX IF NOT EXISTS history_entryguid_index ON History (EntryGuid)",
         {QStringLiteral("EntryGuid")}},
        // The record of who held each number from when begins with the first event after it is
        // made: a number it does not know is its holder's now.
        {Addition::Table, Schema::HoldersTable},
        {Addition::Index, Schema::HoldersTable,
         "CREATE INDEX IF NOT EXISTS numberholders_number_index ON NumberHolders (Kind, Number)"},
        // The record of credited payments begins empty: a payment credited before it is known by
        // its history row.
        {Addition::Table, Schema::CreditedTable},
        {Addition::Index, Schema::CreditedTable,
         "CREATE INDEX IF NOT EXISTS creditedpayments_referencekey_index ON CreditedPayments (ReferenceKey)"},
        {Addition::LockRow, "Students"},
    };
    return list;
}

// What the database holds of the list, from its catalog, read once and then kept up to date with
// what the upgrade adds. A read that fails leaves it failed: nothing is then known to be there.
class Catalog {
public:
    explicit Catalog(db::Connection& c) : m_c(c)
    {
        m_tables = names(m_c.tableList());
        m_indexes = names(m_c.indexList());
    }
    bool failed() const { return m_failed; }
    bool hasTable(const QString& table) const { return m_tables.contains(table.toLower()); }
    bool hasIndex(const QString& index) const { return !index.isEmpty() && m_indexes.contains(index.toLower()); }
    bool hasColumn(const QString& table, const QString& column)
    {
        auto it = m_columns.find(table.toLower());
        if (it == m_columns.end())
            it = m_columns.insert(table.toLower(), names(m_c.columnList(table)));
        return it->contains(column.toLower());
    }
    bool hasColumns(const QString& table, const QStringList& columns)
    {
        for (const QString& column : columns)
            if (!hasColumn(table, column))
                return false;
        return true;
    }
    bool hasLockRow()
    {
        auto rows = m_c.select(QStringLiteral("SELECT count(*) FROM Students WHERE ID = -1"));
        m_failed = m_failed || !rows;
        return rows && rows->rowCount() > 0 && db::RecordSet::asInteger(rows->at(0, 0)) > 0;
    }
    void tableAdded(const QString& table) { m_tables.insert(table.toLower()); }
    void columnAdded(const QString& table, const QString& column) { m_columns[table.toLower()].insert(column.toLower()); }
    void indexAdded(const QString& index) { m_indexes.insert(index.toLower()); }
    void indexDropped(const QString& index) { m_indexes.remove(index.toLower()); }

private:
    QSet<QString> names(std::unique_ptr<db::RecordSet> list)
    {
        QSet<QString> out;
        m_failed = m_failed || !list;
        for (int r = 0; list && r < list->rowCount(); ++r)
            out.insert(list->at(r, 0).toString().toLower());
        return out;
    }
    db::Connection& m_c;
    bool m_failed = false;
    QSet<QString> m_tables;
    QSet<QString> m_indexes;
    QHash<QString, QSet<QString>> m_columns;
};

// Whether the step still has something to add. A step of a table the database does not have (and
// that no step makes) has nothing to add.
bool stepMissing(const Addition& step, Catalog& catalog, db::Connection& c)
{
    const QString table = QLatin1String(step.table);
    if (step.kind == Addition::Table)
        return !catalog.hasTable(table);
    if (!catalog.hasTable(table))
        return false;
    switch (step.kind) {
    case Addition::Table:
        break;
    case Addition::Column:
        return !catalog.hasColumn(table, QLatin1String(step.what));
    case Addition::Identity:
        return !catalog.hasColumn(table, QLatin1String(Schema::IdentityColumn)) ||
               !catalog.hasIndex(Schema::identityIndexName(table));
    case Addition::KeyIndex: {
        const QString index = c.rowIdIndexName(table);
        return !index.isEmpty() && !catalog.hasIndex(index);
    }
    case Addition::Index:
        // A statement of another form is run each time: no name to look for means missing.
        return catalog.hasColumns(table, step.needs) && !catalog.hasIndex(indexName(step));
    case Addition::DropIndex:
        return catalog.hasIndex(QLatin1String(step.what));
    case Addition::LockRow:
        return !catalog.hasLockRow();
    }
    return false;
}

// Adds what the step still misses; false at the first statement that failed.
bool addStep(const Addition& step, Catalog& catalog, db::Connection& c)
{
    const QString table = QLatin1String(step.table);
    switch (step.kind) {
    case Addition::Table:
        if (!c.execute(step.what ? QLatin1String(step.what) : Schema::createStatement(*Schema::find(table))))
            return false;
        catalog.tableAdded(table);
        return true;
    case Addition::Column:
        if (!c.execute(QStringLiteral("ALTER TABLE ") + table + QStringLiteral(" ADD ") + QLatin1String(step.what) +
                       QStringLiteral(" TEXT")))
            return false;
        catalog.columnAdded(table, QLatin1String(step.what));
        return true;
    case Addition::Identity: {
        const QString identity = QLatin1String(Schema::IdentityColumn);
        if (!catalog.hasColumn(table, identity)) {
            if (!c.execute(QStringLiteral("ALTER TABLE ") + table + QStringLiteral(" ADD ") + identity +
                           QLatin1Char(' ') + QLatin1String(Schema::IdentityDeclaration)))
                return false;
            catalog.columnAdded(table, identity);
        }
        if (!c.execute(Schema::identityIndex(table, true)))
            return false;
        catalog.indexAdded(Schema::identityIndexName(table));
        return true;
    }
    case Addition::KeyIndex:
        if (!c.indexRowIds(table))
            return false;
        catalog.indexAdded(c.rowIdIndexName(table));
        return true;
    case Addition::Index:
        if (!c.execute(QLatin1String(step.what)))
            return false;
        catalog.indexAdded(indexName(step));
        return true;
    case Addition::DropIndex:
        if (!c.execute(QStringLiteral("DROP INDEX IF EXISTS ") + QLatin1String(step.what)))
            return false;
        catalog.indexDropped(QLatin1String(step.what));
        return true;
    case Addition::LockRow:
        return c.execute(QStringLiteral("INSERT INTO Students (ID, Track) SELECT -1, 0 WHERE NOT EXISTS "
                                        "(SELECT 1 FROM Students WHERE ID = -1)"));
    }
    return true;
}

// Whether anything of the list is missing; nothing when the catalog could not be read.
std::optional<bool> somethingMissing(db::Connection& c)
{
    const std::optional<bool> keys = keysMissing(c);
    if (!keys)
        return std::nullopt;
    if (*keys)
        return true;
    Catalog catalog(c);
    for (const Addition& step : additions()) {
        const bool lacks = stepMissing(step, catalog, c);
        if (catalog.failed())
            return std::nullopt;
        if (lacks)
            return true;
    }
    return false;
}

// What stopped an upgrade, which left the database as it was.
enum class Stopped {
    No,
    Upgrading,    // another station held the upgrade's hold past the wait
    TablesHeld,   // another station held a table the upgrade changes past the wait
    Lost,         // the server's session was lost
    Refused,      // the database refused a statement (its code in the connection's error state)
};

Stopped stopOf(db::Connection& c)
{
    if (c.connectionLost())
        return Stopped::Lost;
    if (c.lockWaitRanOut())
        return Stopped::TablesHeld;
    return Stopped::Refused;
}

}  // namespace

bool VRN::UpdateTables()
{
    if (!RBData)
        return true;
    App& a = app();
    db::Connection& c = *RBData;
    const bool server = c.hasSessionLocks();
    // The server's database or the data file as it was, said in one message; false.
    auto notUpdated = [&](Stopped stopped, qint64 code) {
        if (!server) {
            a.ui().message(QStringLiteral("The data file \"") +
                           QDir::toNativeSeparators(a.paths().programFile(a.RdbDataFile)) +
                           QStringLiteral("\" could not be brought up to date for this version of the program: ") +
                           whyNotUpdated(code) +
                           QStringLiteral(". Nothing in the data file was changed. The program will now quit; start "
                                          "it again once this is done, and it will try the update again."));
            return false;
        }
        QString why;
        QString then = QStringLiteral("start it again in a moment");
        switch (stopped) {
        case Stopped::Upgrading:
            why = QStringLiteral("another station is bringing it up to date and has not finished yet");
            break;
        case Stopped::TablesHeld:
            why = QStringLiteral("another station is working in its tables at the moment");
            break;
        case Stopped::Lost:
            why = QStringLiteral("the connection to the server was lost");
            then = QStringLiteral("start it again once the server can be reached");
            break;
        case Stopped::No:
        case Stopped::Refused:
            why = QStringLiteral("the server refused the update (its log tells why)");
            then = QStringLiteral("have the server looked at, then start it again");
            break;
        }
        const QString text = QStringLiteral("The server's database could not be brought up to date for this version "
                                            "of the program: ") +
                             why + QStringLiteral(". Nothing in it was changed. The program will now quit; ") + then +
                             QStringLiteral(", and it will try the update again.");
        // Past the notice of the loss, which tells of a next step that this start will not take.
        if (stopped == Stopped::Lost)
            a.modalUi().message(text);
        else
            a.ui().message(text);
        return false;
    };
    for (;;) {
        // Most starts find everything in place: they learn it from the catalog, which waits for no
        // one, and hold nothing.
        Stopped stopped = Stopped::No;
        qint64 code = 0;
        const std::optional<bool> lacks = somethingMissing(c);
        if (lacks && !*lacks)
            return true;
        if (!lacks) {
            stopped = stopOf(c);
            code = c.errorCode();
        } else {
            // One change under one hold, all or nothing. Stations of a new version start on the
            // shared server together: one of them upgrades while the others wait for its hold (a
            // bounded time), then find it done. A data file serves one program only.
            c.setLockWait(server ? UpgradeWaitMs : UpgradeTableWaitMs);
            bool done = c.begin();
            if (done && server) {
                done = c.execute(QStringLiteral("SELECT pg_advisory_xact_lock(CAST(? AS bigint))"), {UpgradeLockKey});
                if (!done && c.lockWaitRanOut() && !c.connectionLost())
                    stopped = Stopped::Upgrading;
                // A table another station writes in is waited for no longer than a row is: the
                // stations' work waits behind the upgrade's changes meanwhile.
                if (done)
                    c.setLockWait(UpgradeTableWaitMs);
            }
            if (done)
                done = !KeyPendingEntries();
            if (done) {
                Catalog catalog(c);
                for (const Addition& step : additions()) {
                    const bool lacking = stepMissing(step, catalog, c);
                    done = !catalog.failed() && (!lacking || addStep(step, catalog, c));
                    if (!done)
                        break;
                }
            }
            done = done && c.commit();
            if (!done) {
                if (stopped == Stopped::No)
                    stopped = stopOf(c);
                code = c.errorCode();
                c.rollback();
                // A write the disk refused mid-commit is undone from the journal at the next read:
                // the file is whole again before the program lets go of it.
                if (!server)
                    c.select(QStringLiteral("SELECT count(*) FROM sqlite_master"));
            }
            c.setLockWait(0);
            if (done)
                return true;
        }
        // A lost server is told once, as every loss is; Retry, once connected, tries the update
        // again.
        if (stopped == Stopped::Lost && a.sayConnectionLost() && !c.connectionLost())
            continue;
        return notUpdated(stopped, code);
    }
}
