#pragma once

#include "database/MemoRoom.h"

#include <QEasingCurve>
#include <QGlyphRun>
#include <QHash>
#include <QImage>
#include <QStringList>
#include <QTimer>
#include <QWidget>
#include <optional>

class QVariantAnimation;

// The 58-pixel strip at the top of the room list, the calendar and each room: a room's notice when
// it has one, otherwise a tip that slides on to the next one every minute. A tap belongs to the
// room (its notice screen); without a room the strip only shows tips.
class AnnouncementBanner : public QWidget
{
    Q_OBJECT
public:
    static constexpr int BannerHeight = 58;
    static constexpr int DefaultTipIntervalMs = 60 * 1000;
    static constexpr int DefaultSlideDurationMs = 1000;

    explicit AnnouncementBanner(std::optional<MemoRoom> room = std::nullopt, QWidget *parent = nullptr);

    static const QStringList &tips();
    // Ease-in-out-back: dips slightly before the start and overshoots slightly past the end.
    static QEasingCurve slideCurve();

    // A new room keeps the tip that is showing.
    void setRoom(std::optional<MemoRoom> room);
    const std::optional<MemoRoom> &room() const { return m_room; }

    bool showsNotice() const;
    int tipIndex() const { return m_tipIndex; }
    // The notice when one is shown, otherwise the current tip.
    QString currentText() const;
    // Scroll position of the tip pages, in pages; fractional while a slide runs.
    double pagePosition() const { return m_pagePosition; }

    int tipIntervalMs() const { return m_tipTimer.interval(); }
    void setTipIntervalMs(int ms);
    int slideDurationMs() const { return m_slideDurationMs; }
    void setSlideDurationMs(int ms);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

public Q_SLOTS:
    // What the tip timer does: with the tips on screen, slide to the next one (after the last,
    // back to the first); with a notice on screen, nothing.
    void advanceTip();

Q_SIGNALS:
    // The strip was tapped while it belongs to a room (with or without a notice).
    void noticeTapped(qint64 roomId);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void changeEvent(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    // One shown line, shaped once: repaints (every frame of a slide, or of the border light passing
    // over the strip) only place the glyphs.
    struct ShapedLine
    {
        QList<QGlyphRun> runs;
        double ascent = 0;
    };
    struct Lines
    {
        QList<ShapedLine> shaped;
    };

    void _startTimer();
    void readTheme();
    QRectF contentRect() const;
    const Lines &linesFor(const QString &text, int pixelSize) const;
    void paintText(QPainter &painter, const QRectF &box, const QString &text, int pixelSize) const;

    std::optional<MemoRoom> m_room;
    int m_tipIndex = 0;
    QTimer m_tipTimer;
    QVariantAnimation *m_tipSlide;
    double m_pagePosition = 0.0;
    int m_slideDurationMs = DefaultSlideDurationMs;

    bool m_dark = false;
    QImage m_icon;
    QVariantAnimation *m_ripple;
    QPointF m_rippleCentre;
    bool m_pressed = false;
    // Broken lines per text, valid for the current width and typeface.
    mutable QHash<QString, Lines> m_lineCache;
};
