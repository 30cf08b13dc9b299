/*
 * Turns typed text into a LIKE pattern by putting a backslash before each wildcard or backslash:
 * 5%_a becomes 5\%\_a.
 */
#include "store/like_text.h"

namespace LikeText {

QString literal(const QString& typed)
{
    QString out;
    out.reserve(typed.size() * 2);
    for (QChar c : typed) {
        if (c == QLatin1Char('%') || c == QLatin1Char('_') || c == QLatin1Char('\\'))
            out += QLatin1Char('\\');
        out += c;
    }
    return out;
}

QString startsWith(const QString& typed)
{
    return literal(typed) + QLatin1Char('%');
}

}  // namespace LikeText
