#include "ui/Navigator.h"

#include "ui/SnackBar.h"

#include <QAbstractButton>
#include <QKeyEvent>
#include <qcoro/qcorosignal.h>

namespace {
const char *const kBackProperty = "navigatorBack";
}

Navigator::Navigator(QWidget *parent) : QStackedWidget(parent)
{
    setObjectName(QStringLiteral("navigator"));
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
        w->deleteLater();
    }
    addWidget(page);
    setCurrentWidget(page);
}

QCoro::Task<QVariant> Navigator::push(QWidget *page)
{
    QPointer<Navigator> self(this);
    QWidget *const target = page;
    addWidget(page);
    setCurrentWidget(page);
    while (self) {
        const auto [popped, result] = co_await qCoro(this, &Navigator::pagePopped);
        if (popped == target)
            co_return result;
    }
    co_return QVariant();
}

bool Navigator::pop(const QVariant &result)
{
    if (!canPop())
        return false;
    QWidget *top = widget(count() - 1);
    removeWidget(top);
    setCurrentWidget(widget(count() - 1));
    Q_EMIT pagePopped(top, result);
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
