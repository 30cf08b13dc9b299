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
    // A map is told apart by everything it holds (kind, name and pairs): two maps of one name are
    // two maps. The list is a bag: a map listed twice when the list was read and once now was
    // removed once here.
    auto countOf = [](const QVector<Map>& maps, const Map& m) { return std::count(maps.cbegin(), maps.cend(), m); };
    QVector<Map> out = stored;
    QVector<Map> done;
    for (const Map& o : opened) {
        if (done.contains(o))
            continue;
        done.append(o);
        // Removed here: taken out of the stored list as often as it was removed, the last first
        // (nothing is taken when another station removed it too).
        for (auto removed = countOf(opened, o) - countOf(here, o); removed > 0; --removed) {
            const auto at = std::find(out.rbegin(), out.rend(), o);
            if (at == out.rend())
                break;
            out.erase(std::next(at).base());
        }
    }
    done.clear();
    for (const Map& m : here) {
        if (done.contains(m))
            continue;
        done.append(m);
        // Added here: joins the stored list at its end.
        for (auto added = countOf(here, m) - countOf(opened, m); added > 0; --added)
            out.append(m);
    }
    return out;
}

}  // namespace ImportMaps
