#include "import/import_maps.h"

namespace ImportMaps {

QString MapStuff(const QVector<Pair>& rows)
{
    QString out;
    for (const Pair& p : rows) {
        if (!p.first.isEmpty() && !p.second.isEmpty())
            out += SEPField + p.first + SEPField + p.second;
    }
    return out;
}

QVector<Pair> MapPairs(const QString& mapping)
{
    const QStringList parts = mapping.split(SEPField);
    QVector<Pair> out;
    // Fields 2, 4, 6 ... (1-based) are values, each followed by its field name.
    for (qsizetype i = 1; i + 1 < parts.size(); i += 2)
        out.append({parts.at(i), parts.at(i + 1)});
    return out;
}

QString storedText(const QVector<Map>& maps)
{
    if (maps.isEmpty())
        return {};
    QString out = QString::number(maps.size()) + SEPMap;
    for (const Map& m : maps)
        out += m.type + SEPListColumn + m.name + SEPListColumn + m.mapping + SEPMap;
    return out;
}

std::optional<QVector<Map>> load(const QString& stored)
{
    const QStringList parts = stored.split(SEPMap);
    const QString countText = parts.value(0).trimmed();
    bool ok = false;
    const qint64 count = countText.toLongLong(&ok);
    if (!ok || count <= 0)
        return std::nullopt;
    // The maps that are held, whatever the count in front says: a count is never a size to make.
    QVector<Map> maps;
    for (qsizetype k = 1; k < parts.size(); ++k) {
        if (parts.at(k).isEmpty())
            continue;
        const QStringList cols = parts.at(k).split(SEPListColumn);
        maps.append({cols.value(0), cols.value(1), cols.value(2)});
    }
    return maps;
}

bool storable(const QString& text, const QString& next)
{
    for (const QString& sep : {SEPField, SEPMap, SEPListColumn}) {
        if (text.contains(sep))
            return false;
    }
    return (text + next).indexOf(next) == text.size();
}

std::optional<QString> unstorablePart(const QString& name, const QVector<Pair>& rows)
{
    if (!storable(name, SEPListColumn))
        return name;
    for (const Pair& p : rows) {
        if (p.first.isEmpty() || p.second.isEmpty())
            continue;
        if (!storable(p.first, SEPField))
            return p.first;
    }
    return std::nullopt;
}

}  // namespace ImportMaps
