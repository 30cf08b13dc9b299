// Table text backups: one table to a tab-separated text file with a header line, and back.
#include "store/vrn.h"

#include "app/app.h"
#include "app/support_contact.h"
#include "platform/text_lines.h"
#include "store/account_support.h"
#include "store/schema.h"
#include "store/table_restore_checks.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace {

QString supportSentence()
{
    return QStringLiteral(" Contact norvex for help. ") + QLatin1String(SupportContact::Phone) + QLatin1Char('.');
}

// Numbers, not texts: an empty field goes in as NULL there, which both back ends accept.
bool numericType(const QString& declared)
{
    const QString t = declared.toUpper();
    return t.contains(QLatin1String("INT")) || t.contains(QLatin1String("FLOA")) || t.contains(QLatin1String("REAL")) ||
           t.contains(QLatin1String("DOUB")) || t.contains(QLatin1String("NUM"));
}

bool needsEncoding(const QString& value)
{
    return value.contains(QLatin1Char('\t')) || value.contains(QLatin1Char('\r')) ||
           value.contains(QLatin1Char('\n')) || value.startsWith(VRN::TextValueMarker());
}

// What a table backup or restore shows in its view, when it has one: the working text and the
// busy wheel, turned on as the job starts.
class Feedback {
public:
    explicit Feedback(VRN::TableTextView* view) : m_view(view)
    {
        if (m_view)
            m_view->showWorkingOn();
        wheel(true);
    }
    void working(const QString& text) const
    {
        if (m_view)
            m_view->setWorkingOn(text);
    }
    void wheel(bool on) const
    {
        if (m_view)
            m_view->setWheel(on);
    }

private:
    VRN::TableTextView* m_view;
};

qsizetype indexOfColumn(const QStringList& header, const QString& column)
{
    for (qsizetype k = 0; k < header.size(); ++k)
        if (header.at(k).compare(column, Qt::CaseInsensitive) == 0)
            return k;
    return -1;
}

// The lasting keys of the rows a table holds before a restore, by what names each row: an
// account by its ID, a family by its number (its rows in the order they were made), a pending
// entry by all its values as the file names them. A restored row that names a stored one goes
// back under that row's key, so that a window, a list row or a till visit that knows the record
// by its key goes on with it; a row that names none is a new record with a new key.
class StoredKeys {
public:
    StoredKeys(const QString& table, const QStringList& header)
    {
        if (table.compare(QLatin1String("Students"), Qt::CaseInsensitive) == 0)
            m_columns = {indexOfColumn(header, QStringLiteral("ID"))};
        else if (table.compare(QLatin1String("Families"), Qt::CaseInsensitive) == 0)
            m_columns = {indexOfColumn(header, QStringLiteral("FamilyID"))};
        else if (table.compare(QLatin1String("Meal"), Qt::CaseInsensitive) == 0)
            for (qsizetype k = 0; k < header.size(); ++k)
                m_columns << k;
        if (m_columns.contains(-1))
            m_columns.clear();
        m_number = m_columns.size() == 1 && table.compare(QLatin1String("Meal"), Qt::CaseInsensitive) != 0;
        m_table = table;
        m_header = header;
    }

    // False when the table could not be read (the connection tells why).
    bool read(db::Connection& c)
    {
        if (m_columns.isEmpty())
            return true;
        // The file's names, each one of the table's columns (the header was checked), as the
        // restore's inserts name them.
        QStringList names;
        for (const qsizetype k : m_columns)
            names << m_header.at(k);
        auto rows = c.select(QStringLiteral("SELECT rowid, ") + names.join(QStringLiteral(", ")) + QStringLiteral(" FROM ") +
                             m_table + QStringLiteral(" ORDER BY rowid"));
        if (!rows)
            return false;
        for (rows->moveFirst(); !rows->eof(); rows->moveNext()) {
            QStringList texts;
            for (int k = 0; k < m_columns.size(); ++k)
                texts << rows->text(k + 1);
            m_keys[match(texts)].push_back(db::RecordSet::asInteger(rows->value(0)));
        }
        return true;
    }

    bool holds(const QStringList& values) const { return !m_columns.isEmpty() && m_keys.contains(matchOf(values)); }

    // The key of the first stored row the values name and no restored row has taken; 0 for none.
    qint64 take(const QStringList& values)
    {
        if (m_columns.isEmpty())
            return 0;
        const auto found = m_keys.find(matchOf(values));
        if (found == m_keys.end() || found->isEmpty())
            return 0;
        return found->takeFirst();
    }

private:
    QString matchOf(const QStringList& values) const
    {
        QStringList texts;
        for (const qsizetype k : m_columns)
            texts << values.value(k);
        return match(texts);
    }
    // A number the same however it is written ("101", "101.0"); texts as they are.
    QString match(const QStringList& texts) const
    {
        if (m_number) {
            const auto n = AccountSupport::accountNumber(texts.value(0).trimmed());
            return n ? QString::number(*n) : QStringLiteral("\x01") + texts.value(0);
        }
        return texts.join(QChar(0));
    }

    QString m_table;
    QStringList m_header;
    QList<qsizetype> m_columns;
    bool m_number = false;
    QHash<QString, QList<qint64>> m_keys;
};

// The restore marks: how many restores each table has had, as "Students=3;Families=1", in the
// lock row's Note. The lock row is the program's own: no restore replaces it, and no list shows it.
const QString kReadMarks = QStringLiteral("SELECT Note FROM Students WHERE ID = -1");

QHash<QString, qint64> marksOf(const QString& text)
{
    QHash<QString, qint64> marks;
    for (const QString& part : text.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        const qsizetype equals = part.indexOf(QLatin1Char('='));
        if (equals > 0)
            marks.insert(part.left(equals).toLower(), part.mid(equals + 1).toLongLong());
    }
    return marks;
}

QString marksText(const QHash<QString, qint64>& marks)
{
    QStringList tables = marks.keys();
    tables.sort();
    QStringList parts;
    for (const QString& table : tables)
        parts << table + QLatin1Char('=') + QString::number(marks.value(table));
    return parts.join(QLatin1Char(';'));
}

// Counts one more restore of the table, inside the restore's change; false when that failed.
bool countRestore(db::Connection& c, const QString& table)
{
    auto rows = c.select(kReadMarks);
    if (!rows)
        return false;
    QHash<QString, qint64> marks = marksOf(rows->rowCount() > 0 ? rows->text(0) : QString());
    marks[table.toLower()] += 1;
    return c.execute(QStringLiteral("UPDATE Students SET Note = ? WHERE ID = -1"), {marksText(marks)});
}

}  // namespace

std::optional<QString> VRN::RestoreMark()
{
    // A server already found lost is left as it is, for the step under way to tell and connect
    // again: a read of the marks never connects again unseen.
    if (!isOpen() || RBData->connectionLost())
        return std::nullopt;
    auto rows = RBData->select(kReadMarks);
    if (!rows) {
        // A window loads its record all the same; it is only told nothing of restores. A lost
        // server stays lost for the statement that follows, which tells it.
        if (!RBData->connectionLost())
            RBData->clearError();
        return std::nullopt;
    }
    return rows->rowCount() > 0 ? rows->text(0) : QString();
}

bool VRN::RestoredSince(const QString& table, const std::optional<QString>& mark)
{
    if (!mark)
        return false;
    const std::optional<QString> now = RestoreMark();
    if (!now)
        return false;
    const QString key = table.toLower();
    return marksOf(*now).value(key) != marksOf(*mark).value(key);
}

QString VRN::RestoredOtherwise(bool families, const QString& number, const QString& names, const QString& since,
                               const QString& notDone)
{
    return QStringLiteral("The ") + (families ? QStringLiteral("families") : QStringLiteral("accounts")) +
           QStringLiteral(" were restored from a backup since ") + since + QStringLiteral(", and the backup holds ") +
           names + QStringLiteral(" under ") + number + QStringLiteral("; nothing was ") + notDone + QLatin1Char('.');
}

QString VRN::RestoredAway(bool families, const QString& number, const QString& since, const QString& notDone)
{
    QString holder;
    if (const auto n = AccountSupport::accountNumber(number); n && isOpen() && !RBData->connectionLost()) {
        const std::optional<QStringList> names =
            RecordStored(families ? FamilyNumbered(*n) : AccountNumbered(*n),
                         families ? familyWhoColumns() : accountWhoColumns());
        if (names)
            holder = names->join(QStringLiteral(", "));
        else if (!RBData->connectionLost())
            RBData->clearError();
    }
    if (!holder.isEmpty())
        return RestoredOtherwise(families, number, holder, since, notDone);
    return QStringLiteral("The ") + (families ? QStringLiteral("families") : QStringLiteral("accounts")) +
           QStringLiteral(" were restored from a backup since ") + since + QStringLiteral(", and the backup holds no ") +
           (families ? QStringLiteral("family ") : QStringLiteral("account ")) + number +
           QStringLiteral("; nothing was ") + notDone + QLatin1Char('.');
}

std::optional<QString> VRN::NamesOfKey(bool families, qint64 key)
{
    if (!isOpen() || RBData->connectionLost())
        return std::nullopt;
    const std::optional<QStringList> names = RecordStored(families ? FamilyRef(key, 0) : AccountRef(key, 0),
                                                          families ? familyWhoColumns() : accountWhoColumns());
    if (names)
        return names->join(QStringLiteral(", "));
    // Not there, unless the read failed.
    return RBData->error() ? std::nullopt : std::optional<QString>(QString());
}

const QString& VRN::TextValueMarker()
{
    static const QString marker = QStringLiteral("~ESC~");
    return marker;
}

QString VRN::encodeTextValue(const QString& value)
{
    if (!needsEncoding(value))
        return value;
    QString out = TextValueMarker();
    out.reserve(value.size() + 8);
    for (const QChar c : value) {
        switch (c.unicode()) {
        case '\\': out += QStringLiteral("\\\\"); break;
        case '\t': out += QStringLiteral("\\t"); break;
        case '\r': out += QStringLiteral("\\r"); break;
        case '\n': out += QStringLiteral("\\n"); break;
        default: out += c;
        }
    }
    return out;
}

QString VRN::decodeTextValue(const QString& field)
{
    if (!field.startsWith(TextValueMarker()))
        return field;
    QString out;
    const qsizetype start = TextValueMarker().size();
    for (qsizetype i = start; i < field.size(); ++i) {
        const QChar c = field.at(i);
        if (c != QLatin1Char('\\') || i + 1 >= field.size()) {
            out += c;
            continue;
        }
        const QChar n = field.at(++i);
        if (n == QLatin1Char('t'))
            out += QLatin1Char('\t');
        else if (n == QLatin1Char('r'))
            out += QLatin1Char('\r');
        else if (n == QLatin1Char('n'))
            out += QLatin1Char('\n');
        else
            out += n;
    }
    return out;
}

QString VRN::tableBackupName(const QString& table, const QDate& day)
{
    return table + QLatin1Char('_') + QString::number(day.month()) + QLatin1Char('-') + QString::number(day.day()) +
           QLatin1Char('-') + QString::number(day.year()) + QStringLiteral(".txt");
}

bool VRN::BackupTablesToText(const QString& table, const QString& folder, TableTextView* view)
{
    App& a = app();
    const Feedback feedback(view);
    feedback.working(QStringLiteral("Backing Up...") + table + QStringLiteral(" Table"));
    if (!isOpen()) {
        feedback.wheel(false);
        return false;
    }

    auto columns = RBData->columnList(table);
    if (!columns || columns->rowCount() == 0) {
        a.ui().message(QStringLiteral("There was an error getting TABLE name. Nothing was backed up.") + supportSentence());
        feedback.wheel(false);
        return false;
    }
    auto counted = RBData->select(QStringLiteral("SELECT count(*) FROM ") + table);
    if (!counted || counted->rowCount() == 0) {
        a.ui().message(QStringLiteral("There was an error getting count. Nothing was backed up.") + supportSentence());
        feedback.wheel(false);
        return false;
    }
    if (counted->at(0, 0).toLongLong() < 1) {
        a.ui().message(QStringLiteral("Nothing to Backup in ") + table + QLatin1Char('.'));
        feedback.wheel(false);
        return true;
    }
    // The names as the data file spells them, whichever back end holds the table, so that a
    // backup made on the server restores into a data file and back.
    const Schema::Table* known = Schema::find(table);
    QStringList names;
    QStringList quoted;  // the names as this back end has them, for the select
    for (columns->moveFirst(); !columns->eof(); columns->moveNext()) {
        QString name = columns->text(0);
        quoted << QLatin1Char('"') + QString(name).replace(QLatin1Char('"'), QStringLiteral("\"\"")) + QLatin1Char('"');
        if (known) {
            for (const Schema::Column& c : known->columns)
                if (c.name.compare(name, Qt::CaseInsensitive) == 0)
                    name = c.name;
        }
        names << name;
    }
    // Named columns in the table's order: the same on both back ends.
    auto rows = RBData->select(QStringLiteral("SELECT ") + quoted.join(QStringLiteral(", ")) + QStringLiteral(" FROM ") +
                               table);
    if (!rows) {
        a.ui().message(QStringLiteral("There was an error getting records name. Nothing was backed up.") +
                       supportSentence());
        feedback.wheel(false);
        return false;
    }
    if (rows->rowCount() == 0) {
        feedback.wheel(false);
        return false;
    }

    // Written under a working name and put in place only when complete: a failed backup never
    // leaves a file that looks whole, nor costs the one of the same name made earlier.
    QSaveFile file(QDir(folder).filePath(tableBackupName(table, a.clock().today())));
    if (!file.open(QIODevice::WriteOnly)) {
        a.ui().message(QStringLiteral("Something went wrong during backup. Nothing was backed up.") + supportSentence() +
                       QLatin1Char('\r') + file.errorString());
        feedback.wheel(false);
        return false;
    }
    const bool message = table.compare(QLatin1String("Message"), Qt::CaseInsensitive) == 0;
    file.write(names.join(QLatin1Char('\t')).toUtf8() + '\n');
    qint64 written = 0;
    for (rows->moveFirst(); !rows->eof(); rows->moveNext()) {
        QStringList values;
        for (int c = 0; c < names.size(); ++c) {
            const QString v = rows->text(c);
            // The message text keeps its CR line breaks as lines of the file, as it always has;
            // only what that form cannot carry is encoded.
            if (message && !v.contains(QLatin1Char('\t')) && !v.contains(QLatin1Char('\n')) &&
                !v.startsWith(TextValueMarker()))
                values << QString(v).replace(QLatin1Char('\r'), QLatin1Char('\n'));
            else
                values << encodeTextValue(v);
        }
        file.write(values.join(QLatin1Char('\t')).toUtf8() + '\n');
        ++written;
    }
    if (!file.commit()) {
        a.ui().message(QStringLiteral("Something went wrong during backup. Nothing was backed up.") + supportSentence() +
                       QLatin1Char('\r') + file.errorString());
        feedback.wheel(false);
        return false;
    }
    feedback.working(QStringLiteral("Total Records Backed up = ") + QString::number(written));
    feedback.wheel(false);
    return true;
}

VRN::TableRestore VRN::RestoreTablesFromText(const QString& table, const QString& file, bool clearFirst,
                                             TableTextView* view)
{
    App& a = app();
    const Feedback feedback(view);
    feedback.working(QStringLiteral("Restoring Table: ") + table);
    if (!isOpen()) {
        feedback.wheel(false);
        return TableRestore::Failed;
    }
    const std::optional<QStringList> read = TextLines::read(file);
    if (!read) {
        feedback.wheel(false);
        return TableRestore::Failed;
    }
    const QStringList& lines = *read;
    const bool message = table.compare(QLatin1String("Message"), Qt::CaseInsensitive) == 0;
    const bool students = table.compare(QLatin1String("Students"), Qt::CaseInsensitive) == 0;
    const QStringList header = lines.isEmpty() ? QStringList() : lines.first().split(QLatin1Char('\t'));
    const auto refuse = [&](const QString& why) {
        a.ui().message(why + QStringLiteral(" Nothing was restored."));
        feedback.wheel(false);
        return TableRestore::Refused;
    };
    const auto refuseLine = [&](qsizetype i, const QString& problem) {
        return refuse(QStringLiteral("The file cannot be restored: on line ") + QString::number(i + 1) +
                      QStringLiteral(", ") + problem + QLatin1Char('.'));
    };
    if (std::all_of(lines.begin(), lines.end(), [](const QString& line) { return line.trimmed().isEmpty(); }))
        return refuse(QStringLiteral("The file is empty: it has no first line naming the columns of the ") + table +
                      QStringLiteral(" table."));

    // The header must name columns of this table: a file of another table is refused before
    // anything is deleted.
    QHash<QString, QString> declared;  // column name (lower case) -> declared type
    auto columns = RBData->columnList(table);
    if (!columns || columns->rowCount() == 0) {
        CheckDatabaseError(QStringLiteral("Restoring records."));
        feedback.wheel(false);
        return TableRestore::Failed;
    }
    for (columns->moveFirst(); !columns->eof(); columns->moveNext())
        declared.insert(columns->text(0).toLower(), columns->text(1));

    // The rows of the file, each checked before anything changes: blank lines are no rows, and
    // one row that cannot be restored refuses the whole file.
    struct Row {
        qsizetype line;  // index into lines
        QStringList values;
    };
    QVector<Row> rows;
    if (!message) {
        QStringList unknown;
        for (const QString& name : header)
            if (!declared.contains(name.toLower()))
                unknown << (name.size() <= 40 ? name : TableRestoreChecks::quoted(name));
        if (!unknown.isEmpty())
            return refuse(QStringLiteral("The file does not hold the table ") + table +
                          QStringLiteral(": its first line names columns that the table does not have (") +
                          unknown.join(QStringLiteral(", ")) + QStringLiteral(")."));
        const QString key = TableRestoreChecks::keyColumn(table);
        if (!key.isEmpty() && !header.contains(key, Qt::CaseInsensitive))
            return refuse(QStringLiteral("The file does not hold the table ") + table +
                          QStringLiteral(": its first line does not name the column ") + key + QLatin1Char('.'));
        for (qsizetype i = 1; i < lines.size(); ++i) {
            if (lines.at(i).trimmed().isEmpty())
                continue;
            const QStringList fields = lines.at(i).split(QLatin1Char('\t'));
            // One cell too few or too many would put every later cell into the wrong column.
            if (fields.size() != header.size())
                return refuseLine(i, QStringLiteral("the line has ") + QString::number(fields.size()) +
                                         QStringLiteral(" cells, but its first line names ") +
                                         QString::number(header.size()) + QStringLiteral(" columns"));
            QStringList values;
            for (const QString& field : fields)
                values << decodeTextValue(field);
            const QString problem = TableRestoreChecks::rowProblem(table, header, values);
            if (!problem.isEmpty())
                return refuseLine(i, problem);
            rows.push_back({i, values});
        }
        // An ID names one account: a file that gives one ID to two rows is refused in words,
        // before anything changes. (The lock row is the program's own and is never restored.)
        if (students) {
            const qsizetype idColumn = indexOfColumn(header, QStringLiteral("ID"));
            QHash<qint64, qsizetype> seen;  // ID -> line index
            for (const Row& row : rows) {
                const auto id = AccountSupport::accountNumber(row.values.at(idColumn).trimmed());
                if (!id || *id == -1)
                    continue;
                if (const auto first = seen.constFind(*id); first != seen.constEnd())
                    return refuse(QStringLiteral("The file cannot be restored: lines ") + QString::number(*first + 1) +
                                  QStringLiteral(" and ") + QString::number(row.line + 1) +
                                  QStringLiteral(" both hold the account ID ") + QString::number(*id) +
                                  QStringLiteral(", and an ID names one account only."));
                seen.insert(*id, row.line);
            }
        }
    }
    QString messageText;
    if (message) {
        // One encoded line is the whole text; otherwise the lines are the text's lines.
        const QStringList body = lines.mid(1);
        if (body.size() == 1 && body.first().startsWith(TextValueMarker()))
            messageText = decodeTextValue(body.first());
        else
            messageText = body.join(QLatin1Char('\r'));
        for (qsizetype i = 1; i < lines.size(); ++i)
            if (lines.at(i).contains(QChar(0)))
                return refuseLine(i, TableRestoreChecks::rowProblem(table, {QStringLiteral("Notes")}, {messageText}));
    }
    const bool empty = message ? lines.size() <= 1 : rows.isEmpty();
    if (empty && clearFirst) {
        platform::Question q;
        q.icon = platform::Icon::Caution;
        q.message = QStringLiteral("The file holds no rows of the ") + table +
                    QStringLiteral(" table. Restoring it with \"Clear Table First\" leaves the table empty.");
        q.explanation = QStringLiteral("Do you want to empty the ") + table + QStringLiteral(" table?");
        q.buttons = {QStringLiteral("Empty the Table"), QStringLiteral("Cancel")};
        if (a.ui().ask(q) != QLatin1String("Empty the Table")) {
            a.ui().message(QStringLiteral("No changes were made"));
            feedback.wheel(false);
            return TableRestore::Refused;
        }
    }

    // A restore rewrites whole tables: no posting may run meanwhile (it would charge again the
    // entries it has just posted, or post into accounts being replaced).
    std::optional<AccountSupport::PostingLockHold> lock;
    lock.emplace(*this);
    if (!lock->taken()) {
        feedback.wheel(false);
        return TableRestore::Refused;
    }
    auto undo = [&]() {
        RBData->rollback();
        feedback.wheel(false);
        return TableRestore::Failed;
    };
    if (!RBData->begin()) {
        CheckDatabaseError(QStringLiteral("Restoring records."));
        feedback.wheel(false);
        return TableRestore::Failed;
    }
    // The rows stored now, each under its lasting key, read before anything is cleared.
    StoredKeys storedKeys(table, header);
    if (!message && !storedKeys.read(*RBData)) {
        CheckDatabaseError(QStringLiteral("Restoring records."));
        return undo();
    }
    // Without clearing, the file's rows are added to the table: an account ID stored already
    // cannot be added a second time.
    if (students && !clearFirst) {
        const qsizetype idColumn = indexOfColumn(header, QStringLiteral("ID"));
        for (const Row& row : rows) {
            const auto id = AccountSupport::accountNumber(row.values.at(idColumn).trimmed());
            if (!id || *id == -1 || !storedKeys.holds(row.values))
                continue;
            undo();
            lock.reset();
            return refuse(QStringLiteral("The file cannot be restored without \"Clear Table First\": the account ID ") +
                          QString::number(*id) + QStringLiteral(" on line ") + QString::number(row.line + 1) +
                          QStringLiteral(" is stored already."));
        }
    }
    if (clearFirst) {
        feedback.working(QStringLiteral("Clearing Table: ") + table);
        // The lock row of the accounts is the program's own: it stays.
        RBData->execute(QStringLiteral("DELETE FROM ") + table + (students ? QStringLiteral(" WHERE ID <> -1") : QString()));
        if (CheckDatabaseError(QStringLiteral("Truncating records.")))
            return undo();
    }
    feedback.working(QStringLiteral("Restoring Records in Table: ") + table);

    if (message) {
        RBData->insert(QStringLiteral("Message"), {{QStringLiteral("Notes"), messageText}});
        CheckError(QStringLiteral("RestoreTablesFromText"), 3);
        if (CheckDatabaseError(QStringLiteral("Restoring records.")))
            return undo();
    } else {
        // A file's own lock row adds no second one: the table keeps the one it has.
        bool lockRowKept = false;
        if (students) {
            auto held = RBData->select(QStringLiteral("SELECT count(*) FROM Students WHERE ID = -1"));
            if (CheckDatabaseError(QStringLiteral("Restoring records.")) || !held)
                return undo();
            lockRowKept = held->value(0).toLongLong() > 0;
        }
        const qsizetype idColumn = lockRowKept ? indexOfColumn(header, QStringLiteral("ID")) : -1;
        qint64 good = 0;
        for (const Row& row : rows) {
            if (idColumn >= 0 && row.values.at(idColumn).trimmed().toLongLong() == -1)
                continue;
            db::Record record;
            if (const qint64 key = clearFirst ? storedKeys.take(row.values) : 0; key > 0)
                record.push_back({QStringLiteral("rowid"), key});
            for (qsizetype k = 0; k < header.size(); ++k) {
                const QString& value = row.values.at(k);
                if (value.isEmpty() && numericType(declared.value(header.at(k).toLower())))
                    record.push_back({header.at(k), QVariant()});
                else
                    record.push_back({header.at(k), value});
            }
            RBData->insert(table, record);
            CheckError(QStringLiteral("RestoreTablesFromText"), 2);
            if (CheckDatabaseError(QStringLiteral("Restoring records."))) {
                undo();
                a.ui().message(QStringLiteral("This error happened after ") + QString::number(good) +
                               QStringLiteral(" good records. The bad record was:") + QStringLiteral("\r\r") +
                               TableRestoreChecks::shownLine(lines.at(row.line)));
                return TableRestore::Failed;
            }
            ++good;
        }
    }
    // Counted in the same change: a window open across the restore tells its record was restored
    // since, not changed elsewhere.
    if (!countRestore(*RBData, table)) {
        CheckDatabaseError(QStringLiteral("Restoring records."));
        return undo();
    }
    if (!RBData->commit()) {
        CheckDatabaseError(QStringLiteral("Restoring records."));
        return undo();
    }
    feedback.wheel(false);
    // Settings restored under the running program are taken up at once, so that nothing holding
    // the old values writes them back.
    if (table.compare(QLatin1String("Prefs"), Qt::CaseInsensitive) == 0) {
        // All of them, the prices included, as the start-up loads them; what cannot be used (a
        // secret protected under another installation's key) is named.
        PerfsMassLoad();
        PrefsReadRates();
        PrefsReadTeachers();
        PrefsRead();
        ReportUnusableSettings();
    } else if (message) {
        MessageRead();
    }
    return TableRestore::Restored;
}
