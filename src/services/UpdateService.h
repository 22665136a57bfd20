#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <chrono>
#include <functional>
#include <optional>
#include <qcoro/qcorotask.h>

class QNetworkAccessManager;

// What the update dialog shows when a newer release exists.
struct UpdateOffer
{
    QString version;
    QString notes;
    QString downloadUrl;
};

// Asks the version manifest on the maker's web server (a setting of the build) whether a newer
// release exists. The check is silent: a server that answers with anything but 200 is ignored, and
// every other failure leaves one debug line "Update check failed: <reason>" and nothing else.
class UpdateService : public QObject
{
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds DefaultTimeout{5000};

    static UpdateService &instance();
    explicit UpdateService(QObject *parent = nullptr);

    // The manager to send the request through; by default the service makes one for its own life.
    // A manager given here is not owned.
    void setNetworkAccessManager(QNetworkAccessManager *manager);
    // How long to wait for the whole answer before giving up.
    void setTimeout(std::chrono::milliseconds timeout);
    std::chrono::milliseconds timeout() const { return m_timeout; }

    // The offer, or nothing when the app is current or the check failed.
    QCoro::Task<std::optional<UpdateOffer>> checkUpdate();
    // For a screen: calls `present` with the offer only when there is one and `context` (the
    // screen) still exists once the answer is in.
    QCoro::Task<> checkUpdate(QPointer<QObject> context, std::function<void(UpdateOffer)> present);

    // Whether `latest` is a higher dotted version than `current`. Pieces are compared as decimal
    // numbers (a piece that is not one counts as 0) up to the length of `latest`; whatever `current`
    // has beyond that is not looked at.
    static bool _isVersionNewer(const QString &current, const QString &latest);
    static bool isVersionNewer(const QString &current, const QString &latest)
    {
        return _isVersionNewer(current, latest);
    }

private:
    QNetworkAccessManager *network();

    QPointer<QNetworkAccessManager> m_network;
    std::chrono::milliseconds m_timeout = DefaultTimeout;
};
