#include "ui/name_order.h"

#include <QCollator>
#include <QLocale>
#include <QRegularExpression>

namespace NameOrder {

namespace {

QCollator& collator()
{
    // The station's language where it has one; the plain "C" setting has no order of its own
    // for accented letters, so English rules (which file them with their base letters) stand in.
    static QCollator c = [] {
        QLocale locale;
        if (locale.language() == QLocale::C)
            locale = QLocale(QLocale::English, QLocale::UnitedStates);
        QCollator made(locale);
        made.setCaseSensitivity(Qt::CaseInsensitive);
        made.setNumericMode(true);
        return made;
    }();
    return c;
}

QString plainNumber(const QString& text)
{
    QString t = text.trimmed();
    t.remove(QLatin1Char(','));
    t.remove(QLatin1Char('$'));
    // An amount in parentheses is negative, as accountants write it.
    if (t.startsWith(QLatin1Char('(')) && t.endsWith(QLatin1Char(')')))
        t = QLatin1Char('-') + t.mid(1, t.size() - 2);
    return t;
}

}  // namespace

int compare(const QString& a, const QString& b)
{
    const int order = collator().compare(a, b);
    // Texts the rules count as equal ("Jose" and "JOSE") still keep one fixed order.
    return order != 0 ? order : QString::compare(a, b, Qt::CaseInsensitive);
}

bool isNumber(const QString& text)
{
    static const QRegularExpression number(QStringLiteral("^[-+]?(\\d+\\.?\\d*|\\.\\d+)$"));
    return number.match(plainNumber(text)).hasMatch();
}

double numberValue(const QString& text)
{
    return plainNumber(text).toDouble();
}

}  // namespace NameOrder
