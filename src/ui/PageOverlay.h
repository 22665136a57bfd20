#pragma once

#include <QPointer>
#include <QWidget>

class QVariantAnimation;
class QVBoxLayout;

// What the bottom sheet and the side drawer share: a layer over the whole page that dims it in step
// with a slide (progress 0, out of sight, to 1, fully in), follows the page's size, holds one content
// widget in its panel, and is dismissed by a click that starts and ends on the backdrop or by Esc.
// Subclasses place the panel for a progress and say what dismissing and settling mean.
class PageOverlay : public QWidget
{
    Q_OBJECT
public:
    static constexpr int AnimationMs = 250;

    QWidget *content() const { return m_content; }
    QWidget *panel() const { return m_panel; }
    qreal progress() const { return m_progress; }

protected:
    // panel: the subclass's panel widget (a child of this overlay); its layout holds the content.
    PageOverlay(QWidget *page, QWidget *panel);

    // The content (ownership taken; a previous content is deleted later).
    void setOverlayContent(QWidget *content);
    QVBoxLayout *panelLayout() const { return m_panelLayout; }
    QWidget *page() const { return m_page; }
    // Slides to target (0..1): animated while shown, at once otherwise; settled(target) follows.
    void slideTo(qreal target);
    // Moves the slide without animation (a drag).
    void setProgress(qreal progress);
    void stopSliding();
    // Paints the dimmed backdrop for the current progress.
    void paintScrim(QPainter &p);

    virtual void place() = 0;
    // A backdrop click or Esc.
    virtual void dismiss() = 0;
    // The slide reached its target.
    virtual void settled(qreal target) = 0;
    // Whether a page resize moves the overlay now.
    virtual bool followsPage() const { return true; }

    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    QPointer<QWidget> m_page;
    QWidget *m_panel;
    QVBoxLayout *m_panelLayout;
    QWidget *m_content = nullptr;
    QVariantAnimation *m_motion;
    qreal m_progress = 0.0;
    qreal m_target = 0.0;
    bool m_pressOnBackdrop = false;
};
