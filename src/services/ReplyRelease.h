#pragma once

#include <QNetworkReply>
#include <QPointer>

// Held for the life of one request: whichever way the request ends (done, failed, timed out, or its
// coroutine dropped with the page that asked), the reply stops calling back, stops transferring and
// goes back to its manager's event loop to be deleted.
struct ReplyRelease
{
    QPointer<QNetworkReply> reply;
    ~ReplyRelease()
    {
        if (reply) {
            reply->disconnect();
            if (reply->isRunning())
                reply->abort();
            reply->deleteLater();
        }
    }
};
