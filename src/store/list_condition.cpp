/*
 * Builds a list's condition, ordering and bound values, then wraps them in a SELECT. A condition
 * from code is only split at its ordering; a composed search is assembled term by term and gives
 * nothing as soon as one piece is not recognised. Each term adds one "?" and one value together,
 * so the values stay in step with the marks.
 */
#include "store/list_condition.h"

#include "store/like_text.h"
#include "store/schema.h"

#include <QRegularExpression>

ListCondition ListCondition::fromCode(const QString& condition, db::Params values)
{
    ListCondition c;
    static const QRegularExpression order(QStringLiteral("\\border\\s+by\\b"), QRegularExpression::CaseInsensitiveOption);
    QRegularExpressionMatch last;
    // The last match wins: "Teacher = ? order by Last, First" leaves "Teacher = ?" as the
    // condition and "Last, First" as the ordering.
    for (auto it = order.globalMatch(condition); it.hasNext();)
        last = it.next();
    if (last.hasMatch()) {
        c.m_where = condition.left(last.capturedStart()).trimmed();
        c.m_orderBy = condition.mid(last.capturedEnd()).trimmed();
    } else {
        c.m_where = condition.trimmed();
    }
    c.m_values = std::move(values);
    return c;
}

std::optional<ListCondition> ListCondition::search(const QString& table, const QVector<Term>& terms,
                                                   const QString& join, const QString& orderBy)
{
    const Schema::Table* t = Schema::find(table);
    if (!t || terms.isEmpty())
        return std::nullopt;
    // Gives back the schema's own spelling, never the typed one, because the result is pasted into
    // the SQL; empty means no such column.
    auto columnName = [t](const QString& typed) -> QString {
        for (const Schema::Column& c : t->columns) {
            if (c.name.compare(typed.trimmed(), Qt::CaseInsensitive) == 0)
                return c.name;
        }
        return {};
    };
    static const QStringList operators{QStringLiteral("="),  QStringLiteral("LIKE"), QStringLiteral("<"),
                                       QStringLiteral(">"),  QStringLiteral("<>"),   QStringLiteral("<="),
                                       QStringLiteral(">=")};
    const QString joinWord = join.trimmed().toUpper();
    if (joinWord != QLatin1String("AND") && joinWord != QLatin1String("OR"))
        return std::nullopt;

    ListCondition c;
    QStringList parts;
    for (const Term& term : terms) {
        const QString column = columnName(term.column);
        const QString op = term.op.trimmed().toUpper();
        if (column.isEmpty() || !operators.contains(op))
            return std::nullopt;
        // LIKE compares the text form of the column, numbers included (the server has no LIKE
        // on a number).
        // The user's "%" and "_" are the wildcards this operator offers; a backslash is a letter,
        // on the data file and the server alike (the server would take it as an escape).
        if (op == QLatin1String("LIKE")) {
            parts << QStringLiteral("CAST(") + column + QStringLiteral(" AS TEXT) LIKE ?") +
                         QLatin1String(LikeText::Escape);
            // Doubles only the backslash, so a\b% is bound as a\\b% and its "%" still matches
            // anything. LikeText::literal would escape the wildcards too.
            c.m_values << QString(term.value).replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
        } else {
            parts << column + QLatin1Char(' ') + op + QStringLiteral(" ?");
            c.m_values << term.value;
        }
    }
    c.m_where = parts.join(QLatin1Char(' ') + joinWord + QLatin1Char(' '));
    if (!orderBy.isEmpty()) {
        QStringList order;
        // Each piece must be a bare column name: "Last desc" or a trailing comma refuses the whole
        // search.
        for (const QString& name : orderBy.split(QLatin1Char(','))) {
            const QString column = columnName(name);
            if (column.isEmpty())
                return std::nullopt;
            order << column;
        }
        c.m_orderBy = order.join(QStringLiteral(", "));
    }
    return c;
}

QString ListCondition::selectFrom(const QString& table, const QString& guard) const
{
    // The guard must not be empty, since " AND (" may follow it. It stands before the condition,
    // so values for any "?" in it are bound ahead of values().
    QString sql = QStringLiteral("SELECT rowid, * FROM ") + table + QStringLiteral(" WHERE ") + guard;
    // The brackets keep a search joined by OR under the guard; without them, "guard AND a OR b"
    // would list rows that fail the guard.
    if (!m_where.isEmpty())
        sql += QStringLiteral(" AND (") + m_where + QLatin1Char(')');
    if (!m_orderBy.isEmpty())
        sql += QStringLiteral(" ORDER BY ") + m_orderBy;
    return sql;
}
