#include "ui/Navigator.h"

#include "ui/SnackBar.h"

#include <QAbstractButton>
#include <QFuture>
#include <QKeyEvent>
#include <qcoro/qcorofuture.h>
#include <qcoro/qcorosignal.h>

namespace {
const char *const kBackProperty = "navigatorBack";
}

Navigator::Navigator(QWidget *parent) : QStackedWidget(parent)
{
    setObjectName(QStringLiteral("navigator"));
}

Navigator::~Navigator()
{
    // Pushers still waiting are not resumed: their coroutines may belong to objects that go with the
    // navigator. Their waits stay open for good (a finished or destroyed promise would resume them).
    const QList<QWidget *> pages = m_waiting.keys();
    for (QWidget *page : pages)
        abandon(page);
}

void Navigator::settle(QWidget *page, const QVariant &result)
{
    // Settled once: a popped page that is deleted later has nothing more to tell.
    disconnect(page, &QObject::destroyed, this, nullptr);
    const std::shared_ptr<QPromise<QVariant>> promise = m_waiting.take(page);
    if (!promise)
        return;
    promise->addResult(result);
    promise->finish();
}

void Navigator::abandon(QWidget *page)
{
    static auto *const abandoned = new QList<std::shared_ptr<QPromise<QVariant>>>;
    disconnect(page, &QObject::destroyed, this, nullptr);
    if (const std::shared_ptr<QPromise<QVariant>> promise = m_waiting.take(page))
        abandoned->append(promise);
}

Navigator *Navigator::of(QWidget *widget)
{
    for (QWidget *w = widget; w; w = w->parentWidget()) {
        if (auto *navigator = qobject_cast<Navigator *>(w))
            return navigator;
    }
    return nullptr;
}

void Navigator::setHome(QWidget *page)
{
    while (count() > 0) {
        QWidget *w = widget(0);
        removeWidget(w);
        abandon(w);
        w->deleteLater();
    }
    addWidget(page);
    setCurrentWidget(page);
}

QCoro::Task<QVariant> Navigator::push(QWidget *page)
{
    auto promise = std::make_shared<QPromise<QVariant>>();
    promise->start();
    QFuture<QVariant> popped = promise->future();
    m_waiting.insert(page, promise);
    // A page deleted without a pop leaves its pusher waiting, as a navigator that goes does; its
    // address may come back with a new page, which must not find this wait.
    connect(page, &QObject::destroyed, this, [this, page]() { abandon(page); });
    addWidget(page);
    setCurrentWidget(page);
    const QVariant result = co_await popped;
    co_return result;
}

bool Navigator::pop(const QVariant &result)
{
    if (!canPop())
        return false;
    QWidget *top = widget(count() - 1);
    removeWidget(top);
    setCurrentWidget(widget(count() - 1));
    Q_EMIT pagePopped(top, result);
    settle(top, result);
    top->deleteLater();
    return true;
}

void Navigator::markBackButton(QWidget *button)
{
    if (button)
        button->setProperty(kBackProperty, true);
}

bool Navigator::handleEscape()
{
    if (SnackBar::dismissWaiting(this))
        return true;
    QWidget *page = currentPage();
    if (!page || !canPop())
        return false;
    const QList<QAbstractButton *> buttons = page->findChildren<QAbstractButton *>();
    for (QAbstractButton *button : buttons) {
        if (button->property(kBackProperty).toBool() && button->isVisible() && button->isEnabled()) {
            button->click();
            return true;
        }
    }
    return pop();
}

void Navigator::keyPressEvent(QKeyEvent *event)
{
    if (event->matches(QKeySequence::Cancel) && handleEscape()) {
        event->accept();
        return;
    }
    QStackedWidget::keyPressEvent(event);
}
