#pragma once

#include <functional>

// Haptic impulses. A desktop has no actuator, so these do nothing except tell an observer (tests
// record which impulses a user action produced).
class Haptics
{
public:
    enum class Impulse
    {
        Light,
        Medium,
        Heavy,
        Vibrate
    };

    static void lightImpact() { emitImpulse(Impulse::Light); }
    static void mediumImpact() { emitImpulse(Impulse::Medium); }
    static void heavyImpact() { emitImpulse(Impulse::Heavy); }
    // The "device vibrates" cue; the UI adds a visible shake and a beep of its own.
    static void vibrate() { emitImpulse(Impulse::Vibrate); }

    static void setObserver(std::function<void(Impulse)> observer);

private:
    static void emitImpulse(Impulse impulse);
};
