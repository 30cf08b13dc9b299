// A table backup read and checked before a restore reads or changes anything of the table.
#include "store/restore/table_restore_file.h"

#include "app/money.h"
#include "store/account_support.h"
#include "store/restore/table_restore_checks.h"
#include "store/schema.h"
#include "store/vrn.h"

#include <QRandomGenerator>
#include <QRegularExpression>

namespace TableRestoreFile {

namespace {

using TableRestorePlan::isTable;

using TableRestorePlan::columnIndex;
using TableRestorePlan::Row;

// Wraps a reason into a result. The successful returns of read() leave refusal empty, so a filled
// one is what marks a file as turned down; its file part then holds nothing read so far.
Read refused(const QString& why)
{
    Read r;
    r.refusal = why;
    return r;
}

Read refusedLine(qsizetype i, const QString& problem)
{
    return refused(QStringLiteral("The file cannot be restored: on line ") + QString::number(i + 1) + QStringLiteral(", ") +
                   problem + QLatin1Char('.'));
}

}  // namespace

// Works in three stages: the first line is sorted into table columns and reference columns, each
// row is decoded and checked, and then the rows are compared with each other for doubles. The
// first failure ends the read, so the caller gets either a complete File or a refusal. The names
// in declared must be lower case, since the header is lowered before it is looked up.
Read read(const QString& table, const QStringList& lines, const QHash<QString, QString>& declared)
{
    File file;
    const bool message = isTable(table, "Message");
    const bool students = isTable(table, "Students");
    const bool records = students || isTable(table, "Families");
    const bool keyed = TableRestoreChecks::keyedTable(table);
    // This is also true for a list without any lines, which keeps lines.first() below from being
    // called on an empty list.
    if (std::all_of(lines.begin(), lines.end(), [](const QString& line) { return line.trimmed().isEmpty(); }))
        return refused(QStringLiteral("The file is empty: it has no first line naming the columns of the ") + table +
                       QStringLiteral(" table."));
    // Empty parts are kept, so a tab at the end of the line counts as one more column with an
    // empty name.
    QStringList header = lines.first().split(QLatin1Char('\t'));

    // A message is one text rather than rows, so it leaves here with its header as it stands, past
    // the column, key and duplicate checks.
    if (message) {
        // One encoded line is the whole text; otherwise the lines are the text's lines.
        const QStringList body = lines.mid(1);
        if (body.size() == 1 && body.first().startsWith(VRN::TextValueMarker()))
            file.messageText = VRN::decodeTextValue(body.first());
        else
            file.messageText = body.join(QLatin1Char('\r'));
        // The loop is there to find which line holds the NUL, so that the refusal can point to it;
        // rowProblem() supplies the wording.
        for (qsizetype i = 1; i < lines.size(); ++i)
            if (lines.at(i).contains(QChar(0)))
                return refusedLine(i, TableRestoreChecks::rowProblem(table, {QStringLiteral("Notes")}, {file.messageText}));
        file.header = header;
        // Only a file with nothing under its first line is empty here. A single blank line below
        // it is a text, unlike in the other tables, where blank lines are no rows.
        file.empty = lines.size() <= 1;
        return Read{file, {}};
    }

    // The key column says which data file wrote it; the columns of the keys beside the numbers
    // are the file's, not the table's.
    const QString keyName = TableRestoreChecks::KeyColumnName();
    // The vectors filled per reference, here and in each row, follow the order of this list, so
    // one index r fits them all; -1 stands for a column the file does not have.
    const QVector<TableRestorePlan::Reference>& references = TableRestorePlan::references(table);
    // For each reference, the columns of the keys and of the identities beside its numbers.
    QVector<qsizetype> referenceColumns(references.size(), -1), identityColumns(references.size(), -1);
    // These are positions in the file's own first line. With a reference column in second place of
    // four, they are 0, 2 and 3, and the cell at 3 becomes value 2 of the row. From file.header
    // on, column numbers count the table's columns, not the file's cells.
    QVector<qsizetype> tableColumns;  // the header's columns that go into the table
    QStringList unknown;
    for (qsizetype k = 0; k < header.size(); ++k) {
        const QString& name = header.at(k);
        if (keyed && name.startsWith(keyName + QLatin1Char('@'), Qt::CaseInsensitive)) {
            // name refers to the very list element that the next line replaces, so the part after
            // the "@" has to be taken out first. A plain key column without "@" leaves the origin
            // empty.
            file.origin = name.mid(keyName.size() + 1);
            header[k] = keyName;
        }
        bool reference = false;
        for (qsizetype r = 0; r < references.size(); ++r)
            for (auto [column, at] : {std::pair{references.at(r).keyColumn, &referenceColumns[r]},
                                      std::pair{references.at(r).identityColumn, &identityColumns[r]}}) {
                // A reference may lack one of its two columns; without the test for an empty name,
                // a header cell without a name would be taken for it.
                if (column.isEmpty() || column.compare(name, Qt::CaseInsensitive) != 0)
                    continue;
                // The check for doubles further down looks at the table's columns only, so a
                // reference column named twice has to be caught here.
                if (*at >= 0)
                    return refused(QStringLiteral("The file cannot be restored: its first line names the column ") +
                                   TableRestoreChecks::quoted(name) +
                                   QStringLiteral(" twice, and a row holds one value for each column."));
                *at = k;
                reference = true;
            }
        if (reference)
            continue;
        tableColumns << k;
        // The key column passes although the table does not declare it. Unknown names are gathered
        // rather than refused at once, so that one message lists them all.
        if (!declared.contains(header.at(k).toLower()) && !(keyed && header.at(k).compare(keyName, Qt::CaseInsensitive) == 0))
            unknown << (name.size() <= 40 ? name : TableRestoreChecks::quoted(name));
    }
    if (!unknown.isEmpty())
        return refused(QStringLiteral("The file does not hold the table ") + table +
                       QStringLiteral(": its first line names columns that the table does not have (") +
                       unknown.join(QStringLiteral(", ")) + QStringLiteral(")."));
    QStringList columns;
    for (const qsizetype k : std::as_const(tableColumns))
        columns << header.at(k);
    // One column named twice would take one of two values for it, and which is a guess.
    for (qsizetype k = 0; k < columns.size(); ++k)
        if (columnIndex(columns, columns.at(k)) != k)
            return refused(QStringLiteral("The file cannot be restored: its first line names the column ") +
                           TableRestoreChecks::quoted(columns.at(k)) +
                           QStringLiteral(" twice, and a row holds one value for each column."));
    // This is the column of the number the office uses ("ID", "FamilyID"), not the lasting key in
    // keyName; a file may lack the latter but not this one.
    const QString key = TableRestoreChecks::keyColumn(table);
    if (!key.isEmpty() && !columns.contains(key, Qt::CaseInsensitive))
        return refused(QStringLiteral("The file does not hold the table ") + table +
                       QStringLiteral(": its first line does not name the column ") + key + QLatin1Char('.'));
    file.header = columns;
    // With -1 here or in identityColumn, the steps for keys and identities below are passed over
    // for every row.
    file.keyColumn = keyed ? columnIndex(columns, keyName) : -1;
    file.identityColumn =
        Schema::identified(table) ? columnIndex(columns, QLatin1String(Schema::IdentityColumn)) : -1;
    for (const qsizetype c : std::as_const(referenceColumns))
        file.referencesKeyed << (c >= 0);
    for (const qsizetype c : std::as_const(identityColumns))
        file.referencesIdentified << (c >= 0);

    // The rows, each checked before anything changes: blank lines are no rows, and one row that
    // cannot be restored refuses the whole file.
    const qsizetype entryColumn = isTable(table, "Meal") ? columnIndex(columns, QStringLiteral("MealID")) : -1;
    const TableRestoreChecks::RowCheck check(table, columns);
    const TableRestorePlan::RowNamer name(table, columns);
    for (qsizetype i = 1; i < lines.size(); ++i) {
        // A line of nothing but tabs is also blank once trimmed, so it is skipped before its cells
        // are counted.
        if (lines.at(i).trimmed().isEmpty())
            continue;
        // The line is split before its cells are decoded, so a tab that decoding brings back stays
        // inside its value.
        const QStringList fields = lines.at(i).split(QLatin1Char('\t'));
        // One cell too few or too many would put every later cell into the wrong column.
        if (fields.size() != header.size())
            return refusedLine(i, QStringLiteral("the line has ") + QString::number(fields.size()) +
                                      QStringLiteral(" cells, but its first line names ") +
                                      QString::number(header.size()) + QStringLiteral(" columns"));
        Row row;
        row.line = i;
        for (const qsizetype k : std::as_const(tableColumns))
            row.values << VRN::decodeTextValue(fields.at(k));
        // Reference cells are trimmed but not decoded. A missing column still adds an empty text,
        // because the checks below read one entry for each reference.
        for (const qsizetype c : std::as_const(referenceColumns))
            row.referenceKeys << (c >= 0 ? Money::trimBlanks(fields.at(c)) : QString());
        for (const qsizetype c : std::as_const(identityColumns))
            row.referenceIdentities << (c >= 0 ? Money::trimBlanks(fields.at(c)) : QString());
        // The checks see the decoded values as the file gives them, before a pending entry's
        // account is rewritten further down.
        const QString problem = check.problem(row.values);
        if (!problem.isEmpty())
            return refusedLine(i, problem);
        // An identity as the store gives them, or none.
        if (file.identityColumn >= 0) {
            const QString identity = Money::trimBlanks(row.values.at(file.identityColumn));
            if (!identity.isEmpty() && !Schema::isIdentity(identity))
                return refusedLine(i, QStringLiteral("the ") + QLatin1String(Schema::IdentityColumn) + QLatin1Char(' ') +
                                          TableRestoreChecks::quoted(identity) +
                                          QStringLiteral(" is not a record identity (32 of the characters 0-9 and a-f)"));
        }
        for (qsizetype r = 0; r < references.size(); ++r) {
            // Only a reference that names members may hold several keys or identities, parted by
            // colons.
            const bool many = references.at(r).naming == TableRestorePlan::Naming::Members;
            const QString& keys = row.referenceKeys.at(r);
            // Accepts an empty text, "12", "12:40" and ":40", but not "12:" or "12::40", as each
            // colon must be followed by a digit. The test beside it then refuses any colon where a
            // single key is expected.
            static const QRegularExpression keyList(QStringLiteral("^[0-9]*(:[0-9]+)*$"));
            if (!keyList.match(keys).hasMatch() || (!many && keys.contains(QLatin1Char(':'))))
                return refusedLine(i, QStringLiteral("the ") + references.at(r).keyColumn + QLatin1Char(' ') +
                                          TableRestoreChecks::quoted(keys) + QStringLiteral(" is not a record key"));
            const QString& identities = row.referenceIdentities.at(r);
            // Splitting an empty text gives one empty part, so a row without an identity passes;
            // in a list, gaps between colons pass too.
            const QStringList each = identities.split(QLatin1Char(':'));
            if ((!many && each.size() > 1) ||
                !std::all_of(each.cbegin(), each.cend(), [](const QString& one) { return one.isEmpty() || Schema::isIdentity(one); }))
                return refusedLine(i, QStringLiteral("the ") + references.at(r).identityColumn + QLatin1Char(' ') +
                                          TableRestoreChecks::quoted(identities) +
                                          QStringLiteral(" is not a record identity (32 of the characters 0-9 and a-f)"));
        }
        // A pending entry's account as every other door writes and finds it ("101", "F57").
        if (entryColumn >= 0)
            row.values[entryColumn] = TableRestorePlan::entryAccountText(row.values.at(entryColumn));
        // A key text that is empty or no number becomes 0, which the duplicate check below treats
        // as no key.
        if (file.keyColumn >= 0)
            row.key = Money::trimBlanks(row.values.at(file.keyColumn)).toLongLong();
        // Runs once the values are final, with the entry's account already rewritten. The
        // duplicate checks read row.number and row.identity, which nothing else in this function
        // fills.
        name(row);
        file.rows.push_back(row);
    }

    // A number names one account, one family; a key one record: a file that gives one to two rows
    // is refused in words, before anything changes.
    QHash<QString, qsizetype> seenNumbers;
    // Each of the three maps leads from a value to the line that held it first, so that a refusal
    // can name both lines.
    QHash<qint64, qsizetype> seenKeys;
    QHash<QString, qsizetype> seenIdentities;
    for (const Row& row : std::as_const(file.rows)) {
        // The Students row with ID -1 is no account but the place where origin() keeps its name,
        // so it is left out of the comparison, as are rows without a number.
        if (records && !row.number.isEmpty() && !(students && row.number == QLatin1String("-1"))) {
            if (const auto first = seenNumbers.constFind(row.number); first != seenNumbers.constEnd())
                return refused(QStringLiteral("The file cannot be restored: lines ") + QString::number(*first + 1) +
                               QStringLiteral(" and ") + QString::number(row.line + 1) +
                               (students ? QStringLiteral(" both hold the account ID ") + row.number +
                                               QStringLiteral(", and an ID names one account only.")
                                         : QStringLiteral(" both hold the family number ") + row.number +
                                               QStringLiteral(", and a number names one family only.")));
            seenNumbers.insert(row.number, row.line);
        }
        if (row.key > 0) {
            if (const auto first = seenKeys.constFind(row.key); first != seenKeys.constEnd())
                return refused(QStringLiteral("The file cannot be restored: lines ") + QString::number(*first + 1) +
                               QStringLiteral(" and ") + QString::number(row.line + 1) +
                               QStringLiteral(" both hold the record key ") + QString::number(row.key) +
                               QStringLiteral(", and a key names one record only."));
            seenKeys.insert(row.key, row.line);
        }
        if (!row.identity.isEmpty()) {
            if (const auto first = seenIdentities.constFind(row.identity); first != seenIdentities.constEnd())
                return refused(QStringLiteral("The file cannot be restored: lines ") + QString::number(*first + 1) +
                               QStringLiteral(" and ") + QString::number(row.line + 1) +
                               QStringLiteral(" both hold the record identity ") + row.identity +
                               QStringLiteral(", and an identity names one record only."));
            seenIdentities.insert(row.identity, row.line);
        }
    }
    // A file with a valid first line and no rows is a successful read, and whether it may empty
    // the table is left to the caller.
    file.empty = file.rows.isEmpty();
    return Read{file, {}};
}

// Returns the name of this data file, kept in the Address of the Students row with ID -1. No value
// means that the database is closed or a statement failed; an empty text means that there is no
// name, either because make is false or because the row is missing.
std::optional<QString> origin(VRN& vrn, bool make)
{
    if (!vrn.isOpen())
        return std::nullopt;
    db::Connection& c = *vrn.RBData;
    const QString read = QStringLiteral("SELECT Address FROM Students WHERE ID = -1");
    auto rows = c.select(read);
    if (!rows)
        return std::nullopt;
    // There is no row to write a name into, so the answer is empty even when make is set.
    if (rows->rowCount() == 0)
        return QString();
    QString name = Money::trimBlanks(rows->text(0));
    if (!name.isEmpty() || !make)
        return name;
    // Two stations of one server that make it at once keep the one written first.
    const QString made = QString::number(QRandomGenerator::system()->generate64(), 16).rightJustified(16, QLatin1Char('0'));
    // The condition on Address makes this write nothing when another station has stored a name
    // since the first read; the statement still succeeds then.
    if (!c.execute(QStringLiteral("UPDATE Students SET Address = ? WHERE ID = -1 AND (Address IS NULL OR Address = '')"),
                   {made}))
        return std::nullopt;
    // Read again instead of returning made: if the other station was first, its name is the one
    // stored, and both stations must report the same.
    rows = c.select(read);
    if (!rows || rows->rowCount() == 0)
        return std::nullopt;
    return Money::trimBlanks(rows->text(0));
}

// NULL is one of the two states in which origin() writes a new name, so the copy can be given its
// own. A true result means that the statement ran, not that a row was there.
bool forgetOrigin(db::Connection& copy)
{
    return copy.execute(QStringLiteral("UPDATE Students SET Address = NULL WHERE ID = -1"));
}

// Gathers the accounts and households the database holds now, each with its number, names and
// identity. If either table cannot be read there is no result at all, rather than a half-filled
// one.
std::optional<TableRestorePlan::Named> namedNow(VRN& vrn)
{
    if (!vrn.isOpen())
        return std::nullopt;
    TableRestorePlan::Named named;
    // Accounts first: a household knows its members by their numbers and names, and the names of
    // the accounts that name it.
    QHash<QString, QStringList> naming;  // household number -> the names of the accounts naming it
    // Households wait here until all accounts are known, and get their linked and member names
    // before they are added.
    QVector<TableRestorePlan::Holder> households;
    for (const bool household : {false, true}) {
        QVector<QStringList> rows;
        // Both queries give key, number, names and identity in the same places, so one loop reads
        // them; only the sixth column differs, the member list of a family or the family number of
        // an account.
        if (!vrn.RBData->selectTexts(
                household ? QStringLiteral("SELECT rowid, FamilyID, Last, First, Guid, Students FROM Families ORDER BY rowid")
                          : QStringLiteral("SELECT rowid, ID, Last, First, Guid, FamilyID FROM Students WHERE ID <> -1"),
                {}, rows))
            return std::nullopt;
        for (const QStringList& r : std::as_const(rows)) {
            TableRestorePlan::Holder h;
            h.key = r.value(0).toLongLong();
            h.number = household ? TableRestorePlan::familyNumberText(r.value(1))
                                 : TableRestorePlan::accountNumberText(r.value(1));
            h.names = QStringList{r.value(2), r.value(3)};
            h.identity = r.value(4);
            if (household) {
                // Keeps the family number and member list as they are stored, whereas the holder
                // below gets them in normal form.
                named.lists.push_back({h.key, r.value(1), r.value(5)});
                for (const QString& id : AccountSupport::memberIds(r.value(5)))
                    h.members << TableRestorePlan::accountNumberText(id);
                households << h;
                continue;
            }
            // Goes through the same function as a household's own number, so that the lookup in
            // naming matches however the two were written.
            h.household = TableRestorePlan::familyNumberText(r.value(5));
            if (!h.household.isEmpty())
                naming[h.household] << TableRestorePlan::shownNames(h.names);
            named.accounts.add(h);
        }
    }
    for (TableRestorePlan::Holder& h : households) {
        // The link is stored on both sides, which can disagree: if family 57 lists 101 and 102 but
        // only account 101 carries 57, linkedNames gets one name and memberNames two.
        h.linkedNames = naming.value(h.number);
        // A listed member without an account adds no name, so memberNames can be shorter than
        // members and the two must not be paired by position.
        for (const QString& member : std::as_const(h.members))
            if (const TableRestorePlan::Holder* account = named.accounts.ofNumber(member))
                h.memberNames << TableRestorePlan::shownNames(account->names);
        named.households.add(h);
    }
    return named;
}

}  // namespace TableRestoreFile
