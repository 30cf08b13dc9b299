#pragma once
// What the server connection's files share: the server's type codes, the values of one run of a
// statement as the client library takes them, and the checks made before a statement runs.

#include "platform/db/connection.h"

#include <QByteArray>
#include <QString>
#include <QVector>
#include <vector>

namespace db {

struct PgEncoded {
    std::vector<QByteArray> storage;
    std::vector<const char*> values;
    std::vector<int> lengths;
    std::vector<int> formats;
};

namespace pg {

// The values one statement may carry (see PgConnection::prepare).
constexpr int kMostValues = 7000;

// Type oids of the server, as far as the program reads them.
constexpr unsigned BoolOid = 16, ByteaOid = 17, Int8Oid = 20, Int2Oid = 21, Int4Oid = 23, Float4Oid = 700,
                   Float8Oid = 701, NumericOid = 1700, TextOid = 25, VarcharOid = 1043;

inline bool isNumericType(unsigned oid)
{
    return oid == Int8Oid || oid == Int2Oid || oid == Int4Oid || oid == Float4Oid || oid == Float8Oid ||
           oid == NumericOid;
}

inline bool isIntegerType(unsigned oid)
{
    return oid == Int8Oid || oid == Int2Oid || oid == Int4Oid;
}

// The refusal of a bound text that holds a NUL character (code 0), quoting what comes before it;
// empty when none does. The server takes a text up to its first NUL and keeps only that much, so
// such a value would be stored cut while the statement said it succeeded: the statement is not
// run at all. A value bound to a byte column goes whole, as bytes, and is no text.
QString boundNulRefusal(const QVector<unsigned int>& paramTypes, const Params& params);

// The values of a statement as the server takes them: text for all but byte strings, and nothing
// (NULL) for a number column given text that is no number.
void encodeParams(const QVector<unsigned int>& paramTypes, const Params& params, PgEncoded& e);

// Whether a statement only reads: it begins with SELECT, WITH, SHOW or VALUES.
bool onlyReads(const QString& sql);

}  // namespace pg

}  // namespace db
