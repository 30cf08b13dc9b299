#include "platform/db/pg_connection.h"
#include "platform/db/pg_values.h"

#include <QRegularExpression>
#include <libpq-fe.h>

#include <algorithm>
#include <cmath>

// The server's statements: the program's SQL as the server takes it, its values encoded, and the
// rows and errors that come back.

namespace db {

namespace pg {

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

namespace {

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

}  // namespace

void encodeParams(const QVector<unsigned int>& paramTypes, const Params& params, PgEncoded& e)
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

namespace {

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

}  // namespace pg

struct PgConnection::Result {
    PGresult* res = nullptr;
    ~Result()
    {
        if (res)
            PQclear(res);
    }
};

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
        for (const QString& part : pg::splitTopLevel(m.captured(2))) {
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
    t.sql = pg::rewriteStatement(s);
    if (insertRe.match(s).hasMatch() && !s.contains(QLatin1String("RETURNING"), Qt::CaseInsensitive)) {
        t.isInsert = true;
        t.sql += QStringLiteral(" RETURNING rowid");
    }
    return t;
}

const PgConnection::Prepared* PgConnection::prepare(const QString& translatedSql, int paramCount)
{
    auto it = m_prepared.constFind(translatedSql);
    if (it != m_prepared.constEnd())
        return &*it;
    // The client library takes a statement's description only up to some 7,500 values; beyond
    // that it drops the session. Such a statement is refused, the session kept.
    if (paramCount > pg::kMostValues) {
        setError(true, 1, QStringLiteral("The statement carries %1 values; the server takes at most %2 in one statement.")
                              .arg(paramCount)
                              .arg(pg::kMostValues));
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
    return pg::kMostValues;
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
    m_statementWrites = t.kind == Translation::Statement && !pg::onlyReads(t.sql);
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
    if (const QString refused = pg::boundNulRefusal(p->paramTypes, params); !refused.isEmpty()) {
        undo(refused);
        return nullptr;
    }
    PgEncoded encoded;
    pg::encodeParams(p->paramTypes, params, encoded);
    auto result = std::make_unique<Result>();
    if (together) {
        result->res = runGuarded(*p, encoded, guardTaken);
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
                values << pg::cellValue(r, row, c);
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
            texts << pg::cellText(r, row, c, types[c]);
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
    if (const QString refused = pg::boundNulRefusal(p->paramTypes, params); !refused.isEmpty())
        return undo(refused);
    PgEncoded encoded;
    pg::encodeParams(p->paramTypes, params, encoded);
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
                    values[c] = pg::cellValue(r, 0, c);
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

}  // namespace db
