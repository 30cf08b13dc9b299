#pragma once

#include "platform/db/connection.h"

#include <QString>
#include <QVector>
#include <cstddef>
#include <optional>

// The condition of an account list: the part after WHERE (with "?" for every value), an optional
// ordering, and the values, always bound. It is made either from a condition fixed in the
// program's own code, or from a search that a user composed, whose columns and operators are
// checked against fixed lists; typed text only ever travels as a bound value.
class ListCondition {
public:
    // A condition written in the program's code ("Teacher = ? order by Last, First"): only string
    // literals are accepted. A trailing "order by ..." is kept apart as the ordering.
    template <std::size_t N>
    static ListCondition fixed(const char (&condition)[N], db::Params values = {})
    {
        return fromCode(QString::fromUtf8(condition, static_cast<qsizetype>(N) - 1), std::move(values));
    }

    // One comparison of a user's search: a column of the listed table, an operator and a value.
    struct Term {
        QString column;
        QString op;
        QString value;
    };

    // A search of the table "Students" or "Families": the terms joined by "AND" or "OR". A
    // column that is not one of the table's, an operator other than =, LIKE, <, >, <>, <=, >=, or
    // another join gives no condition. Values are bound as text, in the order of the terms.
    static std::optional<ListCondition> search(const QString& table, const QVector<Term>& terms,
                                               const QString& join = QStringLiteral("AND"),
                                               const QString& orderBy = QString());

    const QString& where() const { return m_where; }
    const QString& orderBy() const { return m_orderBy; }
    const db::Params& values() const { return m_values; }

    // "SELECT rowid, * FROM <table> WHERE <guard> AND (<where>) [ORDER BY <order>]".
    QString selectFrom(const QString& table, const QString& guard) const;

private:
    static ListCondition fromCode(const QString& condition, db::Params values);

    QString m_where;
    QString m_orderBy;
    db::Params m_values;
};
