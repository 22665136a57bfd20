#pragma once

#include <QHash>
#include <QPointer>
#include <QPromise>
#include <QStackedWidget>
#include <QVariant>
#include <memory>
#include <qcoro/qcorotask.h>

// The app's page stack. push() shows a page and completes with the result it is popped with
// (room pickers, dialogs); the navigator owns its pages and deletes them when they are popped.
class Navigator : public QStackedWidget
{
    Q_OBJECT
public:
    explicit Navigator(QWidget *parent = nullptr);
    ~Navigator() override;
    // The navigator `widget` sits in (the nearest one up its parent chain), or nullptr.
    static Navigator *of(QWidget *widget);

    void setHome(QWidget *page);
    QCoro::Task<QVariant> push(QWidget *page);
    // Pops the top page (never the home page) with a result for its pusher.
    bool pop(const QVariant &result = {});
    bool canPop() const { return count() > 1; }
    QWidget *currentPage() const { return currentWidget(); }

    // Marks a page's back button: Esc presses it, so the page leaves the way it does on a click.
    static void markBackButton(QWidget *button);
    // Esc with nothing above the page: dismisses a snack bar that waits for the user, else goes
    // back from the top page (through its back button when it has one). False when nothing happened.
    bool handleEscape();

protected:
    void keyPressEvent(QKeyEvent *event) override;

Q_SIGNALS:
    void pagePopped(QWidget *page, const QVariant &result);

private:
    void settle(QWidget *page, const QVariant &result);
    void abandon(QWidget *page);

    // What each pushed page's push() waits for. A promise per page, not a wait on pagePopped: two
    // pops in a row must reach two different waiters, each exactly once.
    QHash<QWidget *, std::shared_ptr<QPromise<QVariant>>> m_waiting;
};
