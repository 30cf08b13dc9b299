// Creating new database files with the whole schema, and upgrading older ones in place.
#include "store/vrn.h"

#include "app/app.h"
#include "app/support_contact.h"
#include "platform/db/sqlite_connection.h"
#include "store/schema.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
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
// primary result code; the engine's own words follow in brackets.
QString whyNotUpdated(qint64 code, const QString& words)
{
    QString why;
    switch (code & 0xff) {
    case SQLITE_FULL:
        why = QStringLiteral("there is no room left on the disk for the work copy of the tables that the update makes. "
                             "Make room on the disk that holds the data file");
        break;
    case SQLITE_IOERR:
        why = QStringLiteral("the disk refused to take the update (it is full, or failing). Make room on the disk that "
                             "holds the data file, or have the disk checked");
        break;
    case SQLITE_READONLY:
    case SQLITE_PERM:
    case SQLITE_CANTOPEN:
        why = QStringLiteral("the data file, or the folder that holds it, cannot be written. Make both writable");
        break;
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB:
        why = QStringLiteral("the data file is damaged. Restore the data file from your last backup");
        break;
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        why = QStringLiteral("another program is using the data file. Close it");
        break;
    default:
        why = QStringLiteral("the database could not carry out the update. Contact Norvex at ") +
              QLatin1String(SupportContact::Phone);
        break;
    }
    return why + QStringLiteral(" (\"") + words + QStringLiteral("\")");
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
    // the file as it was.
    if (!RBData || RBData->hasSessionLocks())
        return std::nullopt;
    db::Connection& c = *RBData;
    struct Keyed {
        const char* table;
        const char* number;  // a column that stays unique and set, as it was the key before
    };
    static const Keyed keyed[] = {{"Meal", nullptr}, {"Students", "ID"}, {"Families", nullptr}};
    bool begun = false;
    auto failed = [&] {
        const qint64 code = c.errorCode();
        const QString words = c.errorMessage();
        if (begun)
            c.rollback();
        // A write the disk refused mid-commit is undone from the journal at the next read: the
        // file is whole again before the program lets go of it.
        c.select(QStringLiteral("SELECT count(*) FROM sqlite_master"));
        return std::optional<QString>(whyNotUpdated(code, words));
    };
    const QString identity = QLatin1String(Schema::IdentityColumn);
    for (const Keyed& k : keyed) {
        const QString table = QLatin1String(k.table);
        auto sql = c.select(QStringLiteral("SELECT sql FROM sqlite_master WHERE type = 'table' AND name = ?"), {table});
        if (!sql)
            return failed();
        if (sql->rowCount() == 0)
            continue;
        auto columns = c.columnList(table);
        if (!columns)
            return failed();
        bool identified = false;
        for (int r = 0; r < columns->rowCount(); ++r)
            identified = identified || columns->at(r, 0).toString().compare(identity, Qt::CaseInsensitive) == 0;
        const bool keyed = sql->text(0).contains(QLatin1String("AUTOINCREMENT"), Qt::CaseInsensitive);
        if (keyed && identified)
            continue;
        // A table keyed already keeps the keys it gave: none of them is given again after the rebuild.
        qint64 given = 0;
        if (keyed) {
            auto seq = c.select(QStringLiteral("SELECT seq FROM sqlite_sequence WHERE name = ?"), {table});
            if (!seq)
                return failed();
            given = seq->rowCount() > 0 ? db::RecordSet::asInteger(seq->at(0, 0)) : 0;
        }
        QStringList definitions{QStringLiteral("rowid INTEGER PRIMARY KEY AUTOINCREMENT")};
        QStringList names{QStringLiteral("rowid")};
        for (int r = 0; r < columns->rowCount(); ++r) {
            const QString column = columns->at(r, 0).toString();
            const QString name = quotedName(column);
            QString definition = (name + QLatin1Char(' ') + declaredType(columns->at(r, 1).toString())).trimmed();
            if (k.number && column.compare(QLatin1String(k.number), Qt::CaseInsensitive) == 0)
                definition += QStringLiteral(" NOT NULL");
            // An identity the table holds already is kept; a new row draws its own.
            if (column.compare(identity, Qt::CaseInsensitive) == 0)
                definition = name + QLatin1Char(' ') + QLatin1String(Schema::IdentityDeclaration);
            definitions << definition;
            names << name;
        }
        // Every record stored gets its identity now, each one drawn on its own.
        if (!identified)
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
        if (!begun) {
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
        Index,     // the index that the statement `what` makes (or drops), when the table has the columns `needs`
        LockRow,   // the multi-user lock row: present and free unless a posting holds it
    };
    Kind kind;
    const char* table;
    const char* what = nullptr;
    QStringList needs = {};
};

// What an upgrade adds, in its order. Each start runs the whole list as one upgrade, which on the
// shared server holds every other station's start until it has ended: a step added here is
// taken under that hold with the rest, and a station that finds it all done changes nothing and
// says nothing.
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
        {Addition::Index, "History", "DROP INDEX IF EXISTS history_alacarte_index"},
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

// Adds what the database lacks of the list; every statement that fails is shown in the
// database's own words, and the rest goes on.
void addMissing(db::Connection& c, platform::Ui& ui)
{
    auto reportError = [&]() {
        if (c.error())
            ui.message(c.errorMessage());
    };
    auto tables = c.tableList();
    reportError();
    auto hasTable = [&](const char* table) {
        if (!tables)
            return false;
        tables->moveFirst();
        return VRN::CheckTables(QLatin1String(table), *tables);
    };
    for (const Addition& step : additions()) {
        const QString table = QLatin1String(step.table);
        switch (step.kind) {
        case Addition::Table:
            if (tables && !hasTable(step.table)) {
                c.execute(step.what ? QLatin1String(step.what) : Schema::createStatement(*Schema::find(table)));
                reportError();
                // The steps after it (its indexes) find the table made.
                tables = c.tableList();
                reportError();
            }
            break;
        case Addition::Column: {
            auto columns = c.columnList(table);
            if (!columns || columns->rowCount() == 0)
                break;
            reportError();
            columns->moveFirst();
            if (!VRN::CheckFields(QLatin1String(step.what), *columns)) {
                c.execute(QStringLiteral("ALTER TABLE ") + table + QStringLiteral(" ADD ") + QLatin1String(step.what) +
                          QStringLiteral(" TEXT"));
                reportError();
            }
            break;
        }
        case Addition::Identity: {
            auto columns = c.columnList(table);
            if (!columns || columns->rowCount() == 0) {
                reportError();
                break;
            }
            if (!VRN::CheckFields(QLatin1String(Schema::IdentityColumn), *columns)) {
                c.execute(QStringLiteral("ALTER TABLE ") + table + QStringLiteral(" ADD ") +
                          QLatin1String(Schema::IdentityColumn) + QLatin1Char(' ') +
                          QLatin1String(Schema::IdentityDeclaration));
                reportError();
            }
            c.execute(Schema::identityIndex(table, true));
            reportError();
            break;
        }
        case Addition::KeyIndex:
            if (hasTable(step.table) && !c.indexRowIds(table))
                reportError();
            break;
        case Addition::Index: {
            if (!hasTable(step.table))
                break;
            if (!step.needs.isEmpty()) {
                auto columns = c.columnList(table);
                bool present = columns && columns->rowCount() > 0;
                for (const QString& column : step.needs) {
                    if (!present)
                        break;
                    columns->moveFirst();
                    present = VRN::CheckFields(column, *columns);
                }
                if (!present)
                    break;
            }
            c.execute(QLatin1String(step.what));
            reportError();
            break;
        }
        case Addition::LockRow:
            c.execute(QStringLiteral("INSERT INTO Students (ID, Track) SELECT -1, 0 WHERE NOT EXISTS "
                                     "(SELECT 1 FROM Students WHERE ID = -1)"));
            reportError();
            break;
        }
    }
}

}  // namespace

bool VRN::UpdateTables()
{
    if (!RBData)
        return true;
    App& a = app();
    // First, before anything else is written: a file that cannot be given its lasting keys is
    // left as it was, and the program does not run on it.
    if (const std::optional<QString> why = KeyPendingEntries()) {
        a.ui().message(QStringLiteral("The data file \"") +
                       QDir::toNativeSeparators(a.paths().programFile(a.RdbDataFile)) +
                       QStringLiteral("\" could not be brought up to date for this version of the program: ") + *why +
                       QStringLiteral(". Nothing in the data file was changed. The program will now quit; start it again "
                                      "once this is done, and it will try the update again."));
        return false;
    }
    db::Connection& c = *RBData;
    // Stations of a new version start on the shared server together: one of them upgrades, in one
    // change under a hold of the server, while the others wait for it (a bounded time) and then
    // find it done. A data file serves one program only.
    const bool held = c.hasSessionLocks() && !c.inTransaction();
    auto notUpdated = [&](const QString& why) {
        a.ui().message(QStringLiteral("The server's database could not be brought up to date for this version of the "
                                      "program: ") +
                       why +
                       QStringLiteral(". The program will now quit; start it again in a moment, and it will try the "
                                      "update again."));
        return false;
    };
    auto serverWords = [](const QString& words) {
        return QStringLiteral("the server did not carry it out (\"") + words + QStringLiteral("\")");
    };
    if (held) {
        c.setLockWait(UpgradeWaitMs);
        if (!c.begin() ||
            !c.execute(QStringLiteral("SELECT pg_advisory_xact_lock(CAST(? AS bigint))"), {UpgradeLockKey})) {
            const bool ranOut = c.lockWaitRanOut();
            const QString words = c.errorMessage();
            c.rollback();
            c.setLockWait(0);
            return notUpdated(ranOut ? QStringLiteral("another station is bringing it up to date and has not "
                                                      "finished yet")
                                     : serverWords(words));
        }
    }
    addMissing(c, a.ui());
    if (held) {
        const bool stored = c.commit();
        const QString words = c.errorMessage();
        c.setLockWait(0);
        if (!stored)
            return notUpdated(serverWords(words));
    }
    return true;
}
