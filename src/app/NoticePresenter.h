#pragma once

class QWidget;

// Shows the app's desktop notices: as the system tray's message where a tray exists, else through
// the session's notification service (org.freedesktop.Notifications). Installed by the app root.
class NoticePresenter
{
public:
    static void install(QWidget *window);
};
