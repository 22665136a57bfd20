#pragma once

#include <QString>

class SingleInstance;

// Joins the incoming shares to the window: the chooser opens on the app root's navigator, and a
// second process's wish (a share, or just "come to the front") reaches this one through the
// single-instance socket.
class ShareRouter
{
public:
    // Lets SharingService open ShareSelectionScreen on the current app root.
    static void installNavigator();
    // Forwards what a second process hands over to SharingService and the window.
    static void connectInstance(SingleInstance *instance);
    // Shows the app root's window in front of the others, un-minimised.
    static void bringToFront();
    // Opens the chooser for a text on the current app root; false without one.
    static bool openSelection(const QString &text);
};
