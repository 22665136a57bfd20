#pragma once

#include <QByteArray>
#include <QString>

// Salted password hashes for the app-lock settings, kept as one text:
//   pbkdf2-sha256$<iterations>$<salt, standard Base64>$<derived key, standard Base64>
// The iteration count travels with the value, so a later change of the default still verifies
// what earlier versions stored.
class PasswordHash
{
public:
    static constexpr int Iterations = 100000;
    static constexpr int SaltBytes = 16;
    static constexpr int KeyBytes = 32;

    // A fresh random salt every call, so equal texts never produce equal hashes.
    static QString hash(const QString &text);
    // True only when `stored` is a well-formed hash of `text`. Clear text and damaged hashes never
    // match. The comparison of the derived keys takes the same time wherever they differ.
    static bool verify(const QString &text, const QString &stored);
    // Whether `stored` carries the scheme tag; anything else was written in the clear.
    static bool isHashed(const QString &stored);

    // PBKDF2-HMAC-SHA-256 of raw bytes; raises std::runtime_error when the library refuses.
    static QByteArray derive(const QByteArray &secret, const QByteArray &salt, int iterations, int length);
};
