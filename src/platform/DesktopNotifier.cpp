/*
 * Keeps the presenter, the test observer and the foreground probe in function-local statics shared
 * by all callers. show() hands each notice first to the observer and then to the presenter,
 * skipping either one when it is unset.
 */
#include "platform/DesktopNotifier.h"

#include <QGuiApplication>

namespace {
DesktopNotifier::Presenter &presenter()
{
    static DesktopNotifier::Presenter value;
    return value;
}

std::function<void(const DesktopNotifier::Notice &)> &observer()
{
    static std::function<void(const DesktopNotifier::Notice &)> value;
    return value;
}

std::function<bool()> &foregroundProbe()
{
    static std::function<bool()> value;
    return value;
}
} // namespace

void DesktopNotifier::setPresenter(Presenter value)
{
    presenter() = std::move(value);
}

void DesktopNotifier::show(const Notice &notice)
{
    if (observer())
        observer()(notice);
    if (presenter())
        presenter()(notice);
}

bool DesktopNotifier::appIsInForeground()
{
    if (foregroundProbe())
        return foregroundProbe()();
    // Without a probe, the app counts as in the foreground only while Qt reports it active.
    return QGuiApplication::applicationState() == Qt::ApplicationActive;
}

void DesktopNotifier::setForegroundProbe(std::function<bool()> probe)
{
    foregroundProbe() = std::move(probe);
}

void DesktopNotifier::setObserver(std::function<void(const Notice &)> value)
{
    observer() = std::move(value);
}
