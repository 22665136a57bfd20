#pragma once

#include <QPointer>
#include <QWidget>
#include <functional>

class QGraphicsOpacityEffect;
class QLabel;
class QPushButton;
class QTimer;
class QVariantAnimation;

// A brief message floating at the bottom of a page: rounded, with margins, sliding and fading in,
// gone after its duration. A page shows one at a time; a new one replaces the one shown.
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

    // durationMs <= 0 keeps the snack bar until it is dismissed or replaced. The action, when given,
    // runs on a tap of actionText and dismisses the snack bar.
    static SnackBar *show(QWidget *page, const QString &text, Kind kind = Kind::Normal,
                          int durationMs = DefaultDurationMs, const QString &actionText = {},
                          std::function<void()> action = {});
    using QWidget::show;
    // The snack bar a page shows, or nullptr.
    static SnackBar *current(QWidget *page);

    QString text() const;
    Kind kind() const { return m_kind; }
    int durationMs() const { return m_durationMs; }
    QPushButton *actionButton() const { return m_actionButton; }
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
    void place();
    void removeNow();
    void runAction();

    QPointer<QWidget> m_page;
    Kind m_kind;
    int m_durationMs;
    QLabel *m_label;
    QLabel *m_icon = nullptr;
    QPushButton *m_actionButton = nullptr;
    std::function<void()> m_action;
    QTimer *m_timer;
    QVariantAnimation *m_motion;
    QGraphicsOpacityEffect *m_opacity;
    qreal m_progress = 0.0;
    bool m_leaving = false;
};
