/*
 * Forwards each impulse to the observer if one is set; with none, the impulse is simply dropped.
 */
#include "platform/Haptics.h"

namespace {
std::function<void(Haptics::Impulse)> g_observer;
}

void Haptics::setObserver(std::function<void(Impulse)> observer)
{
    g_observer = std::move(observer);
}

void Haptics::emitImpulse(Impulse impulse)
{
    if (g_observer)
        g_observer(impulse);
}
