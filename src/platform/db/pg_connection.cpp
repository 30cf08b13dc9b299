#include "platform/db/pg_connection.h"

#include <QRegularExpression>
#include <libpq-fe.h>

#include <algorithm>
#include <cmath>

namespace db {

namespace {

// The values one statement may carry (see PgConnection::prepare).
constexpr int kMostValues = 7000;

// Type oids of the server, as far as the program reads them.
constexpr unsigned BoolOid = 16, ByteaOid = 17, Int8Oid = 20, Int2Oid = 21, Int4Oid = 23, Float4Oid = 700,
                   Float8Oid = 701, NumericOid = 1700, TextOid = 25, VarcharOid = 1043;

bool isNumericType(unsigned oid)
{
    return oid == Int8Oid || oid == Int2Oid || oid == Int4Oid || oid == Float4Oid || oid == Float8Oid ||
           oid == NumericOid;
}

bool isIntegerType(unsigned oid)
{
    return oid == Int8Oid || oid == Int2Oid || oid == Int4Oid;
}

// The values of a statement as the server takes them: text for all but byte strings, and nothing
// (NULL) for a number column given text that is no number.
}  // namespace

struct PgEncoded {
    std::vector<QByteArray> storage;
    std::vector<const char*> values;
    std::vector<int> lengths;
    std::vector<int> formats;
};

namespace {

using Encoded = PgEncoded;

// The refusal of a bound text that holds a NUL character (code 0), quoting what comes before it;
// empty when none does. The server takes a text up to its first NUL and keeps only that much, so
// such a value would be stored cut while the statement said it succeeded: the statement is not
// run at all. A value bound to a byte column goes whole, as bytes, and is no text.
QString boundNulRefusal(const QVector<unsigned int>& paramTypes, const Params& params)
{
    for (int i = 0; i < params.size(); ++i) {
        const QVariant& v = params[i];
        if (v.isNull() || paramTypes.value(i) == ByteaOid)
            continue;
        QString text;
        if (v.typeId() == QMetaType::QString)
            text = v.toString();
        else if (v.typeId() == QMetaType::QByteArray)
            text = QString::fromUtf8(v.toByteArray());
        else
            continue;  // numbers and flags hold no NUL
        const qsizetype at = text.indexOf(QChar(0));
        if (at < 0)
            continue;
        return QStringLiteral("The text \"") + text.left(std::min<qsizetype>(at, 40)) +
               QStringLiteral("...\" holds a NUL character (code 0), which no text on the server may hold. The "
                              "statement was not run, so nothing was stored.");
    }
    return {};
}

// Whether a text is a whole number as the program writes one: digits, a minus before them at
// most, and no zero that leads.
bool plainWhole(const QString& text)
{
    const qsizetype first = text.startsWith(QLatin1Char('-')) ? 1 : 0;
    if (text.size() == first || (text.at(first) == QLatin1Char('0') && text.size() > first + 1))
        return false;
    for (qsizetype i = first; i < text.size(); ++i)
        if (text.at(i) < QLatin1Char('0') || text.at(i) > QLatin1Char('9'))
            return false;
    return true;
}

void encodeParams(const QVector<unsigned int>& paramTypes, const Params& params, Encoded& e)
{
    e.storage.assign(params.size(), QByteArray());
    e.values.assign(params.size(), nullptr);
    e.lengths.assign(params.size(), 0);
    e.formats.assign(params.size(), 0);
    static const QRegularExpression number(QStringLiteral("^\\s*[+-]?(\\d+\\.?\\d*|\\.\\d+)([eE][+-]?\\d+)?\\s*$"));
    for (int i = 0; i < params.size(); ++i) {
        const QVariant& v = params[i];
        const unsigned type = paramTypes[i];
        if (v.isNull())
            continue;
        if (type == ByteaOid) {
            e.storage[i] = v.toByteArray();
            e.formats[i] = 1;
            e.lengths[i] = static_cast<int>(e.storage[i].size());
            e.values[i] = e.storage[i].constData();
            continue;
        }
        QString text;
        const int typeId = v.typeId();
        if (type != BoolOid && (typeId == QMetaType::LongLong || typeId == QMetaType::Int ||
                                typeId == QMetaType::ULongLong || typeId == QMetaType::UInt)) {
            // A whole number's own digits are a number of every kind as they stand.
            e.storage[i] = v.toString().toLatin1();
            e.values[i] = e.storage[i].constData();
            continue;
        }
        if (v.typeId() == QMetaType::Double) {
            const double d = v.toDouble();
            text = (std::isfinite(d) && d == std::trunc(d) && std::fabs(d) < 1e15) ? QString::number(static_cast<qint64>(d))
                                                                                   : QString::number(d, 'g', 17);
        } else if (v.typeId() == QMetaType::Bool) {
            text = v.toBool() ? QStringLiteral("1") : QStringLiteral("0");
        } else if (v.typeId() == QMetaType::QString) {
            text = *static_cast<const QString*>(v.constData());  // as it is, without a conversion's cost
        } else {
            text = v.toString();
        }
        if (isNumericType(type) && plainWhole(text)) {
            // The form most numbers come in, the same text for every kind of number.
        } else if (isNumericType(type)) {
            // Text that is no number (an empty field, letters) reaches a number column as an empty
            // value, and a comparison with it finds nothing, as on the data file.
            if (!number.match(text).hasMatch())
                continue;
            if (isIntegerType(type)) {
                // Whole numbers go as they are written, never through a double: every 64-bit
                // value arrives exactly, and one past the column's range is refused by the server
                // rather than changed. Other number forms ("12.0", "1e3") are read as doubles and
                // taken only while they are whole and exact.
                static const QRegularExpression whole(QStringLiteral("^\\s*([+-]?)0*(\\d+)(?:\\.0*)?\\s*$"));
                if (const auto m = whole.match(text); m.hasMatch()) {
                    text = (m.captured(1) == QLatin1String("-") ? QStringLiteral("-") : QString()) + m.captured(2);
                } else {
                    const double d = text.trimmed().toDouble();
                    if (d != std::trunc(d) || std::fabs(d) > 9007199254740992.0)
                        continue;
                    text = QString::number(static_cast<qint64>(d));
                }
            } else {
                text = text.trimmed();
            }
        } else if (type == BoolOid) {
            text = text.trimmed().toDouble() > 0 ? QStringLiteral("t") : QStringLiteral("f");
        }
        e.storage[i] = text.toUtf8();
        e.values[i] = e.storage[i].constData();
    }
}

// A statement whose runs may go as one statement over arrays of their values: an insert of one
// row, "INSERT INTO t (a, b) VALUES ($1, $2)", or a write of columns by a key, "UPDATE t SET
// a = $1, b = $2 WHERE k = $3"; each value a mark of its own, in order.
struct RunsTogether {
    bool insert = false;
    QString table;
    QStringList columns;
    QString key;  // an update's
};

std::optional<RunsTogether> runsTogether(const QString& sql)
{
    static const QRegularExpression update(
        QStringLiteral("^UPDATE\\s+(\\w+)\\s+SET\\s+(.+?)\\s+WHERE\\s+(\\w+)\\s*=\\s*\\$(\\d+)$"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
    static const QRegularExpression insert(
        QStringLiteral("^INSERT\\s+INTO\\s+(\\w+)\\s*\\(([^)]*)\\)\\s*VALUES\\s*\\(([^)]*)\\)(\\s+RETURNING\\s+rowid)?$"),
        QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression set(QStringLiteral("^\\s*(\\w+)\\s*=\\s*\\$(\\d+)\\s*$"));
    static const QRegularExpression name(QStringLiteral("^\\s*(\\w+)\\s*$"));
    static const QRegularExpression mark(QStringLiteral("^\\s*\\$(\\d+)\\s*$"));
    RunsTogether r;
    if (const auto m = update.match(sql); m.hasMatch()) {
        r.table = m.captured(1);
        r.key = m.captured(3);
        for (const QString& part : m.captured(2).split(QLatin1Char(','))) {
            const auto c = set.match(part);
            if (!c.hasMatch() || c.captured(2).toInt() != r.columns.size() + 1)
                return std::nullopt;
            r.columns << c.captured(1);
        }
        if (m.captured(4).toInt() != r.columns.size() + 1)
            return std::nullopt;
        return r;
    }
    if (const auto m = insert.match(sql); m.hasMatch()) {
        r.insert = true;
        r.table = m.captured(1);
        const QStringList names = m.captured(2).split(QLatin1Char(','));
        const QStringList marks = m.captured(3).split(QLatin1Char(','));
        if (names.size() != marks.size())
            return std::nullopt;
        for (qsizetype i = 0; i < names.size(); ++i) {
            const auto n = name.match(names.at(i));
            const auto k = mark.match(marks.at(i));
            if (!n.hasMatch() || !k.hasMatch() || k.captured(1).toInt() != i + 1)
                return std::nullopt;
            r.columns << n.captured(1);
        }
        return r;
    }
    return std::nullopt;
}

// The server's name of an array of the type, empty for a type whose values do not go that way.
QString arrayTypeName(unsigned oid)
{
    switch (oid) {
    case BoolOid:
        return QStringLiteral("boolean[]");
    case Int8Oid:
        return QStringLiteral("bigint[]");
    case Int4Oid:
        return QStringLiteral("integer[]");
    case Int2Oid:
        return QStringLiteral("smallint[]");
    case Float4Oid:
        return QStringLiteral("real[]");
    case Float8Oid:
        return QStringLiteral("double precision[]");
    case NumericOid:
        return QStringLiteral("numeric[]");
    case TextOid:
    case VarcharOid:
        return QStringLiteral("text[]");
    default:
        return {};
    }
}

// One encoded value appended to an array's text: quoted, its quote marks and backslashes escaped;
// NULL for none.
void appendArrayElement(QByteArray& array, const char* value)
{
    if (!value) {
        array += "NULL";
        return;
    }
    array += '"';
    for (const char* c = value; *c; ++c) {
        if (*c == '"' || *c == '\\')
            array += '\\';
        array += *c;
    }
    array += '"';
}

// Whether a statement only reads: it begins with SELECT, WITH, SHOW or VALUES.
bool onlyReads(const QString& sql)
{
    const QStringView text = QStringView(sql).trimmed();
    for (const char* word : {"SELECT", "WITH", "SHOW", "VALUES"}) {
        const QLatin1StringView w(word);
        if (text.startsWith(w, Qt::CaseInsensitive) && (text.size() == w.size() || !text[w.size()].isLetterOrNumber()))
            return true;
    }
    return false;
}

// One field of a result row as the program moves it.
QVariant cellValue(const PGresult* r, int row, int c)
{
    if (PQgetisnull(r, row, c))
        return QVariant();
    const char* raw = PQgetvalue(r, row, c);
    const int len = PQgetlength(r, row, c);
    switch (PQftype(r, c)) {
    case Int8Oid:
    case Int4Oid:
    case Int2Oid:
        return QVariant(QByteArray(raw, len).toLongLong());
    case Float4Oid:
    case Float8Oid:
    case NumericOid:
        return QVariant(QByteArray(raw, len).toDouble());
    case ByteaOid: {
        size_t n = 0;
        unsigned char* bytes = PQunescapeBytea(reinterpret_cast<const unsigned char*>(raw), &n);
        QVariant v(QByteArray(reinterpret_cast<const char*>(bytes), static_cast<qsizetype>(n)));
        PQfreemem(bytes);
        return v;
    }
    case BoolOid:
        return QVariant(static_cast<qint64>(raw[0] == 't' ? 1 : 0));
    default:
        return QVariant(QString::fromUtf8(raw, len));
    }
}

// One field of a result row as text, as RecordSet::asText gives cellValue's value: whole numbers
// and texts as the server sends them, other numbers through their double.
QString cellText(const PGresult* r, int row, int c, unsigned type)
{
    if (PQgetisnull(r, row, c))
        return QString();
    const char* raw = PQgetvalue(r, row, c);
    const int len = PQgetlength(r, row, c);
    switch (type) {
    case Int8Oid:
    case Int4Oid:
    case Int2Oid:
        return QString::fromLatin1(raw, len);
    case Float4Oid:
    case Float8Oid:
    case NumericOid:
        return RecordSet::numberText(QByteArray(raw, len).toDouble());
    case ByteaOid:
    case BoolOid:
        return RecordSet::asText(cellValue(r, row, c));
    default:
        return QString::fromUtf8(raw, len);
    }
}

// Splits a list at the commas that stand outside parentheses and quotes.
QStringList splitTopLevel(const QString& text)
{
    QStringList parts;
    int depth = 0;
    QChar quote;
    QString current;
    for (QChar c : text) {
        if (!quote.isNull()) {
            current += c;
            if (c == quote)
                quote = QChar();
            continue;
        }
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            quote = c;
        } else if (c == QLatin1Char('(')) {
            ++depth;
        } else if (c == QLatin1Char(')')) {
            --depth;
        } else if (c == QLatin1Char(',') && depth == 0) {
            parts << current.trimmed();
            current.clear();
            continue;
        }
        current += c;
    }
    if (!current.trimmed().isEmpty())
        parts << current.trimmed();
    return parts;
}

bool isWordChar(QChar c)
{
    return c.isLetterOrNumber() || c == QLatin1Char('_');
}

// One pass over a statement outside its quoted parts: "?" becomes "$n", LIKE compares without
// regard to letter case as on the data file, and every ORDER BY key sorts empty values (NULL)
// where the data file puts them: first when ascending, last when descending.
QString rewriteStatement(const QString& sql)
{
    // An ORDER BY clause being collected: its depth and the text of its current key.
    struct Order {
        int depth;
        QString key;
    };
    std::vector<Order> orders;
    QString out;
    int param = 0;
    int depth = 0;
    QChar quote;
    auto sink = [&]() -> QString& { return orders.empty() ? out : orders.back().key; };
    auto finishKey = [](const QString& key) {
        const QString upper = key.trimmed().toUpper();
        if (upper.isEmpty() || upper.contains(QStringLiteral(" NULLS ")))
            return key;
        qsizetype end = key.size();
        while (end > 0 && key[end - 1].isSpace())
            --end;
        return key.left(end) +
               (upper.endsWith(QStringLiteral(" DESC")) ? QStringLiteral(" NULLS LAST") : QStringLiteral(" NULLS FIRST")) +
               key.mid(end);
    };
    auto endOrder = [&]() {
        const QString done = finishKey(orders.back().key);
        orders.pop_back();
        sink() += done;
    };
    const int n = static_cast<int>(sql.size());
    for (int i = 0; i < n; ++i) {
        const QChar c = sql[i];
        if (!quote.isNull()) {
            sink() += c;
            if (c == quote)
                quote = QChar();
            continue;
        }
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            quote = c;
            sink() += c;
        } else if (c == QLatin1Char('?')) {
            sink() += QStringLiteral("$%1").arg(++param);
        } else if (c == QLatin1Char('(')) {
            sink() += c;
            ++depth;
        } else if (c == QLatin1Char(')')) {
            while (!orders.empty() && orders.back().depth == depth)
                endOrder();
            --depth;
            sink() += c;
        } else if (c == QLatin1Char(',') && !orders.empty() && orders.back().depth == depth) {
            const QString done = finishKey(orders.back().key);
            orders.back().key.clear();
            orders.pop_back();
            sink() += done + QLatin1Char(',');
            orders.push_back({depth, QString()});
        } else if (isWordChar(c) && (i == 0 || !isWordChar(sql[i - 1]))) {
            int j = i;
            while (j < n && isWordChar(sql[j]))
                ++j;
            const QString word = sql.mid(i, j - i);
            const QString upper = word.toUpper();
            i = j - 1;
            if (upper == QLatin1String("LIKE")) {
                sink() += QStringLiteral("ILIKE");
                continue;
            }
            // A locking clause ("FOR NO KEY UPDATE") ends the sort keys as LIMIT and OFFSET do.
            if ((upper == QLatin1String("LIMIT") || upper == QLatin1String("OFFSET") || upper == QLatin1String("FOR")) &&
                !orders.empty() &&
                orders.back().depth == depth)
                endOrder();
            if (upper == QLatin1String("ORDER")) {
                static const QRegularExpression by(QStringLiteral("^\\s+BY\\b"), QRegularExpression::CaseInsensitiveOption);
                const auto m = by.match(sql.mid(j));
                if (m.hasMatch()) {
                    sink() += word + m.captured(0);
                    orders.push_back({depth, QString()});
                    i = j + static_cast<int>(m.capturedLength(0)) - 1;
                    continue;
                }
            }
            sink() += word;
        } else {
            sink() += c;
        }
    }
    while (!orders.empty())
        endOrder();
    return out;
}

}  // namespace

// ---------------------------------------------------------------------------------------------

struct PgConnection::Result {
    PGresult* res = nullptr;
    ~Result()
    {
        if (res)
            PQclear(res);
    }
};

PgConnection::PgConnection() = default;

PgConnection::~PgConnection()
{
    close();
}

QString PgConnection::serverType(const QString& declared)
{
    const QString d = declared.trimmed().toLower();
    if (d.contains(QLatin1String("autoincrement")))
        return QStringLiteral("bigint generated by default as identity primary key");
    QString rest;
    static const QRegularExpression head(QStringLiteral("^(\\w+)(.*)$"), QRegularExpression::DotMatchesEverythingOption);
    const auto m = head.match(d);
    const QString base = m.hasMatch() ? m.captured(1) : d;
    rest = m.hasMatch() ? m.captured(2) : QString();
    QString type;
    if (base.contains(QLatin1String("int")))
        type = QStringLiteral("bigint");
    else if (base.contains(QLatin1String("float")) || base.contains(QLatin1String("real")) ||
             base.contains(QLatin1String("double")) || base.contains(QLatin1String("numeric")))
        type = QStringLiteral("double precision");
    else if (base.contains(QLatin1String("blob")))
        type = QStringLiteral("bytea");
    else
        type = QStringLiteral("text");
    // A record's identity, drawn at random as each row is stored: the server draws it from its own
    // random source, in the same form (32 lowercase hex characters).
    rest.replace(QLatin1String("lower(hex(randomblob(16)))"), QLatin1String("replace(gen_random_uuid()::text, '-', '')"));
    return type + rest;
}

PgConnection::Translation PgConnection::translate(const QString& sql)
{
    Translation t;
    QString s = sql.trimmed();
    while (s.endsWith(QLatin1Char(';')))
        s.chop(1);
    s = s.trimmed();
    static const QRegularExpression beginRe(QStringLiteral("^BEGIN(\\s+(DEFERRED|IMMEDIATE|EXCLUSIVE))?(\\s+TRANSACTION(\\s+\\w+)?)?$"),
                                            QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression commitRe(QStringLiteral("^(END|COMMIT)(\\s+TRANSACTION(\\s+\\w+)?)?$"),
                                             QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression rollbackRe(QStringLiteral("^ROLLBACK(\\s+TRANSACTION(\\s+\\w+)?)?$"),
                                               QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression autocommitRe(QStringLiteral("^SET\\s+AUTOCOMMIT\\s+TO\\s+ON$"),
                                                 QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression vacuumRe(QStringLiteral("^VACUUM$"), QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression createRe(QStringLiteral("^CREATE\\s+TABLE\\s+(\\w+)\\s*\\((.*)\\)$"),
                                             QRegularExpression::CaseInsensitiveOption |
                                                 QRegularExpression::DotMatchesEverythingOption);
    static const QRegularExpression alterRe(QStringLiteral("^ALTER\\s+TABLE\\s+(\\w+)\\s+ADD\\s+(COLUMN\\s+)?(\\w+)\\s+(.*)$"),
                                            QRegularExpression::CaseInsensitiveOption |
                                                QRegularExpression::DotMatchesEverythingOption);
    static const QRegularExpression savepointRe(QStringLiteral("^SAVEPOINT\\s+([A-Za-z_][A-Za-z0-9_]*)$"),
                                                QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression releaseRe(QStringLiteral("^RELEASE(\\s+SAVEPOINT)?\\s+([A-Za-z_][A-Za-z0-9_]*)$"),
                                              QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression rollbackToRe(
        QStringLiteral("^ROLLBACK(\\s+TRANSACTION)?\\s+TO(\\s+SAVEPOINT)?\\s+([A-Za-z_][A-Za-z0-9_]*)$"), QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression insertRe(QStringLiteral("^INSERT\\s+INTO\\b"), QRegularExpression::CaseInsensitiveOption);
    if (beginRe.match(s).hasMatch()) {
        t.kind = Translation::Begin;
        return t;
    }
    if (commitRe.match(s).hasMatch()) {
        t.kind = Translation::Commit;
        return t;
    }
    if (rollbackRe.match(s).hasMatch()) {
        t.kind = Translation::Rollback;
        return t;
    }
    if (auto m = savepointRe.match(s); m.hasMatch()) {
        t.kind = Translation::Savepoint;
        t.savepoint = m.captured(1).toLower();
        return t;
    }
    if (auto m = releaseRe.match(s); m.hasMatch()) {
        t.kind = Translation::Release;
        t.savepoint = m.captured(2).toLower();
        return t;
    }
    if (auto m = rollbackToRe.match(s); m.hasMatch()) {
        t.kind = Translation::RollbackTo;
        t.savepoint = m.captured(3).toLower();
        return t;
    }
    if (autocommitRe.match(s).hasMatch()) {
        t.kind = Translation::NoOp;
        return t;
    }
    if (vacuumRe.match(s).hasMatch()) {
        t.kind = Translation::Vacuum;
        t.sql = QStringLiteral("VACUUM");
        return t;
    }
    if (auto m = createRe.match(s); m.hasMatch()) {
        QStringList defs;
        bool hasRowid = false;
        for (const QString& part : splitTopLevel(m.captured(2))) {
            const QString lower = part.toLower();
            if (lower.startsWith(QLatin1String("primary key")) || lower.startsWith(QLatin1String("unique")) ||
                lower.startsWith(QLatin1String("constraint"))) {
                defs << part;
                continue;
            }
            const int space = static_cast<int>(part.indexOf(QRegularExpression(QStringLiteral("\\s"))));
            const QString name = space < 0 ? part : part.left(space);
            const QString type = space < 0 ? QString() : part.mid(space + 1);
            hasRowid = hasRowid || name.compare(QLatin1String("rowid"), Qt::CaseInsensitive) == 0;
            defs << name + QLatin1Char(' ') + serverType(type);
        }
        // Every table has a real row id, so statements that use "rowid" run as written.
        if (!hasRowid)
            defs.prepend(QStringLiteral("rowid bigint generated by default as identity"));
        t.sql = QStringLiteral("CREATE TABLE ") + m.captured(1) + QStringLiteral(" (") + defs.join(QStringLiteral(", ")) +
                QLatin1Char(')');
        return t;
    }
    if (auto m = alterRe.match(s); m.hasMatch()) {
        t.sql = QStringLiteral("ALTER TABLE ") + m.captured(1) + QStringLiteral(" ADD ") + m.captured(3) +
                QLatin1Char(' ') + serverType(m.captured(4));
        return t;
    }
    t.sql = rewriteStatement(s);
    if (insertRe.match(s).hasMatch() && !s.contains(QLatin1String("RETURNING"), Qt::CaseInsensitive)) {
        t.isInsert = true;
        t.sql += QStringLiteral(" RETURNING rowid");
    }
    return t;
}

bool PgConnection::connect(const Parameters& p)
{
    close();
    m_parameters = p;
    m_hasParameters = true;
    QStringList keys, values;
    auto add = [&](const char* key, const QString& value) {
        keys << QLatin1String(key);
        values << value;
    };
    add("dbname", p.database);
    add("host", p.host);
    if (p.port > 0)
        add("port", QString::number(p.port));
    add("user", p.user);
    add("password", p.password);
    // "Encryption 256": TLS, with the server's certificate verified against the CA file.
    add("sslmode", QStringLiteral("verify-full"));
    if (!p.caFile.isEmpty())
        add("sslrootcert", p.caFile);
    add("connect_timeout", QString::number(p.connectTimeoutSeconds));
    add("application_name", QStringLiteral("cantora"));
    std::vector<QByteArray> k, v;
    std::vector<const char*> kp, vp;
    for (int i = 0; i < keys.size(); ++i) {
        k.push_back(keys[i].toUtf8());
        v.push_back(values[i].toUtf8());
    }
    for (size_t i = 0; i < k.size(); ++i) {
        kp.push_back(k[i].constData());
        vp.push_back(v[i].constData());
    }
    kp.push_back(nullptr);
    vp.push_back(nullptr);
    m_conn = PQconnectdbParams(kp.data(), vp.data(), 0);
    if (!m_conn || PQstatus(m_conn) != CONNECTION_OK) {
        const QString message = m_conn ? QString::fromUtf8(PQerrorMessage(m_conn)).trimmed()
                                       : QStringLiteral("Out of memory.");
        qint64 code = OtherFailure;
        static const QStringList hostOrPort = {
            QStringLiteral("Connection refused"), QStringLiteral("could not translate host name"),
            QStringLiteral("timeout expired"),    QStringLiteral("No route to host"),
            QStringLiteral("Network is unreachable"), QStringLiteral("Name or service not known"),
            QStringLiteral("invalid port number"), QStringLiteral("Connection timed out")};
        static const QStringList login = {QStringLiteral("password authentication failed"),
                                          QStringLiteral("no pg_hba.conf entry"),
                                          QStringLiteral("authentication failed")};
        for (const QString& s : hostOrPort)
            if (message.contains(s, Qt::CaseInsensitive))
                code = WrongHostOrPort;
        for (const QString& s : login)
            if (message.contains(s, Qt::CaseInsensitive))
                code = LoginRefused;
        if (m_conn) {
            PQfinish(m_conn);
            m_conn = nullptr;
        }
        setError(true, code, message);
        return false;
    }
    // Quiet notices; the program reports what matters through its own messages.
    PQsetNoticeProcessor(m_conn, [](void*, const char*) {}, nullptr);
    simple("SET client_min_messages TO warning");
    clearError();
    return true;
}

bool PgConnection::isOpen() const
{
    // A lost session is still the station's connection: the next statement connects again. So is
    // one that broke under a statement that does not report (the lock wait): its next statement
    // meets the broken session, says so, and the one after connects again.
    return m_lost || m_conn != nullptr;
}

void PgConnection::close()
{
    if (m_conn) {
        PQfinish(m_conn);
        m_conn = nullptr;
    }
    m_prepared.clear();
    m_savepoints.clear();
    m_deferred.clear();
    m_savepointBegan = false;
    m_open = false;
    m_lost = false;
    m_lostOpen = false;
    m_lossHeld = false;
    m_changeCut = false;
    m_marks.clear();
}

void PgConnection::failFromConnection(qint64 code)
{
    if (m_conn && PQstatus(m_conn) == CONNECTION_BAD) {
        markLost();
        return;
    }
    setError(true, code, m_conn ? QString::fromUtf8(PQerrorMessage(m_conn)).trimmed() : QStringLiteral("The database is not open."));
}

qint64 PgConnection::nowMs() const
{
    if (m_now)
        return m_now().toMSecsSinceEpoch();
    static QElapsedTimer steady;
    if (!steady.isValid())
        steady.start();
    return steady.elapsed();
}

void PgConnection::markLost()
{
    m_marks.clear();
    if (!m_lost) {
        m_lost = true;
        m_changeCut = m_open || m_statementWrites;
        m_lostOpen = m_open;
        m_open = false;
        m_savepoints.clear();
        m_deferred.clear();
        m_savepointBegan = false;
    } else {
        m_changeCut = m_changeCut || m_statementWrites;
    }
    m_lostFailure.start();
    setError(true, LostCode, lostMessage());
}

void PgConnection::fail(const PGresult* result, const QString& message)
{
    // The server ending the session (an administrator, a shutdown, a restart) or a broken link.
    const QByteArray state = result ? QByteArray(PQresultErrorField(result, PG_DIAG_SQLSTATE)) : QByteArray();
    const bool sessionEnded = state.startsWith("08") || state == "57P01" || state == "57P02" || state == "57P03";
    if (m_lost || (m_conn && PQstatus(m_conn) == CONNECTION_BAD) || sessionEnded) {
        markLost();
        return;
    }
    // A limited wait for rows that another session holds ran out (lock_not_available).
    if (state == "55P03") {
        setError(true, 1, heldText());
        return;
    }
    setError(true, 1, message);
}

bool PgConnection::ready()
{
    if (!m_lost) {
        if (m_conn && PQstatus(m_conn) == CONNECTION_OK)
            return true;
        failFromConnection();
        return false;
    }
    // The statements of a transaction that was lost are not run on a new session as if it were
    // whole: they fail until the transaction's owner has ended it.
    if (m_lostOpen || !m_hasParameters || m_lossHeld) {
        markLost();
        return false;
    }
    // A clock set back since counts as a second gone by.
    const qint64 now = nowMs();
    const qint64 since = m_lastAttemptMs < 0 ? -1 : now - m_lastAttemptMs;
    if (!m_retryNow && since >= 0 && since < 1000) {
        markLost();
        return false;
    }
    m_retryNow = false;
    m_lastAttemptMs = now;
    const Parameters parameters = m_parameters;
    if (connect(parameters)) {
        m_lastAttemptMs = -1;
        // A bounded wait set before the loss holds on the new session too.
        if (lockWaitLimited())
            applyLockWait(m_lockWaitMs);
        reconnected();
        return true;
    }
    // Still no server: the session stays lost, and the driver's words are not passed on.
    m_lost = true;
    m_lostOpen = false;
    markLost();
    return false;
}

bool PgConnection::reconnect()
{
    if (!m_lost)
        return true;
    m_retryNow = true;
    m_lossHeld = false;
    if (m_lostOpen)
        return false;
    return ready();
}

void PgConnection::applyLockWait(int milliseconds)
{
    // Set for the session, outside the statements' error state: a session that cannot take it
    // (lost, or in a failed transaction) keeps waiting as usual, and says so at the statement.
    // A session found gone here needs no mark: the statement that follows meets it gone (the
    // broken link, or the server's own report of the ended session) and reports the loss as every
    // first statement after a loss does; the next connects again, with this wait.
    m_lockWaitMs = std::max(milliseconds, 0);
    if (m_lost || !m_conn || PQstatus(m_conn) != CONNECTION_OK)
        return;
    // A setting made inside a savepoint is undone with it: the savepoints held back are taken first.
    if (!m_deferred.isEmpty() && !simple("SELECT 1"))
        return;
    const QByteArray value = QByteArray::number(m_lockWaitMs);
    const char* values[1] = {value.constData()};
    PGresult* r = PQexecParams(m_conn, "SELECT set_config('lock_timeout', $1, false)", 1, nullptr, values, nullptr,
                               nullptr, 0);
    PQclear(r);
}

QByteArray PgConnection::takeDeferred()
{
    QByteArray text;
    for (const QByteArray& statement : std::exchange(m_deferred, {}))
        text += text.isEmpty() ? statement : QByteArray("; ") + statement;
    return text;
}

bool PgConnection::simple(const char* sql)
{
    if (m_lost) {
        markLost();
        return false;
    }
    if (!m_conn) {
        failFromConnection();
        return false;
    }
    // Savepoints held back go first, in the same round trip (a query of several statements runs
    // them in order and stops at the first that fails).
    QByteArray text = takeDeferred();
    text += text.isEmpty() ? QByteArray(sql) : QByteArray("; ") + sql;
    PGresult* r = PQexec(m_conn, text.constData());
    const ExecStatusType st = PQresultStatus(r);
    const bool ok = st == PGRES_COMMAND_OK || st == PGRES_TUPLES_OK;
    if (!ok)
        fail(r, QString::fromUtf8(PQresultErrorMessage(r)).trimmed());
    PQclear(r);
    return ok;
}

const PgConnection::Prepared* PgConnection::prepare(const QString& translatedSql, int paramCount)
{
    auto it = m_prepared.constFind(translatedSql);
    if (it != m_prepared.constEnd())
        return &*it;
    // The client library takes a statement's description only up to some 7,500 values; beyond
    // that it drops the session. Such a statement is refused, the session kept.
    if (paramCount > kMostValues) {
        setError(true, 1, QStringLiteral("The statement carries %1 values; the server takes at most %2 in one statement.")
                              .arg(paramCount)
                              .arg(kMostValues));
        return nullptr;
    }
    Prepared p;
    p.name = QByteArray("lr") + QByteArray::number(++m_nextStatement);
    const QByteArray text = translatedSql.toUtf8();
    PGresult* r = PQprepare(m_conn, p.name.constData(), text.constData(), paramCount, nullptr);
    if (PQresultStatus(r) != PGRES_COMMAND_OK) {
        fail(r, QString::fromUtf8(PQresultErrorMessage(r)).trimmed());
        PQclear(r);
        return nullptr;
    }
    PQclear(r);
    r = PQdescribePrepared(m_conn, p.name.constData());
    if (PQresultStatus(r) != PGRES_COMMAND_OK) {
        fail(r, QString::fromUtf8(PQresultErrorMessage(r)).trimmed());
        PQclear(r);
        return nullptr;
    }
    for (int i = 0; i < PQnparams(r); ++i)
        p.paramTypes << PQparamtype(r, i);
    PQclear(r);
    return &*m_prepared.insert(translatedSql, p);
}

int PgConnection::mostValues() const
{
    return kMostValues;
}

const PgConnection::Translation& PgConnection::translated(const QString& sql)
{
    // The program's SQL is a fixed set of texts (values travel apart from it), so each is
    // translated once: matching every statement against the patterns again cost more than
    // running it on the server.
    auto it = m_translations.constFind(sql);
    if (it == m_translations.constEnd()) {
        if (m_translations.size() >= 2000)
            m_translations.clear();
        it = m_translations.insert(sql, translate(sql));
    }
    return *it;
}

std::unique_ptr<PgConnection::Result> PgConnection::run(const QString& sql, const Params& params, bool wantRows)
{
    const Translation t = translated(sql);
    m_statementWrites = t.kind == Translation::Statement && !onlyReads(t.sql);
    // Ending a transaction needs no session: a lost one ends here (commit fails, rollback holds).
    if (!(m_lost && (t.kind == Translation::Commit || t.kind == Translation::Rollback)) && !ready())
        return nullptr;
    switch (t.kind) {
    case Translation::Begin:
        return begin() ? std::make_unique<Result>() : nullptr;
    case Translation::Commit:
        if (!inTransaction()) {
            // As on the data file: ending with nothing open is an error, and says so.
            setError(true, 1, QStringLiteral("cannot commit - no transaction is active"));
            return nullptr;
        }
        return commit() ? std::make_unique<Result>() : nullptr;
    case Translation::Rollback:
        if (!inTransaction()) {
            setError(true, 1, QStringLiteral("cannot rollback - no transaction is active"));
            return nullptr;
        }
        return rollback() ? std::make_unique<Result>() : nullptr;
    case Translation::NoOp:
        clearError();
        return std::make_unique<Result>();
    case Translation::Vacuum:
        if (inTransaction()) {
            setError(true, 1, QStringLiteral("cannot VACUUM from within a transaction"));
            return nullptr;
        }
        if (!simple("VACUUM"))
            return nullptr;
        clearError();
        return std::make_unique<Result>();
    case Translation::Savepoint:
    case Translation::Release:
    case Translation::RollbackTo:
        return savepointStatement(t) ? std::make_unique<Result>() : nullptr;
    case Translation::Statement:
        break;
    }

    // Inside a transaction every statement stands alone, as on the data file: a failed one is
    // undone by itself and the transaction goes on.
    const bool guarded = inTransaction();
    // A statement prepared already goes with its guard in one round trip (see runGuarded); the
    // first run of a text takes the guard before it is prepared, since a refused prepare would
    // spoil the transaction too.
    const bool together = guarded && m_prepared.contains(t.sql);
    bool guardTaken = false;
    if (guarded && !together) {
        if (!simple("SAVEPOINT lr_statement"))
            return nullptr;
        guardTaken = true;
    }
    auto undo = [&](const QString& message) {
        if (guardTaken && !m_lost) {
            simple("ROLLBACK TO SAVEPOINT lr_statement");
            simple("RELEASE SAVEPOINT lr_statement");
        }
        if (m_lost)
            markLost();
        else
            setError(true, 1, message);
    };
    const Prepared* p = prepare(t.sql, static_cast<int>(params.size()));
    if (!p) {
        undo(errorMessage());
        return nullptr;
    }
    if (p->paramTypes.size() != params.size()) {
        undo(QStringLiteral("Statement expects %1 values, %2 given.").arg(p->paramTypes.size()).arg(params.size()));
        return nullptr;
    }
    if (const QString refused = boundNulRefusal(p->paramTypes, params); !refused.isEmpty()) {
        undo(refused);
        return nullptr;
    }
    Encoded encoded;
    encodeParams(p->paramTypes, params, encoded);
    auto result = std::make_unique<Result>();
    if (together) {
        result->res = runGuarded(*p, static_cast<int>(params.size()), encoded.values.data(), encoded.lengths.data(),
                                 encoded.formats.data(), guardTaken);
        if (!guardTaken)
            return nullptr;  // nothing of the statement ran; the error state says why
    } else {
        result->res = PQexecPrepared(m_conn, p->name.constData(), static_cast<int>(params.size()),
                                     encoded.values.data(), encoded.lengths.data(), encoded.formats.data(), 0);
    }
    const ExecStatusType st = PQresultStatus(result->res);
    if (st != PGRES_COMMAND_OK && st != PGRES_TUPLES_OK) {
        const QString message = result->res ? QString::fromUtf8(PQresultErrorMessage(result->res)).trimmed()
                                            : QString::fromUtf8(PQerrorMessage(m_conn)).trimmed();
        fail(result->res, message);
        undo(message);
        return nullptr;
    }
    if (guarded && !together)
        simple("RELEASE SAVEPOINT lr_statement");
    m_changes = QByteArray(PQcmdTuples(result->res)).toLongLong();
    if (t.isInsert && PQntuples(result->res) > 0)
        m_lastInsertId = QByteArray(PQgetvalue(result->res, PQntuples(result->res) - 1, 0)).toLongLong();
    Q_UNUSED(wantRows);
    clearError();
    return result;
}

PGresult* PgConnection::runGuarded(const Prepared& p, int count, const char* const* values, const int* lengths,
                                   const int* formats, bool& guardTaken)
{
    // The guard, the statement and the guard's release go in one pipeline: a statement that fails
    // leaves the release undone (the server skips it) and the guard taken, to be rolled back to as
    // after any failed statement.
    guardTaken = false;
    if (!PQenterPipelineMode(m_conn))
        return nullptr;
    // Savepoints held back go first.
    const QList<QByteArray> deferred = std::exchange(m_deferred, {});
    bool sentDeferred = true;
    for (const QByteArray& statement : deferred)
        sentDeferred = sentDeferred &&
                       PQsendQueryParams(m_conn, statement.constData(), 0, nullptr, nullptr, nullptr, nullptr, 0);
    const int first = static_cast<int>(deferred.size());  // the guard's place among the queries
    const bool sent = sentDeferred &&
                      PQsendQueryParams(m_conn, "SAVEPOINT lr_statement", 0, nullptr, nullptr, nullptr, nullptr, 0) &&
                      PQsendQueryPrepared(m_conn, p.name.constData(), count, values, lengths, formats, 0) &&
                      PQsendQueryParams(m_conn, "RELEASE SAVEPOINT lr_statement", 0, nullptr, nullptr, nullptr,
                                        nullptr, 0) &&
                      PQpipelineSync(m_conn);
    PGresult* statement = nullptr;
    bool told = false;  // the guard's failure is in the error state
    int ended = 0;      // the queries whose results are all in
    while (sent) {
        PGresult* r = PQgetResult(m_conn);
        if (!r) {
            // The end of one query's results; a session gone sends nothing more.
            if (PQstatus(m_conn) == CONNECTION_BAD || ++ended > first + 3)
                break;
            continue;
        }
        const ExecStatusType st = PQresultStatus(r);
        if (st == PGRES_PIPELINE_SYNC) {
            PQclear(r);
            break;
        }
        if (ended < first) {
            // A savepoint held back that the server refused: what follows it was not run.
            if (st != PGRES_COMMAND_OK && !told) {
                fail(r, QString::fromUtf8(PQresultErrorMessage(r)).trimmed());
                told = true;
            }
            PQclear(r);
        } else if (ended == first) {
            guardTaken = st == PGRES_COMMAND_OK;
            if (!guardTaken && !told) {
                fail(r, QString::fromUtf8(PQresultErrorMessage(r)).trimmed());
                told = true;
            }
            PQclear(r);
        } else if (ended == first + 1 && !statement) {
            statement = r;
        } else {
            PQclear(r);
        }
    }
    PQexitPipelineMode(m_conn);
    if (!guardTaken) {
        if (statement)
            PQclear(statement);
        statement = nullptr;
        if (!told)
            failFromConnection();
    }
    return statement;
}

// Savepoints run as the data file runs them. They are never wrapped in the guard of a single
// statement (releasing the guard would release them too), and a name that is not open is refused
// here, since on the server a failed savepoint statement would spoil the whole transaction.
bool PgConnection::savepointStatement(const Translation& t)
{
    const QByteArray name = t.savepoint.toLatin1();  // a plain word: the pattern allows nothing else
    if (t.kind == Translation::Savepoint) {
        if (!inTransaction()) {
            if (!begin())
                return false;
            m_savepointBegan = true;
        }
        // Sent with the next statement: a savepoint costs no round trip of its own.
        m_deferred << QByteArray("SAVEPOINT " + name);
        m_savepoints << t.savepoint;
        clearError();
        return true;
    }
    const qsizetype at = m_savepoints.lastIndexOf(t.savepoint);
    if (at < 0 || !inTransaction()) {
        setError(true, 1, QStringLiteral("no such savepoint: ") + t.savepoint);
        return false;
    }
    if (t.kind == Translation::RollbackTo) {
        if (!simple(QByteArray("ROLLBACK TO SAVEPOINT " + name).constData()))
            return false;
        m_savepoints.resize(at + 1);
        clearError();
        return true;
    }
    if (at == 0 && m_savepointBegan)
        return commit();
    // A savepoint released before anything ran inside it was never needed on the server.
    if (at == m_savepoints.size() - 1 && !m_deferred.isEmpty() && m_deferred.last() == "SAVEPOINT " + name)
        m_deferred.removeLast();
    else
        m_deferred << QByteArray("RELEASE SAVEPOINT " + name);
    m_savepoints.resize(at);
    clearError();
    return true;
}

bool PgConnection::execute(const QString& sql, const Params& params)
{
    return run(sql, params, false) != nullptr;
}

bool PgConnection::executeEach(const QString& sql, const QVector<Params>& values, QVector<qint64>* changes)
{
    const Translation t = translated(sql);
    if (values.isEmpty() || t.kind != Translation::Statement || !inTransaction())
        return Connection::executeEach(sql, values, changes);
    if (changes)
        changes->clear();
    // The first run prepares the text, under a guard of its own, as any statement's first run.
    qsizetype from = 0;
    if (!m_prepared.contains(t.sql)) {
        if (!execute(sql, values.first()))
            return false;
        if (changes)
            *changes << m_changes;
        from = 1;
    }
    if (from == values.size())
        return true;
    m_statementWrites = !onlyReads(t.sql);
    if (!ready())
        return false;
    const Prepared* p = prepare(t.sql, static_cast<int>(values.at(from).size()));
    if (!p)
        return false;
    if (const auto done = runTogether(t.sql, *p, values, from, changes))
        return *done;
    // A pipeline of a bounded size: the server's replies wait in the socket until all are sent.
    constexpr qsizetype kPipelined = 256;
    std::vector<Encoded> encoded;
    for (qsizetype at = from; at < values.size(); ++at) {
        const Params& params = values.at(at);
        if (p->paramTypes.size() != params.size()) {
            setError(true, 1, QStringLiteral("Statement expects %1 values, %2 given.").arg(p->paramTypes.size()).arg(params.size()));
            return false;
        }
        if (const QString refused = boundNulRefusal(p->paramTypes, params); !refused.isEmpty()) {
            setError(true, 1, refused);
            return false;
        }
        encoded.emplace_back();
        encodeParams(p->paramTypes, params, encoded.back());
        if (qsizetype(encoded.size()) == kPipelined || at + 1 == values.size()) {
            if (!runPipelined(*p, encoded, changes))
                return false;
            encoded.clear();
        }
    }
    clearError();
    return true;
}

std::optional<bool> PgConnection::runTogether(const QString& sql, const Prepared& p, const QVector<Params>& values,
                                             qsizetype from, QVector<qint64>* changes)
{
    const auto shape = runsTogether(sql);
    const qsizetype count = p.paramTypes.size();
    if (!shape || count != shape->columns.size() + (shape->insert ? 0 : 1))
        return std::nullopt;
    // Runs of one key, one after another, leave the last one's values: only the pipeline keeps
    // that, and keys are compared here as the server compares them only for whole numbers and
    // texts.
    if (!shape->insert && !isIntegerType(p.paramTypes.last()) && p.paramTypes.last() != TextOid)
        return std::nullopt;
    QStringList casts;
    for (const unsigned type : p.paramTypes) {
        const QString array = arrayTypeName(type);
        if (array.isEmpty())
            return std::nullopt;
        casts << QStringLiteral("CAST(? AS ") + array + QLatin1Char(')');
    }
    // The values of each column, in the runs' order, as the single statement would take them.
    std::vector<QByteArray> arrays(count, QByteArray("{"));
    QSet<QByteArray> keys;
    Encoded e;
    for (qsizetype at = from; at < values.size(); ++at) {
        const Params& params = values.at(at);
        // A run the single statement refuses is told as the pipeline tells it: one of another
        // count of values, or a text that holds a NUL character.
        if (params.size() != count)
            return std::nullopt;
        encodeParams(p.paramTypes, params, e);
        for (qsizetype i = 0; i < count; ++i)
            if (e.values.at(i) && qstrlen(e.values.at(i)) != size_t(e.storage.at(i).size()))
                return std::nullopt;
        if (const char* key = shape->insert ? nullptr : e.values.at(count - 1)) {
            const QByteArray k(key);
            if (keys.contains(k))
                return std::nullopt;
            keys.insert(k);
        }
        for (qsizetype i = 0; i < count; ++i) {
            if (at > from)
                arrays[i] += ',';
            appendArrayElement(arrays[i], e.values.at(i));
        }
    }
    Params params;
    for (QByteArray& array : arrays)
        params << QString::fromUtf8(array + '}');
    QStringList names;
    for (qsizetype i = 0; i < count; ++i)
        names << QStringLiteral("c") + QString::number(i + 1);
    const QString source = QStringLiteral(" FROM unnest(") + casts.join(QStringLiteral(", ")) +
                           QStringLiteral(") WITH ORDINALITY AS v(") + names.join(QStringLiteral(", ")) +
                           QStringLiteral(", n)");
    const qsizetype runs = values.size() - from;
    QVector<qint64> counts(runs, 0);
    if (shape->insert) {
        // The rows in the runs' order, so that each takes its row id as its own run would.
        if (!execute(QStringLiteral("INSERT INTO ") + shape->table + QStringLiteral(" (") +
                         shape->columns.join(QStringLiteral(", ")) + QStringLiteral(") SELECT v.") +
                         names.join(QStringLiteral(", v.")) + source + QStringLiteral(" ORDER BY v.n"),
                     params))
            return false;
        if (m_changes != runs) {
            setError(true, 1, QStringLiteral("%1 rows were to be stored, %2 were.").arg(runs).arg(m_changes));
            return false;
        }
        counts.fill(1);
    } else {
        QStringList set;
        for (qsizetype i = 0; i < shape->columns.size(); ++i)
            set << shape->columns.at(i) + QStringLiteral(" = v.") + names.at(i);
        const auto rows = select(QStringLiteral("UPDATE ") + shape->table + QStringLiteral(" SET ") +
                                     set.join(QStringLiteral(", ")) + source + QStringLiteral(" WHERE ") + shape->table +
                                     QLatin1Char('.') + shape->key + QStringLiteral(" = v.") + names.last() +
                                     QStringLiteral(" RETURNING v.n"),
                                 params);
        if (!rows)
            return false;
        // Each row written names the run that wrote it.
        for (int r = 0; r < rows->rowCount(); ++r) {
            const qint64 run = RecordSet::asInteger(rows->at(r, 0)) - 1;
            if (run >= 0 && run < runs)
                ++counts[run];
        }
    }
    if (changes)
        *changes << counts;
    m_changes = counts.isEmpty() ? 0 : counts.last();
    clearError();
    return true;
}

bool PgConnection::runPipelined(const Prepared& p, const std::vector<PgEncoded>& runs, QVector<qint64>* changes)
{
    if (!PQenterPipelineMode(m_conn)) {
        failFromConnection();
        return false;
    }
    // As runGuarded: the savepoints held back, the guard, every run, the guard's release.
    const QList<QByteArray> deferred = std::exchange(m_deferred, {});
    bool sent = true;
    for (const QByteArray& statement : deferred)
        sent = sent && PQsendQueryParams(m_conn, statement.constData(), 0, nullptr, nullptr, nullptr, nullptr, 0);
    sent = sent && PQsendQueryParams(m_conn, "SAVEPOINT lr_statement", 0, nullptr, nullptr, nullptr, nullptr, 0);
    const int count = static_cast<int>(p.paramTypes.size());
    for (const Encoded& e : runs)
        sent = sent && PQsendQueryPrepared(m_conn, p.name.constData(), count, e.values.data(), e.lengths.data(),
                                           e.formats.data(), 0);
    sent = sent &&
           PQsendQueryParams(m_conn, "RELEASE SAVEPOINT lr_statement", 0, nullptr, nullptr, nullptr, nullptr, 0) &&
           PQpipelineSync(m_conn);
    const int first = static_cast<int>(deferred.size());  // the guard's place among the queries
    const int last = first + static_cast<int>(runs.size()) + 1;  // the release's
    bool guardTaken = false;
    bool released = false;
    bool told = false;
    QVector<qint64> counts;
    int ended = 0;
    while (sent) {
        PGresult* r = PQgetResult(m_conn);
        if (!r) {
            // The end of one query's results; after the release's only the sync is left.
            if (PQstatus(m_conn) == CONNECTION_BAD || ++ended > last + 1)
                break;
            continue;
        }
        const ExecStatusType st = PQresultStatus(r);
        if (st == PGRES_PIPELINE_SYNC) {
            PQclear(r);
            break;
        }
        const bool ok = st == PGRES_COMMAND_OK || st == PGRES_TUPLES_OK;
        // The first refusal says why; what the server skipped after it says nothing more.
        if (!ok && st != PGRES_PIPELINE_ABORTED && !told) {
            fail(r, QString::fromUtf8(PQresultErrorMessage(r)).trimmed());
            told = true;
        }
        if (ended == first)
            guardTaken = ok;
        else if (ended > first && ended < last && ok)
            counts << QByteArray(PQcmdTuples(r)).toLongLong();
        else if (ended == last)
            released = ok;
        PQclear(r);
    }
    PQexitPipelineMode(m_conn);
    if (released && counts.size() == qsizetype(runs.size())) {
        if (changes)
            *changes << counts;
        m_changes = counts.isEmpty() ? 0 : counts.last();
        return true;
    }
    if (!told)
        failFromConnection();
    if (guardTaken && !released && !m_lost) {
        const qint64 code = errorCode();
        const QString message = errorMessage();
        simple("ROLLBACK TO SAVEPOINT lr_statement");
        simple("RELEASE SAVEPOINT lr_statement");
        if (m_lost)
            markLost();
        else
            setError(true, code, message);
    }
    return false;
}

std::unique_ptr<RecordSet> PgConnection::select(const QString& sql, const Params& params)
{
    auto result = run(sql, params, true);
    if (!result)
        return nullptr;
    PGresult* r = result->res;
    QStringList columns;
    QVector<QVector<QVariant>> rows;
    if (r) {
        const int nf = PQnfields(r);
        for (int c = 0; c < nf; ++c)
            columns << QString::fromUtf8(PQfname(r, c));
        const int nr = PQntuples(r);
        rows.reserve(nr);
        for (int row = 0; row < nr; ++row) {
            QVector<QVariant> values;
            values.reserve(nf);
            for (int c = 0; c < nf; ++c)
                values << cellValue(r, row, c);
            rows << std::move(values);
        }
    }
    return std::make_unique<RecordSet>(std::move(columns), std::move(rows));
}

bool PgConnection::selectTexts(const QString& sql, const Params& params, QVector<QStringList>& rows)
{
    rows.clear();
    auto result = run(sql, params, true);
    if (!result)
        return false;
    const PGresult* r = result->res;
    if (!r)
        return true;
    const int nf = PQnfields(r);
    const int nr = PQntuples(r);
    QVector<unsigned> types(nf);
    for (int c = 0; c < nf; ++c)
        types[c] = PQftype(r, c);
    rows.reserve(nr);
    for (int row = 0; row < nr; ++row) {
        QStringList texts;
        texts.reserve(nf);
        for (int c = 0; c < nf; ++c)
            texts << cellText(r, row, c, types[c]);
        rows << std::move(texts);
    }
    return true;
}

bool PgConnection::selectEach(const QString& sql, const Params& params, const RowHandler& onRow)
{
    m_statementWrites = false;
    if (!ready())
        return false;
    const Translation t = translated(sql);
    if (t.kind != Translation::Statement)
        return Connection::selectEach(sql, params, onRow);
    const bool guarded = inTransaction();
    if (guarded && !simple("SAVEPOINT lr_statement"))
        return false;
    auto undo = [&](const QString& message) {
        if (!m_lost && m_conn && PQstatus(m_conn) == CONNECTION_BAD)
            markLost();
        if (guarded && !m_lost) {
            simple("ROLLBACK TO SAVEPOINT lr_statement");
            simple("RELEASE SAVEPOINT lr_statement");
        }
        if (m_lost)
            markLost();
        else
            setError(true, 1, message);
        return false;
    };
    const Prepared* p = prepare(t.sql, static_cast<int>(params.size()));
    if (!p)
        return undo(errorMessage());
    if (p->paramTypes.size() != params.size())
        return undo(QStringLiteral("Statement expects %1 values, %2 given.").arg(p->paramTypes.size()).arg(params.size()));
    if (const QString refused = boundNulRefusal(p->paramTypes, params); !refused.isEmpty())
        return undo(refused);
    Encoded encoded;
    encodeParams(p->paramTypes, params, encoded);
    if (!PQsendQueryPrepared(m_conn, p->name.constData(), static_cast<int>(params.size()), encoded.values.data(),
                             encoded.lengths.data(), encoded.formats.data(), 0))
        return undo(QString::fromUtf8(PQerrorMessage(m_conn)).trimmed());
    PQsetSingleRowMode(m_conn);
    // Every result is taken, also after a stop or a failure, so the connection is free again.
    bool stopped = false;
    QString failure;
    QVector<QVariant> values;
    while (PGresult* r = PQgetResult(m_conn)) {
        const ExecStatusType st = PQresultStatus(r);
        if (st == PGRES_SINGLE_TUPLE) {
            if (!stopped && failure.isEmpty()) {
                const int nf = PQnfields(r);
                values.resize(nf);
                for (int c = 0; c < nf; ++c)
                    values[c] = cellValue(r, 0, c);
                stopped = !onRow(values);
            }
        } else if (st != PGRES_TUPLES_OK && st != PGRES_COMMAND_OK && failure.isEmpty()) {
            failure = QString::fromUtf8(PQresultErrorMessage(r)).trimmed();
            if (failure.isEmpty())
                failure = QStringLiteral("The rows could not be read.");
            fail(r, failure);
        }
        PQclear(r);
    }
    if (!failure.isEmpty())
        return undo(failure);
    if (guarded)
        simple("RELEASE SAVEPOINT lr_statement");
    clearError();
    return true;
}

bool PgConnection::insert(const QString& table, const Record& record)
{
    QStringList names, marks;
    Params values;
    for (const auto& [name, value] : record) {
        names << name;
        marks << QStringLiteral("?");
        values << value;
    }
    return execute(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)").arg(table, names.join(','), marks.join(',')), values);
}

bool PgConnection::keepKeysPastStored(const QString& table)
{
    // A row id given by hand does not move the table's sequence: it is moved past the largest
    // stored one, never back.
    const QString name = QString(table).replace(QLatin1Char('"'), QStringLiteral("\"\"")).toLower();
    return select(QStringLiteral("SELECT setval(pg_get_serial_sequence(?, 'rowid'), "
                                 "GREATEST(COALESCE((SELECT max(rowid) FROM \"%1\"), 1), "
                                 "COALESCE(pg_sequence_last_value(pg_get_serial_sequence(?, 'rowid')::regclass), 1)))")
                      .arg(name),
                  {name, name}) != nullptr;
}

bool PgConnection::indexRowIds(const QString& table)
{
    // Every record known by its lasting key is read and written by it: without an index each such
    // statement reads the whole table. Unique, as no two rows share a key; a table that somehow
    // holds a key twice still gets an index, and keeps its rows.
    const QString name = QString(table).toLower();
    const QString index = name + QStringLiteral("_rowid_index");
    if (execute(QStringLiteral("CREATE UNIQUE INDEX IF NOT EXISTS %1 ON %2 (rowid)").arg(index, name)))
        return true;
    return execute(QStringLiteral("CREATE INDEX IF NOT EXISTS %1 ON %2 (rowid)").arg(index, name));
}

std::unique_ptr<RecordSet> PgConnection::tableList()
{
    return select(QStringLiteral("SELECT table_name AS name FROM information_schema.tables WHERE table_schema = "
                                 "current_schema() AND table_type = 'BASE TABLE' ORDER BY table_name"));
}

std::unique_ptr<RecordSet> PgConnection::columnList(const QString& table)
{
    return select(QStringLiteral("SELECT column_name AS name, data_type AS type FROM information_schema.columns "
                                 "WHERE table_schema = current_schema() AND table_name = lower(?) AND column_name <> 'rowid' "
                                 "ORDER BY ordinal_position"),
                  {table});
}

bool PgConnection::begin(const QString&)
{
    return beginWith("BEGIN");
}

bool PgConnection::beginSnapshot()
{
    return beginWith("BEGIN ISOLATION LEVEL REPEATABLE READ, READ ONLY");
}

bool PgConnection::beginWith(const char* statement)
{
    if (inTransaction()) {
        setError(true, 1, QStringLiteral("cannot start a transaction within a transaction"));
        return false;
    }
    if (!ready())
        return false;
    if (!simple(statement))
        return false;
    m_savepoints.clear();
    m_savepointBegan = false;
    m_open = true;
    clearError();
    return true;
}

bool PgConnection::commit()
{
    if (m_lost) {
        // The server undid the transaction when the session ended: nothing of it was stored.
        const bool wasOpen = m_lostOpen;
        m_lostOpen = false;
        if (!wasOpen) {
            clearError();
            return true;
        }
        markLost();
        return false;
    }
    if (!inTransaction()) {
        clearError();
        return true;
    }
    m_savepoints.clear();
    m_savepointBegan = false;
    m_open = false;
    m_deferred.clear();  // the commit ends every savepoint
    PGresult* r = PQexec(m_conn, "COMMIT");
    const bool ok = PQresultStatus(r) == PGRES_COMMAND_OK && QByteArray(PQcmdStatus(r)) == "COMMIT";
    if (!ok)
        fail(r, QString::fromUtf8(PQresultErrorMessage(r)).trimmed().isEmpty()
                    ? QStringLiteral("The transaction could not be committed and was rolled back.")
                    : QString::fromUtf8(PQresultErrorMessage(r)).trimmed());
    else
        clearError();
    PQclear(r);
    return ok;
}

bool PgConnection::rollback()
{
    if (m_lost) {
        // Already undone by the server; the transaction is over for the program too.
        m_lostOpen = false;
        clearError();
        return true;
    }
    if (!inTransaction()) {
        clearError();
        return true;
    }
    m_savepoints.clear();
    m_savepointBegan = false;
    m_open = false;
    m_deferred.clear();  // the rollback ends every savepoint
    if (!simple("ROLLBACK")) {
        // A session lost during the rollback took the transaction with it: it is undone.
        if (m_lost) {
            m_lostOpen = false;
            clearError();
            return true;
        }
        return false;
    }
    clearError();
    return true;
}

bool PgConnection::inTransaction() const
{
    if (m_lost)
        return m_lostOpen;
    if (!m_conn)
        return false;
    const PGTransactionStatusType s = PQtransactionStatus(m_conn);
    return s == PQTRANS_INTRANS || s == PQTRANS_INERROR;
}

}  // namespace db

namespace db {

bool PgConnection::trySessionLock(qint64 key)
{
    auto rows = select(QStringLiteral("SELECT pg_try_advisory_lock(CAST(? AS bigint)) AS taken"), {key});
    if (!rows || rows->rowCount() == 0)
        return false;
    const QVariant v = rows->value(0);
    return v.typeId() == QMetaType::Bool ? v.toBool() : (v.toString() == QLatin1String("t") || v.toString() == QLatin1String("true") || v.toLongLong() == 1);
}

void PgConnection::releaseSessionLock(qint64 key)
{
    select(QStringLiteral("SELECT pg_advisory_unlock(CAST(? AS bigint))"), {key});
}

bool PgConnection::holdForAdding(const QString& table)
{
    if (!inTransaction()) {
        setError(true, 1, QStringLiteral("cannot hold a table outside a transaction"));
        return false;
    }
    // A key of the table's name that every station computes alike (FNV-1a of its lower-case
    // letters), apart from the keys of the session locks, which are plain constants.
    quint64 hash = 14695981039346656037ULL;
    for (const char c : (QStringLiteral("adding ") + table.toLower()).toUtf8()) {
        hash ^= static_cast<unsigned char>(c);
        hash *= 1099511628211ULL;
    }
    const qint64 key = static_cast<qint64>(hash >> 1);
    return execute(QStringLiteral("SELECT pg_advisory_xact_lock(CAST(? AS bigint))"), {key});
}

bool PgConnection::holdSessionMark(qint64 key)
{
    if (m_marks.contains(key))
        return true;
    auto rows = select(QStringLiteral("SELECT pg_try_advisory_lock_shared(CAST(? AS bigint)) AS taken"), {key});
    if (!rows || rows->rowCount() == 0)
        return false;
    const QVariant v = rows->value(0);
    const bool taken = v.typeId() == QMetaType::Bool ? v.toBool()
                                                     : (v.toString() == QLatin1String("t") || v.toLongLong() == 1);
    if (taken)
        m_marks.insert(key);
    return taken;
}

void PgConnection::dropSessionMark(qint64 key)
{
    if (m_marks.remove(key))
        select(QStringLiteral("SELECT pg_advisory_unlock_shared(CAST(? AS bigint))"), {key});
}

QString PgConnection::markedElsewhereCondition() const
{
    // A key of 64 bits shows in the lock list as its high and low 32 bits.
    return QStringLiteral("EXISTS (SELECT 1 FROM pg_locks WHERE locktype = 'advisory' AND granted AND objsubid = 1 AND "
                          "database = (SELECT oid FROM pg_database WHERE datname = current_database()) AND "
                          "CAST(classid AS bigint) * 4294967296 + CAST(objid AS bigint) = CAST(? AS bigint) AND "
                          "pid <> pg_backend_pid())");
}

}  // namespace db
