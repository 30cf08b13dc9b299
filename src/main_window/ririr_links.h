#pragma once

#include <QString>

// The links to the parent web service's pages: the page address, "#", and the Base64 text of a
// payload (the school's name on the service, with "UPL" before it for the uploader page).
namespace RirirLinks {

// Standard Base64 of the payload's UTF-8 bytes, broken into lines of at most 76 characters.
QString base64Lines(const QString& payload);
QString pageLink(const QString& pageAddress, const QString& payload);
QString uploaderLink(const QString& pageAddress, const QString& serviceName);
QString accountLink(const QString& pageAddress, const QString& serviceName);

}  // namespace RirirLinks
