#pragma once

#include <QString>
#include <QUrl>
#include <stdexcept>

class SupabaseInitError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// The client of the hosted backend, made once at start-up from the project address and the
// publishable key (settings of the build). Without a client the cloud mirror stays off.
// The key is kept for request headers only; it is never logged or shown.
class SupabaseClient
{
public:
    // Validates both settings; raises SupabaseInitError with a readable reason (never the key).
    static void initialize(const QString &projectUrl, const QString &key);
    static SupabaseClient *instance();

    // The project address as it may be written to the console: without user name, password, query
    // or fragment, where keys end up when an address is pasted whole.
    static QString addressForLog(const QString &address);
    static void resetForTesting();

    QUrl projectUrl() const { return m_url; }
    QUrl restUrl(const QString &table) const;
    QUrl storageUrl(const QString &path) const;
    QUrl realtimeUrl() const;
    QString apiKey() const { return m_key; }

private:
    SupabaseClient(QUrl url, QString key) : m_url(std::move(url)), m_key(std::move(key)) {}
    QUrl join(const QString &path) const;

    QUrl m_url;
    QString m_key;
};
