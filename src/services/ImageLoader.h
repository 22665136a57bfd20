#pragma once

#include <QImage>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>
#include <functional>

class QNetworkReply;

// Loads one picture at a time, from a network address or a local file, without blocking the UI:
// bytes arrive through the app's network manager (with its disk cache) or are read on a worker,
// and are decoded on a worker. Decoded pictures are kept in a memory cache shared by all loaders,
// so a card that scrolls back into view has its picture at once. Destroying the loader, or starting
// another load, drops whatever was under way; its result is never delivered.
class ImageLoader : public QObject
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

    static constexpr int MemoryCacheKilobytes = 96 * 1024;
    // Hang up after this long without a byte arriving...
    static constexpr int TransferTimeoutMs = 30000;
    // ...and after this long in all, however slowly bytes keep coming.
    static constexpr int DefaultDeadlineMs = 60000;
    // A picture body larger than this is refused while it arrives (an endless answer must not fill
    // the memory).
    static constexpr qint64 MaxPictureBytes = 20LL * 1024 * 1024;

    explicit ImageLoader(QObject *parent = nullptr);
    ~ImageLoader() override;

    // maxSide > 0 decodes a picture larger than that down to it (proportions kept), which is what a card
    // needs; 0 keeps the full size (the viewer). A picture in the memory cache, and a file that is
    // not there, are answered before these return. Only http and https addresses are fetched; any
    // other scheme fails at once.
    void loadUrl(const QUrl &url, int maxSide = 0);
    void loadFile(const QString &path, int maxSide = 0);
    void cancel();

    State state() const { return m_state; }
    QImage image() const { return m_image; }
    QString error() const { return m_error; }
    // The address or file path of the current (or last) load.
    QString source() const { return m_source; }

    // Decodes with EXIF orientation applied, scaled down to maxSide when larger; null on failure.
    static QImage decode(const QByteArray &bytes, int maxSide);
    static QImage decodeFile(const QString &path, int maxSide);
    static void clearMemoryCache();
    // Tests send requests for outside hosts (the video site's stills) to a local stand-in instead.
    static void setAddressMapForTesting(std::function<QUrl(const QUrl &)> map);
    // The overall deadline of one network load (tests shorten it).
    static void setDeadlineForTesting(int milliseconds);

Q_SIGNALS:
    void loaded(const QImage &image);
    void failed(const QString &reason);

private:
    void begin(const QString &source);
    bool takeFromMemory(const QString &key);
    void decodeInBackground(quint64 generation, const QString &key, const QByteArray &bytes,
                            const QString &path, int maxSide);
    void deliver(quint64 generation, const QString &key, const QImage &image, const QString &error);
    void fail(const QString &reason);

    quint64 m_generation = 0;
    QPointer<QNetworkReply> m_reply;
    State m_state = State::Idle;
    QImage m_image;
    QString m_error;
    QString m_source;
};
