/*
 * Packs the member IDs and the two e-mail addresses of a family row into delimited texts and reads
 * them back. Writer and reader must agree on the layout, and nothing is escaped, so an ID must
 * hold no ":".
 */
#include "families/family_texts.h"

#include "app/app.h"

#include <cmath>

namespace FamilyTexts {

namespace {
const QString kSeparator = QStringLiteral("*|*");
}  // namespace

QString memberList(const QStringList& ids)
{
    QString text = QString::number(ids.size()) + QLatin1Char(':');
    for (const QString& id : ids)
        text += id + QLatin1Char(':');
    return text;
}

QStringList listedMembers(const QString& list)
{
    const QStringList fields = list.split(QLatin1Char(':'));
    // The leading count decides, not the fields present: "3:17:42:" yields 17, 42 and an empty
    // third ID. The cap below bounds a damaged count.
    const double count = std::trunc(NumericValue(fields.value(0)));
    QStringList ids;
    for (int i = 1; i <= count && i <= 100000; ++i)
        ids << fields.value(i);
    return ids;
}

QString emailPair(const QString& first, const QString& second)
{
    return first + kSeparator + second;
}

std::pair<QString, QString> emailAddresses(const QString& pair)
{
    const int at = static_cast<int>(pair.indexOf(kSeparator));
    if (at < 0)
        return {pair, QString()};
    const QString rest = pair.mid(at + kSeparator.size());
    const int next = static_cast<int>(rest.indexOf(kSeparator));
    return {pair.left(at), next < 0 ? rest : rest.left(next)};
}

}  // namespace FamilyTexts
