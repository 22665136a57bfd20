#pragma once

#include <QString>
#include <functional>

// Notices shown by the desktop outside the app's window (the phone's "local notification"). The
// window installs a presenter (the system tray's message, or the session's notification service);
// without one, show() does nothing. Whether the app is in the foreground is asked here too, so a
// notice is raised only when the user would not see the window.
class DesktopNotifier
{
public:
    struct Notice
    {
        int id = 0;
        QString title;
        QString body;
    };
    using Presenter = std::function<void(const Notice &)>;

    static void setPresenter(Presenter presenter);
    static void show(const Notice &notice);

    // True while one of the app's windows is the active window. Tests replace the probe.
    static bool appIsInForeground();
    static void setForegroundProbe(std::function<bool()> probe);

    // Tests: every notice shown is also handed to this observer (empty: none).
    static void setObserver(std::function<void(const Notice &)> observer);
};
