#include "import/import_maps.h"

#include <algorithm>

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

QVector<Map> merged(const QVector<Map>& stored, const QVector<Map>& opened, const QVector<Map>& here)
{
    auto named = [](const QVector<Map>& maps, const QString& name) {
        return std::any_of(maps.cbegin(), maps.cend(), [&name](const Map& m) { return m.name == name; });
    };
    QVector<Map> out = stored;
    for (const Map& o : opened) {
        if (!named(here, o.name))
            out.removeIf([&o](const Map& m) { return m.name == o.name; });
    }
    for (const Map& m : here) {
        if (opened.contains(m))
            continue;
        const auto at = std::find_if(out.begin(), out.end(), [&m](const Map& s) { return s.name == m.name; });
        if (at == out.end()) {
            out.append(m);
            continue;
        }
        *at = m;
        const qsizetype kept = at - out.begin();
        for (qsizetype i = out.size() - 1; i > kept; --i)
            if (out[i].name == m.name)
                out.remove(i);
    }
    return out;
}

}  // namespace ImportMaps
