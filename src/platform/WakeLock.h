#pragma once

// Keeps the screen on. One switch shared by everything that asks for it (the bridge while it runs,
// the pairing screen while it is shown): whoever switches it last wins. On this desktop build the
// screen saver is inhibited through the session's org.freedesktop.ScreenSaver interface where a
// session bus offers it; elsewhere the switch only records its state.
class WakeLock
{
public:
    static void enable();
    static void disable();
    static void setEnabled(bool on);
    static bool isEnabled();
};
