#pragma once

#include "platform/ShareSheet.h"
#include "ui/MirelDialog.h"

#include <QPointer>
#include <optional>
#include <qcoro/qcorotask.h>

// The desktop's share sheet. A text goes to the clipboard with a snack bar on the page; a file gets
// this dialog, which offers to save a copy elsewhere ("다른 이름으로 저장", a save-as dialog) or to
// copy its path (as text and as a file address, so a file manager can paste the file itself).
class ShareSheetDialog : public MirelDialog
{
    Q_OBJECT
public:
    // done() codes of the two offers; "닫기", Esc and the backdrop reject.
    enum Choice
    {
        SaveCopy = 2,
        CopyPath = 3
    };

    ShareSheetDialog(const ShareRequest &request, QWidget *page);
    const ShareRequest &request() const { return m_request; }

    // Makes this dialog the share sheet of the app (ShareSheet's presenter). Safe to call again.
    static void install();
    // Runs a whole share from a page: the dialog or the clipboard, then the chosen action and its
    // snack bar. Completes when the user is done.
    static QCoro::Task<> present(QPointer<QWidget> page, ShareRequest request);

    // The next save-as question answers this instead of opening a dialog: a path, or an empty text
    // for a cancelled dialog. Used once.
    static void setNextSavePathForTesting(std::optional<QString> path);

    // Snack bar texts.
    static QString textCopiedMessage();
    static QString pathCopiedMessage();
    static QString savedMessage();
    static QString saveFailedMessage();

private:
    static QCoro::Task<QString> askSavePath(QPointer<QWidget> page, QString suggested);
    static bool copyFile(const QString &from, const QString &to);

    ShareRequest m_request;
};
