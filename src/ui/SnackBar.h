#pragma once

#include <QPointer>
#include <QWidget>
#include <functional>

class QGraphicsOpacityEffect;
class QLabel;
class QPushButton;
class QTimer;
class QVariantAnimation;

// A brief message floating at the bottom of the window: rounded, with margins, sliding and fading
// in, gone after its duration. It belongs to the window, not the page it was shown from, so going
// back from a page keeps it; the window shows one at a time and a new one replaces the one shown.
// It sits above every visible "floor" of its window (an input bar registered with keepAbove()),
// never over it. One without a time-out has a close control, and Esc dismisses it.
class SnackBar : public QWidget
{
    Q_OBJECT
public:
    enum class Kind
    {
        Normal,  // dark grey
        Success, // green
        Error    // red
    };

    static constexpr int DefaultDurationMs = 4000;
    static constexpr int Margin = 16;

    // Shows a snack bar in the window of context. durationMs <= 0 keeps the snack bar until it is
    // dismissed or replaced. The action, when given, runs on a tap of actionText and dismisses the
    // snack bar. A context that is a page not yet placed in a window gets its bar once it is placed
    // (nullptr is returned then).
    static SnackBar *show(QWidget *context, const QString &text, Kind kind = Kind::Normal,
                          int durationMs = DefaultDurationMs, const QString &actionText = {},
                          std::function<void()> action = {});
    using QWidget::show;
    // The snack bar the window of context shows, or nullptr.
    static SnackBar *current(QWidget *context);
    // Snack bars in floor's window stay above floor while it is visible (an input bar).
    static void keepAbove(QWidget *floor);
    // Esc: dismisses the snack bar of context's window that waits without a time-out. False when
    // there is none.
    static bool dismissWaiting(QWidget *context);

    QString text() const;
    Kind kind() const { return m_kind; }
    int durationMs() const { return m_durationMs; }
    QPushButton *actionButton() const { return m_actionButton; }
    // The close control of a snack bar without a time-out, else nullptr.
    QPushButton *closeButton() const { return m_closeButton; }
    // The colour of the bar for a kind.
    static QColor colorOf(Kind kind);

    // Fades out, then deletes itself.
    void dismiss();

Q_SIGNALS:
    // Once, when the snack bar starts to leave (timed out, dismissed, its action ran or replaced).
    void dismissed();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    SnackBar(QWidget *page, const QString &text, Kind kind, int durationMs, const QString &actionText,
             std::function<void()> action);

public:
    // Puts the bar at its place above the window's bottom edge and visible floors.
    void place();

private:
    void removeNow();
    void runAction();

    QPointer<QWidget> m_page;
    Kind m_kind;
    int m_durationMs;
    QLabel *m_label;
    QLabel *m_icon = nullptr;
    QPushButton *m_actionButton = nullptr;
    QPushButton *m_closeButton = nullptr;
    std::function<void()> m_action;
    QTimer *m_timer;
    QVariantAnimation *m_motion;
    QGraphicsOpacityEffect *m_opacity;
    qreal m_progress = 0.0;
    bool m_leaving = false;
};
