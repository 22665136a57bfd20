#pragma once

#include <QColor>
#include <QPointer>
#include <QWidget>

class QVariantAnimation;
class QVBoxLayout;

// A panel that slides in from the right edge of a page over a dimmed backdrop; a click on the
// backdrop or Esc closes it. The page keeps one drawer and opens and closes it as often as it likes.
class EndDrawer : public QWidget
{
    Q_OBJECT
public:
    static constexpr int MaxWidth = 320;
    static constexpr qreal WidthShare = 0.85;
    static constexpr int AnimationMs = 250;
    static constexpr int Radius = 20;

    explicit EndDrawer(QWidget *page);

    // The panel's content (ownership taken; a previous content is deleted).
    void setContent(QWidget *content);
    QWidget *content() const { return m_content; }
    QWidget *panel() const { return m_panel; }
    // Replaces the panel colour of the theme.
    void setPanelColor(const QColor &color);

    void open();
    void close();
    // True from open() until close(), also while sliding.
    bool isOpen() const { return m_open; }
    // 85 % of the page width, at most MaxWidth.
    int panelWidth() const;

    // The drawer holding a widget, or nullptr.
    static EndDrawer *of(QWidget *inside);

Q_SIGNALS:
    void opened();
    void closed();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void place();
    void animateTo(qreal target);

    QPointer<QWidget> m_page;
    QWidget *m_panel;
    QVBoxLayout *m_panelLayout;
    QWidget *m_content = nullptr;
    QVariantAnimation *m_motion;
    QPointer<QWidget> m_focusBefore;
    qreal m_progress = 0.0;
    bool m_open = false;
    bool m_pressOnBackdrop = false;
};
