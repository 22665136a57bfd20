/*
 * Opens a URL through the test handler when one is installed, otherwise through QDesktopServices.
 */
#include "platform/ExternalOpener.h"

#include <QDesktopServices>

namespace {
std::function<bool(const QUrl &)> g_handler;
}

bool ExternalOpener::openUrl(const QUrl &url)
{
    // An invalid URL is refused before either route, so a test handler never sees it.
    if (!url.isValid())
        return false;
    if (g_handler)
        return g_handler(url);
    return QDesktopServices::openUrl(url);
}

void ExternalOpener::setHandlerForTesting(std::function<bool(const QUrl &)> handler)
{
    g_handler = std::move(handler);
}
