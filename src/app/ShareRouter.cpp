/*
 * Connects sharing to the app root found through MirelMemoApp::current(). SharingService gets
 * openSelection() as its navigator, and a second process's activation and share signals go to
 * bringToFront() and handleShare(). openSelection() pushes the chooser and raises the window; it
 * returns false while there is no root or navigator.
 */
#include "app/ShareRouter.h"

#include "app/MirelMemoApp.h"
#include "platform/SingleInstance.h"
#include "screens/ShareSelectionScreen.h"
#include "services/SharingService.h"
#include "ui/Navigator.h"

#include <QObject>

void ShareRouter::installNavigator()
{
    SharingService::instance().setNavigator(&ShareRouter::openSelection);
}

void ShareRouter::connectInstance(SingleInstance *instance)
{
    QObject::connect(instance, &SingleInstance::activationRequested, instance, &ShareRouter::bringToFront);
    QObject::connect(instance, &SingleInstance::shareReceived, instance,
                     [](const QString &text) { SharingService::instance().handleShare({text}); });
}

void ShareRouter::bringToFront()
{
    MirelMemoApp *app = MirelMemoApp::current();
    if (!app)
        return;
    // Only the minimised bit is cleared, so a maximised window stays maximised.
    app->setWindowState((app->windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
    app->show();
    app->raise();
    app->activateWindow();
}

bool ShareRouter::openSelection(const QString &text)
{
    MirelMemoApp *app = MirelMemoApp::current();
    if (!app || !app->navigator())
        return false;
    app->navigator()->push(new ShareSelectionScreen(text, app->roomProvider()));
    bringToFront();
    return true;
}
