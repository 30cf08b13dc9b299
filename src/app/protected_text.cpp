/*
 * Encrypts a secret text under a 32-byte key and turns the stored form back into clear text. The
 * nonce and the tag travel inside the stored text, so reading it needs only that text and the key.
 * Both directions use the same sizes and the same mark, and a change to any of them makes values
 * already stored unreadable.
 */
#include "app/protected_text.h"

#include <QRandomGenerator>
#include <openssl/evp.h>

#include <memory>

namespace ProtectedText {

namespace {

constexpr int NonceSize = 12;
constexpr int TagSize = 16;
const QLatin1String Mark("enc1:");

using CipherCtx = std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)>;

}  // namespace

bool isProtected(const QString& stored)
{
    return stored.startsWith(Mark);
}

// Gives an empty string for an empty text, a wrong key size and a cipher failure alike, so an
// empty result for a non-empty text means that nothing was encrypted.
QString protect(const QString& clear, const QByteArray& key)
{
    if (clear.isEmpty() || key.size() != 32)
        return QString();
    const QByteArray plain = clear.toUtf8();
    QByteArray nonce(NonceSize, '\0');
    // GCM must not see the same nonce twice under one key, so each call draws a new one; the same
    // text protected twice therefore gives two different stored texts.
    for (int i = 0; i < NonceSize; ++i)
        nonce[i] = static_cast<char>(QRandomGenerator::system()->bounded(256));
    CipherCtx ctx(EVP_CIPHER_CTX_new(), EVP_CIPHER_CTX_free);
    QByteArray out(plain.size() + 16, '\0');
    int len = 0;
    int total = 0;
    if (!ctx || EVP_EncryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, nullptr, nullptr) != 1 ||
        EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_IVLEN, NonceSize, nullptr) != 1 ||
        EVP_EncryptInit_ex(ctx.get(), nullptr, nullptr, reinterpret_cast<const unsigned char*>(key.constData()),
                           reinterpret_cast<const unsigned char*>(nonce.constData())) != 1 ||
        EVP_EncryptUpdate(ctx.get(), reinterpret_cast<unsigned char*>(out.data()), &len,
                          reinterpret_cast<const unsigned char*>(plain.constData()), plain.size()) != 1)
        return {};
    total = len;
    // The tag exists only once the final step has run, so it is fetched after this.
    if (EVP_EncryptFinal_ex(ctx.get(), reinterpret_cast<unsigned char*>(out.data()) + total, &len) != 1)
        return {};
    total += len;
    out.resize(total);
    QByteArray tag(TagSize, '\0');
    if (EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_GET_TAG, TagSize, tag.data()) != 1)
        return {};
    // Five bytes of text give 12 + 5 + 16 = 33 bytes, 44 Base64 characters and 49 with the mark.
    return Mark + QString::fromLatin1((nonce + out + tag).toBase64());
}

std::optional<QString> reveal(const QString& stored, const QByteArray& key)
{
    if (!isProtected(stored))
        return stored;
    if (key.size() != 32)
        return std::nullopt;
    const QByteArray blob = QByteArray::fromBase64(stored.mid(Mark.size()).toLatin1());
    // Below 28 bytes the nonce and the tag would overlap.
    if (blob.size() < NonceSize + TagSize)
        return std::nullopt;
    const QByteArray nonce = blob.left(NonceSize);
    const QByteArray tag = blob.right(TagSize);
    const QByteArray cipher = blob.mid(NonceSize, blob.size() - NonceSize - TagSize);
    CipherCtx ctx(EVP_CIPHER_CTX_new(), EVP_CIPHER_CTX_free);
    QByteArray out(cipher.size() + 16, '\0');
    int len = 0;
    int total = 0;
    if (!ctx || EVP_DecryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, nullptr, nullptr) != 1 ||
        EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_IVLEN, NonceSize, nullptr) != 1 ||
        EVP_DecryptInit_ex(ctx.get(), nullptr, nullptr, reinterpret_cast<const unsigned char*>(key.constData()),
                           reinterpret_cast<const unsigned char*>(nonce.constData())) != 1 ||
        EVP_DecryptUpdate(ctx.get(), reinterpret_cast<unsigned char*>(out.data()), &len,
                          reinterpret_cast<const unsigned char*>(cipher.constData()), cipher.size()) != 1)
        return std::nullopt;
    total = len;
    QByteArray tagCopy = tag;
    if (EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_TAG, TagSize, tagCopy.data()) != 1)
        return std::nullopt;
    // This step compares the tag. Until it succeeds the bytes in out are unverified, so a wrong
    // key or an altered text ends here with nothing returned.
    if (EVP_DecryptFinal_ex(ctx.get(), reinterpret_cast<unsigned char*>(out.data()) + total, &len) != 1)
        return std::nullopt;
    total += len;
    out.resize(total);
    return QString::fromUtf8(out);
}

}  // namespace ProtectedText
