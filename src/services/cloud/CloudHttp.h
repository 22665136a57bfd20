#pragma once

#include <QByteArray>
#include <QNetworkRequest>
#include <QString>
#include <QUrl>
#include <chrono>
#include <qcoro/qcorotask.h>

class QIODevice;

// One request to the hosted backend over the app's network manager, with the key in the headers
// the service expects, a cap on the answer's size and a time limit. Failures (no client, network,
// time, a status outside 2xx, an oversized answer) are raised as CloudError naming `operation` and
// carrying the server's "message" when it sent one.
class CloudHttp
{
public:
    struct Answer
    {
        int status = 0;
        QByteArray body;
        QByteArray contentRange;
    };

    static constexpr std::chrono::milliseconds DefaultTimeout{30000};
    // A full row list of a large mirror fits; anything past this is refused while it arrives.
    static constexpr qint64 MaxAnswerBytes = 256LL * 1024 * 1024;

    // A request to `url` with "apikey" and "Authorization: Bearer"; raises when there is no client.
    static QNetworkRequest request(const QUrl &url);

    static QCoro::Task<Answer> send(QString operation, QByteArray verb, QNetworkRequest request,
                                    QByteArray body, std::chrono::milliseconds timeout = DefaultTimeout);
    // The body is read from `device` as it is sent; the caller keeps it open until this finishes.
    static QCoro::Task<Answer> sendDevice(QString operation, QByteArray verb, QNetworkRequest request,
                                          QIODevice *device, std::chrono::milliseconds timeout);
};
