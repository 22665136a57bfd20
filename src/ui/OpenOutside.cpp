/*
 * Opens an address or a local file through ExternalOpener. When that fails, it logs the attempt
 * and shows an error snack bar in context.
 */
#include "ui/OpenOutside.h"

#include "core/ConsoleLog.h"
#include "platform/ExternalOpener.h"
#include "ui/SnackBar.h"

const QString OpenOutside::NoAppForAddressMessage = QStringLiteral("이 주소를 열 수 있는 앱이 없습니다.");
const QString OpenOutside::NoAppForFileMessage = QStringLiteral("이 파일을 열 수 있는 앱이 없습니다.");

bool OpenOutside::url(QWidget *context, const QUrl &address)
{
    // Invalid or empty addresses never reach the opener and take the error path.
    if (address.isValid() && !address.isEmpty() && ExternalOpener::openUrl(address))
        return true;
    // User info is stripped before logging.
    ConsoleLog::debug(QStringLiteral("Could not open ") + address.toDisplayString(QUrl::RemoveUserInfo));
    SnackBar::show(context, NoAppForAddressMessage, SnackBar::Kind::Error);
    return false;
}

bool OpenOutside::file(QWidget *context, const QString &path)
{
    if (!path.isEmpty() && ExternalOpener::openUrl(QUrl::fromLocalFile(path)))
        return true;
    // The path itself is not logged.
    ConsoleLog::debug(QStringLiteral("Could not open a file"));
    SnackBar::show(context, NoAppForFileMessage, SnackBar::Kind::Error);
    return false;
}
