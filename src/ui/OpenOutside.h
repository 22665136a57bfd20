#pragma once

#include <QString>
#include <QUrl>

class QWidget;

// Opens an address or a file in another application and, when no application takes it, says so
// in a red snack bar in context's window instead of failing silently.
class OpenOutside
{
public:
    static bool url(QWidget *context, const QUrl &address);
    // A local file, handed to the desktop whether or not it exists (the desktop reports a missing one).
    static bool file(QWidget *context, const QString &path);

    static const QString NoAppForAddressMessage;
    static const QString NoAppForFileMessage;
};
