#pragma once

#include <QPointer>
#include <QWidget>

class QVariantAnimation;

// Wraps a page (or the whole app) and, while active, draws the travelling border light over it:
// one clockwise turn per cycle, repeating without a pause. Inactive, it is just the child and runs no
// animation at all.
//
// The drawing sits on an overlay widget above the child that lets every mouse event through. Each
// frame repaints only the parts of the edge band where the light was and where it is now, so the
// content under the rest of the window is not repainted.
class AnimatedMirelBorder : public QWidget
{
    Q_OBJECT
public:
    static constexpr int DefaultDurationMs = 7000;

    AnimatedMirelBorder(QWidget *child, bool isActive, bool isDark, int durationMs = DefaultDurationMs,
                        QWidget *parent = nullptr);

    QWidget *child() const { return m_child; }
    bool isActive() const { return m_active; }
    bool isDark() const { return m_dark; }
    int durationMs() const { return m_durationMs; }
    // Position of the light in the current cycle, 0..1.
    double progress() const { return m_progress; }
    // Whether the cycle's animation is running (only while active and shown).
    bool isAnimating() const;

    void setActive(bool active);
    void setDark(bool dark);

public Q_SLOTS:
    // Moves the light to a point of the cycle (screenshots, tests); a running cycle goes on from there.
    void setProgress(double progress);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void childEvent(QChildEvent *event) override;

private:
    void applyProgress(double progress);
    void updateAnimation();
    QRegion dirtyRegion(double from, double to) const;

    QPointer<QWidget> m_child;
    QWidget *m_overlay;
    QVariantAnimation *m_cycle;
    bool m_active;
    bool m_dark;
    int m_durationMs;
    double m_progress = 0.0;
    bool m_shown = false;
};
