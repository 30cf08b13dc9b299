#pragma once

#include <QPair>
#include <QString>
#include <QVector>
#include <optional>

// The import wizard's saved maps: each pairs the texts of a file's first line with account fields
// under a name and a kind ("Import", "Change", "Mesh"). All maps are kept as one text (settings
// row 2000): the count, "**$**", then per map its kind, ":*^*:", its name, ":*^*:", its pairs
// ("::^::" value "::^::" field, one after the other) and "**$**".
namespace ImportMaps {

inline const QString SEPField = QStringLiteral("::^::");
inline const QString SEPMap = QStringLiteral("**$**");
inline const QString SEPListColumn = QStringLiteral(":*^*:");

struct Map {
    QString type;
    QString name;
    QString mapping;
    bool operator==(const Map&) const = default;
};

// A first-line text and the field paired with it.
using Pair = QPair<QString, QString>;

// The mapping text of the pairs whose value and field are both non-empty, in their order.
QString MapStuff(const QVector<Pair>& rows);
// The pairs of a mapping text, in stored order.
QVector<Pair> MapPairs(const QString& mapping);
// The stored text of a list of maps (empty list: empty text, which is never stored).
QString storedText(const QVector<Map>& maps);
// The maps a stored text holds, as many as it holds (the count in front is not trusted); nothing
// when its count is not a number above 0 (the list stays).
std::optional<QVector<Map>> load(const QString& stored);

// The stored list with what was done here since the list was read (`opened`, now `here`): a map
// removed here goes, a map added here comes last, and the maps another station saved or removed
// meanwhile stay as it left them. Maps are told apart by kind, name and pairs together, so maps
// that share a name are each kept or removed on their own.
QVector<Map> merged(const QVector<Map>& stored, const QVector<Map>& opened, const QVector<Map>& here);

// A text read back from the stored form unchanged when written before `next`: it holds none of the
// three separators and does not end in characters that join `next` into an earlier separator.
bool storable(const QString& text, const QString& next);
// The first text of a new map that could not be read back, or nothing when every one can.
std::optional<QString> unstorablePart(const QString& name, const QVector<Pair>& rows);

}  // namespace ImportMaps
