#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

// Secret settings (the mail password, the merchant code) are stored encrypted with AES-256-GCM
// under the installation key of the station file, as "enc1:" + Base64(nonce | ciphertext | tag).
namespace ProtectedText {

// The stored form of a clear value; an empty value stays empty.
QString protect(const QString& clear, const QByteArray& key);

// The clear value of a stored text. A text without the "enc1:" mark is an older clear-text row
// and is returned as it is; a protected text that does not decrypt under the key gives nullopt.
std::optional<QString> reveal(const QString& stored, const QByteArray& key);

bool isProtected(const QString& stored);

}  // namespace ProtectedText
