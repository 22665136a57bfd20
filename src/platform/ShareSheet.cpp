#include "platform/ShareSheet.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QUrl>

namespace {
ShareSheet::Presenter g_presenter;
std::function<void(ShareRequest)> g_testHandler;

// Without a dialog to offer choices, the clipboard is the one place a desktop can hand content on:
// a file goes there as its path and as a file address, so pasting into a file manager copies it.
void toClipboard(const ShareRequest &request)
{
    QClipboard *clipboard = QGuiApplication::clipboard();
    if (!clipboard)
        return;
    if (!request.isFile()) {
        clipboard->setText(request.text);
        return;
    }
    auto *mime = new QMimeData;
    mime->setText(request.filePath);
    mime->setUrls({QUrl::fromLocalFile(request.filePath)});
    clipboard->setMimeData(mime);
}
} // namespace

void ShareSheet::shareText(QWidget *origin, const QString &text)
{
    ShareRequest request;
    request.text = text;
    share(origin, request);
}

void ShareSheet::shareFile(QWidget *origin, const QString &filePath, const QString &text)
{
    ShareRequest request;
    request.filePath = filePath;
    request.text = text;
    share(origin, request);
}

void ShareSheet::share(QWidget *origin, const ShareRequest &request)
{
    if (g_testHandler) {
        g_testHandler(request);
        return;
    }
    if (g_presenter) {
        g_presenter(origin, request);
        return;
    }
    toClipboard(request);
}

void ShareSheet::setPresenter(Presenter presenter)
{
    g_presenter = std::move(presenter);
}

bool ShareSheet::hasPresenter()
{
    return bool(g_presenter);
}

void ShareSheet::setHandlerForTesting(std::function<void(ShareRequest)> handler)
{
    g_testHandler = std::move(handler);
}
