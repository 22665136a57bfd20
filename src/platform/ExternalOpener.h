#pragma once

#include <QUrl>
#include <functional>

// Opens an address or a file in another application (the browser, the file's viewer).
// Tests put an observer in place of the desktop so nothing is launched.
class ExternalOpener
{
public:
    // Returns whether the platform could open it.
    static bool openUrl(const QUrl &url);
    static void setHandlerForTesting(std::function<bool(const QUrl &)> handler);
};
