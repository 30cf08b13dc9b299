// Table text backups: one table to a tab-separated text file with a header line, and back.
#include "store/vrn.h"

#include "app/app.h"
#include "app/support_contact.h"
#include "platform/text_lines.h"
#include "store/account_support.h"
#include "store/schema.h"
#include "store/restore/table_restore_checks.h"
#include "store/restore/table_restore_file.h"
#include "store/restore/table_restore_plan.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace {

QString supportSentence()
{
    return QStringLiteral(" Contact norvex for help. ") + QLatin1String(SupportContact::Phone) + QLatin1Char('.');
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

// The restore marks: how many restores each table has had, as "Students=3;Families=1", in the
// lock row's Note. The lock row is the program's own: no restore replaces it, and no list shows it.
const QString kReadMarks = QStringLiteral("SELECT Note FROM Students WHERE ID = -1");
const QString kReadMarksAndKeys = QStringLiteral("SELECT Note, Extra FROM Students WHERE ID = -1");
constexpr qint64 kMostRestores = 999999999;

// The keys of the records each table's last restores changed, as ranges ("students@3=4-9,12"), in
// the lock row's Extra: read only when a count changed, never by a window's load or a till's
// call-up. With them a window is told of a restore only when it changed the
// window's record. Older restores are forgotten: a window that loaded before them is told.
constexpr qint64 kKeptKeyLists = 8;

struct Marks {
    QHash<QString, qint64> counts;  // table (lower case) -> restores
    QHash<QString, QString> keys;   // "table@count" -> key ranges
};

Marks marksOf(const QString& text)
{
    Marks marks;
    for (const QString& part : text.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        const qsizetype equals = part.indexOf(QLatin1Char('='));
        if (equals <= 0)
            continue;
        const QString name = part.left(equals).toLower();
        if (name.contains(QLatin1Char('@')))
            marks.keys.insert(name, part.mid(equals + 1));
        else
            marks.counts.insert(name, part.mid(equals + 1).toLongLong());
    }
    return marks;
}

QString marksText(const Marks& marks)
{
    QStringList names = marks.counts.keys();
    names.sort();
    QStringList parts;
    for (const QString& table : std::as_const(names))
        parts << table + QLatin1Char('=') + QString::number(marks.counts.value(table));
    QStringList lists = marks.keys.keys();
    lists.sort();
    for (const QString& list : std::as_const(lists))
        parts << list + QLatin1Char('=') + marks.keys.value(list);
    return parts.join(QLatin1Char(';'));
}

QString keyRanges(QVector<qint64> keys)
{
    std::sort(keys.begin(), keys.end());
    keys.erase(std::unique(keys.begin(), keys.end()), keys.end());
    QStringList ranges;
    for (qsizetype i = 0; i < keys.size();) {
        qsizetype j = i;
        while (j + 1 < keys.size() && keys.at(j + 1) == keys.at(j) + 1)
            ++j;
        ranges << (j == i ? QString::number(keys.at(i))
                          : QString::number(keys.at(i)) + QLatin1Char('-') + QString::number(keys.at(j)));
        i = j + 1;
    }
    return ranges.join(QLatin1Char(','));
}

bool inRanges(const QString& ranges, qint64 key)
{
    for (const QString& range : ranges.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        const qsizetype dash = range.indexOf(QLatin1Char('-'));
        const qint64 low = range.left(dash < 0 ? range.size() : dash).toLongLong();
        const qint64 high = dash < 0 ? low : range.mid(dash + 1).toLongLong();
        if (key >= low && key <= high)
            return true;
    }
    return false;
}

}  // namespace

bool VRN::CountTableRestore(const QString& table, const std::optional<QVector<qint64>>& changedKeys)
{
    db::Connection& c = *RBData;
    auto rows = c.select(kReadMarksAndKeys);
    if (!rows)
        return false;
    Marks marks = marksOf(rows->rowCount() > 0 ? rows->text(0) + QLatin1Char(';') + rows->text(1) : QString());
    const QString name = table.toLower();
    // A count only has to differ from the one a window took: it starts again rather than run past
    // what a number holds.
    qint64& count = marks.counts[name];
    const bool wrapped = count >= kMostRestores || count < 0;
    count = wrapped ? 1 : count + 1;
    const QString prefix = name + QLatin1Char('@');
    for (const QString& list : marks.keys.keys())
        if (list.startsWith(prefix) && (wrapped || list.mid(prefix.size()).toLongLong() <= count - kKeptKeyLists))
            marks.keys.remove(list);
    if (changedKeys)
        marks.keys.insert(prefix + QString::number(count), keyRanges(*changedKeys));
    Marks counts, keys;
    counts.counts = marks.counts;
    keys.keys = marks.keys;
    return c.execute(QStringLiteral("UPDATE Students SET Note = ?, Extra = ? WHERE ID = -1"),
                     {marksText(counts), marksText(keys)});
}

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

bool VRN::RestoredSince(const QString& table, const std::optional<QString>& mark, qint64 recordKey)
{
    if (!mark)
        return false;
    const std::optional<QString> now = RestoreMark();
    if (!now)
        return false;
    const QString name = table.toLower();
    const Marks was = marksOf(*mark), is = marksOf(*now);
    const qint64 from = was.counts.value(name), to = is.counts.value(name);
    if (from == to)
        return false;
    if (recordKey <= 0 || to < from || to - from > kKeptKeyLists)
        return true;
    auto lists = RBData->select(QStringLiteral("SELECT Extra FROM Students WHERE ID = -1"));
    if (!lists) {
        if (!RBData->connectionLost())
            RBData->clearError();
        return true;
    }
    const Marks kept = marksOf(lists->rowCount() > 0 ? lists->text(0) : QString());
    // Told only when one of the restores since changed this record, or did not list what it changed.
    for (qint64 n = from + 1; n <= to; ++n) {
        const auto list = kept.keys.constFind(name + QLatin1Char('@') + QString::number(n));
        if (list == kept.keys.cend() || inRanges(*list, recordKey))
            return true;
    }
    return false;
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
    // The accounts, the families and the pending entries carry their lasting keys, first, so
    // that a restore puts each record back under the key every window and list knows it by.
    // The key column names the data file that wrote the keys: they count there only. Each of
    // those records carries its identity (a column of its table), which counts wherever the file
    // is restored. Beside each number that names another record stands, last, that record's
    // identity, so that a restore writes the number the record has then.
    const bool keyed = TableRestoreChecks::keyedTable(table);
    std::optional<TableRestorePlan::Named> named;
    QVector<std::pair<qsizetype, TableRestorePlan::Naming>> referencing;  // column of the number, how it names
    QString keyHeading = TableRestoreChecks::KeyColumnName();
    // The records named and the rows are read from one snapshot, so that a number another station
    // moves meanwhile is written beside the identity of the record that held it.
    bool snapshot = false;
    if (keyed || !TableRestorePlan::references(table).isEmpty()) {
        const std::optional<QString> origin = keyed ? TableRestoreFile::origin(*this, true) : std::optional<QString>(QString());
        snapshot = origin && !RBData->inTransaction() && RBData->beginSnapshot();
        named = TableRestoreFile::namedNow(*this);
        if (!origin || !named) {
            if (snapshot)
                RBData->rollback();
            a.ui().message(QStringLiteral("There was an error getting records name. Nothing was backed up.") +
                           supportSentence());
            feedback.wheel(false);
            return false;
        }
        if (!origin->isEmpty())
            keyHeading += QLatin1Char('@') + *origin;
        if (keyed) {
            names.prepend(TableRestoreChecks::KeyColumnName());
            quoted.prepend(TableRestoreChecks::KeyColumnName());
        }
        for (const TableRestorePlan::Reference& r : TableRestorePlan::references(table))
            if (const qsizetype k = TableRestorePlan::columnIndex(names, r.column); k >= 0)
                referencing.push_back({k, r.naming});
    }
    // Money columns are written as money: a float's text would carry noise ("690411.3199999999")
    // that the restore's own money check refuses.
    QVector<bool> money(names.size(), false);
    for (qsizetype k = 0; k < names.size(); ++k)
        money[k] = TableRestoreChecks::moneyColumn(table, names.at(k));
    // Named columns in the table's order: the same on both back ends.
    auto rows = RBData->select(QStringLiteral("SELECT ") + quoted.join(QStringLiteral(", ")) + QStringLiteral(" FROM ") +
                               table + (keyed ? QStringLiteral(" ORDER BY rowid") : QString()));
    if (snapshot)
        RBData->rollback();  // only read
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
    QStringList headings = names;
    if (keyed)
        headings[0] = keyHeading;
    for (const auto& [k, naming] : std::as_const(referencing))
        for (const TableRestorePlan::Reference& r : TableRestorePlan::references(table))
            if (r.naming == naming)
                headings << r.identityColumn;
    file.write(headings.join(QLatin1Char('\t')).toUtf8() + '\n');
    qint64 written = 0;
    for (rows->moveFirst(); !rows->eof(); rows->moveNext()) {
        QStringList values;
        for (int c = 0; c < names.size(); ++c) {
            const QString v = money[c] ? TableRestoreChecks::moneyText(rows->value(c)) : rows->text(c);
            // The message text keeps its CR line breaks as lines of the file, as it always has;
            // only what that form cannot carry is encoded.
            if (message && !v.contains(QLatin1Char('\t')) && !v.contains(QLatin1Char('\n')) &&
                !v.startsWith(TextValueMarker()))
                values << QString(v).replace(QLatin1Char('\r'), QLatin1Char('\n'));
            else
                values << encodeTextValue(v);
        }
        for (const auto& [k, naming] : std::as_const(referencing))
            values << TableRestorePlan::referenceIdentities(naming, rows->text(k), *named);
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
