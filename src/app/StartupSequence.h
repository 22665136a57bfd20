#pragma once

#include <qcoro/qcorotask.h>

class MirelMemoApp;

// Brings the app up in its fixed order. initServices() runs everything before the first screen
// (version information, cloud client, store, intelligence); showApp() builds the app root.
// Unguarded steps raise, which ends start-up.
class StartupSequence
{
public:
    static QCoro::Task<> initServices();
    static MirelMemoApp *showApp();
    // Korean standard dialogs: the default locale and Qt's own translations.
    static void installLocale();
};
