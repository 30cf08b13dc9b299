/*
 * Builds the SQL that sets up an empty server database from the same table list as the data file,
 * so the two schemas cannot drift apart. statements() gives the ordered list in the data file's
 * dialect, and script() passes each entry through the connection's translation and joins the
 * results into one text.
 */
#include "store/server_schema.h"

#include "platform/db/pg_connection.h"
#include "store/schema.h"

namespace ServerSchema {

namespace {

// Functions of the data file's SQL that the server does not have by these names.
const char* const Compatibility[] = {
    "CREATE OR REPLACE FUNCTION ifnull(anyelement, anyelement) RETURNS anyelement AS 'SELECT coalesce($1, $2)' "
    "LANGUAGE SQL IMMUTABLE",
    "CREATE OR REPLACE FUNCTION round(double precision, integer) RETURNS double precision AS "
    "'SELECT round($1::numeric, $2)::double precision' LANGUAGE SQL IMMUTABLE",
    "CREATE OR REPLACE FUNCTION instr(text, text) RETURNS integer AS 'SELECT strpos($1, $2)' LANGUAGE SQL IMMUTABLE",
    "CREATE OR REPLACE FUNCTION group_concat_step(text, text, text) RETURNS text AS "
    "'SELECT CASE WHEN $2 IS NULL THEN $1 WHEN $1 IS NULL THEN $2 ELSE $1 || $3 || $2 END' LANGUAGE SQL IMMUTABLE",
    "CREATE OR REPLACE FUNCTION group_concat_step(text, text) RETURNS text AS "
    "'SELECT CASE WHEN $2 IS NULL THEN $1 WHEN $1 IS NULL THEN $2 ELSE $1 || '','' || $2 END' LANGUAGE SQL IMMUTABLE",
    "CREATE OR REPLACE AGGREGATE group_concat(text, text) (SFUNC = group_concat_step, STYPE = text)",
    "CREATE OR REPLACE AGGREGATE group_concat(text) (SFUNC = group_concat_step, STYPE = text)",
};

}  // namespace

QStringList statements()
{
    QStringList out;
    // Order counts within the list too: each group_concat aggregate names a step function that
    // must exist first. The steps skip nulls, so 'a', null, 'b' gives a,b.
    for (const char* f : Compatibility)
        out << QLatin1String(f);
    for (const Schema::Table& t : Schema::tables()) {
        out << Schema::createStatement(t);
        out << Schema::indexesAfter(t.name);
    }
    out << QStringLiteral("ALTER TABLE Summaries ADD Adjust TEXT");
    out << QStringLiteral("ALTER TABLE Application ADD ApplicationNotes TEXT");
    // Needs the Students table from the loop above. Track 0 marks the lock as free; Guid is not
    // named, so it takes its default.
    out << QStringLiteral("INSERT INTO Students (ID, Track) VALUES (-1, 0)");
    return out;
}

QString script()
{
    QString text = QStringLiteral(
        "-- The schema of a new server database for the program, with the lock row.\n"
        "-- Run it once in the new database, as the server account the stations use.\n");
    for (const QString& s : statements()) {
        const db::PgConnection::Translation t = db::PgConnection::translate(s);
        QString sql = t.kind == db::PgConnection::Translation::Statement ? t.sql : s;
        // The suffix is 16 characters long with its leading space. A script has no caller to read
        // a returned row id.
        if (t.isInsert && sql.endsWith(QLatin1String(" RETURNING rowid")))
            sql.chop(16);
        text += sql + QStringLiteral(";\n");
    }
    return text;
}

}  // namespace ServerSchema
