/*
 * Builds page links whose fragment carries a Base64 payload; the uploader and account links differ
 * only in the payload they hand to pageLink.
 */
#include "main_window/ririr_links.h"

#include <QByteArray>

namespace RirirLinks {

QString base64Lines(const QString& payload)
{
    const QString text = QString::fromLatin1(payload.toUtf8().toBase64());
    QString lines;
    // The break goes before each line but the first, so none trails: 100 bytes give 136
    // characters, split into 76 and 60.
    for (qsizetype i = 0; i < text.size(); i += 76) {
        if (i > 0)
            lines += QStringLiteral("\r\n");
        lines += text.mid(i, 76);
    }
    return lines;
}

QString pageLink(const QString& pageAddress, const QString& payload)
{
    return pageAddress + QLatin1Char('#') + base64Lines(payload);
}

QString uploaderLink(const QString& pageAddress, const QString& serviceName)
{
    return pageLink(pageAddress, QStringLiteral("UPL") + serviceName);
}

QString accountLink(const QString& pageAddress, const QString& serviceName)
{
    return pageLink(pageAddress, serviceName);
}

}  // namespace RirirLinks
