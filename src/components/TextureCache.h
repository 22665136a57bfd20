#pragma once

#include <QImage>
#include <QObject>
#include <QPointer>

class QNetworkAccessManager;
class QNetworkReply;

// The grain image that the "dots" room picture lays over its colour. It is fetched at most once per
// process from the texture address (a setting of the build) and kept in memory; pictures draw their
// plain colour until it has arrived, and for the rest of the run when the fetch fails (offline, bad
// answer): nothing retries it on a timer.
class TextureCache : public QObject
{
    Q_OBJECT
public:
    enum class State
    {
        Idle,
        Loading,
        Loaded,
        Failed
    };

    static TextureCache &instance();

    // The grain image, or a null image while it is not (yet) available. The first call starts the
    // fetch; listen to grainLoaded() to repaint once it lands.
    QImage grain();
    State state() const { return m_state; }

    // The manager to fetch through (the app's one manager); not owned. Without one the cache makes
    // its own on first use and keeps it for the life of the process.
    void setNetworkAccessManager(QNetworkAccessManager *manager);

    // Forgets the image and the attempt, so a test can fetch again from another address.
    static void resetForTesting();

    // Longest wait for the whole image before the attempt counts as failed.
    static constexpr int TransferTimeoutMs = 15000;

Q_SIGNALS:
    void grainLoaded();

private:
    explicit TextureCache(QObject *parent = nullptr);
    void startFetch();
    void onFinished(QNetworkReply *reply);
    QNetworkAccessManager *network();

    QPointer<QNetworkAccessManager> m_network;
    QPointer<QNetworkReply> m_reply;
    QImage m_grain;
    State m_state = State::Idle;
};
