/*
 * Stores password hashes as one text of scheme, iteration count, salt and key, and checks texts
 * against them. hash() draws a random salt and derives a key with PBKDF2-HMAC-SHA-256 through
 * OpenSSL. verify() parses a stored text, derives again with that text's salt, count and key
 * length, and compares the two keys. Any malformed stored text makes parse() fail, and verify()
 * then answers false instead of raising.
 */
#include "services/PasswordHash.h"

#include <QStringList>
#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>
#include <optional>
#include <stdexcept>

namespace {
const QString kScheme = QStringLiteral("pbkdf2-sha256");
const QChar kSeparator = QLatin1Char('$');

// A count this large can only come from a damaged file; honouring it would hold the interface for
// minutes on every check, so such a value is treated as not matching.
constexpr int kMaxIterations = 10'000'000;

struct ParsedHash
{
    int iterations = 0;
    QByteArray salt;
    QByteArray key;
};

// Strict decoding refuses the whole field on any character outside the standard alphabet or on bad
// padding.
std::optional<QByteArray> strictBase64(const QString &text)
{
    // Characters outside Latin-1 become '?', which strict decoding refuses like any other stray byte.
    auto result = QByteArray::fromBase64Encoding(text.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!result)
        return std::nullopt;
    return result.decoded;
}

// Only digits pass, checked before toInt, so "+5" and " 5" are refused. "0" and anything above
// kMaxIterations are refused too.
std::optional<int> positiveCount(const QString &text)
{
    if (text.isEmpty())
        return std::nullopt;
    for (const QChar c : text) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return std::nullopt;
    }
    bool ok = false;
    const int value = text.toInt(&ok);
    if (!ok || value <= 0 || value > kMaxIterations)
        return std::nullopt;
    return value;
}

std::optional<ParsedHash> parse(const QString &stored)
{
    // Standard Base64 never holds '$', so a well-formed text splits into exactly four parts; an
    // extra '$' gives five and fails. The salt must be non-empty and the key exactly KeyBytes
    // long.
    const QStringList parts = stored.split(kSeparator);
    if (parts.size() != 4 || parts[0] != kScheme)
        return std::nullopt;
    const auto iterations = positiveCount(parts[1]);
    const auto salt = strictBase64(parts[2]);
    const auto key = strictBase64(parts[3]);
    if (!iterations || !salt || salt->isEmpty() || !key || key->size() != PasswordHash::KeyBytes)
        return std::nullopt;
    return ParsedHash{*iterations, *salt, *key};
}
} // namespace

QByteArray PasswordHash::derive(const QByteArray &secret, const QByteArray &salt, int iterations, int length)
{
    // A zero or negative count or length raises here instead of reaching OpenSSL.
    if (iterations <= 0 || length <= 0)
        throw std::invalid_argument("PBKDF2 needs a positive iteration count and length");
    QByteArray out(length, Qt::Uninitialized);
    const int ok = PKCS5_PBKDF2_HMAC(
        secret.constData(), int(secret.size()), reinterpret_cast<const unsigned char *>(salt.constData()),
        int(salt.size()), iterations, EVP_sha256(), length, reinterpret_cast<unsigned char *>(out.data()));
    if (ok != 1)
        throw std::runtime_error("PBKDF2 derivation failed");
    return out;
}

QString PasswordHash::hash(const QString &text)
{
    QByteArray salt(SaltBytes, Qt::Uninitialized);
    if (RAND_bytes(reinterpret_cast<unsigned char *>(salt.data()), SaltBytes) != 1)
        throw std::runtime_error("secure random source unavailable");
    const QByteArray key = derive(text.toUtf8(), salt, Iterations, KeyBytes);
    return kScheme + kSeparator + QString::number(Iterations) + kSeparator +
           QString::fromLatin1(salt.toBase64()) + kSeparator + QString::fromLatin1(key.toBase64());
}

bool PasswordHash::verify(const QString &text, const QString &stored)
{
    const auto parsed = parse(stored);
    if (!parsed)
        return false;
    // The length comes from the stored key, which parse() holds to KeyBytes.
    const QByteArray key = derive(text.toUtf8(), parsed->salt, parsed->iterations, int(parsed->key.size()));
    return CRYPTO_memcmp(key.constData(), parsed->key.constData(), size_t(key.size())) == 0;
}

bool PasswordHash::isHashed(const QString &stored)
{
    // Only the prefix is checked: "pbkdf2-sha256$junk" counts as hashed and then fails verify().
    return stored.startsWith(kScheme + kSeparator);
}
