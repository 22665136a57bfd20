#pragma once

#include <QString>
#include <functional>

class QWidget;

// What is handed to the share sheet: a file (with an accompanying text), or a plain text.
struct ShareRequest
{
    QString filePath;
    QString text;

    bool isFile() const { return !filePath.isEmpty(); }
    bool operator==(const ShareRequest &other) const = default;
};

// The share sheet of a phone, on a desktop. The widgets layer installs the desktop dialog as the
// presenter (save a copy of a file, copy a path or a text); without one, a share puts its text (or
// the file's path) on the clipboard. Tests put an observer in place of both, so nothing is shown.
class ShareSheet
{
public:
    using Presenter = std::function<void(QWidget *origin, const ShareRequest &request)>;

    // origin: the page the share starts from; the presenter shows its dialog and messages there.
    static void shareText(QWidget *origin, const QString &text);
    static void shareFile(QWidget *origin, const QString &filePath, const QString &text = {});
    static void share(QWidget *origin, const ShareRequest &request);

    static void setPresenter(Presenter presenter);
    static bool hasPresenter();
    static void setHandlerForTesting(std::function<void(ShareRequest)> handler);
};
