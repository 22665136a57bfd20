#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>

class RoomProvider;

// The strip under the banner of the room list that turns the user's knowledge points into a level
// badge and a progress bar towards the next level. Follows the room state's points; a tap announces
// tapped() (the knowledge calendar opens from there).
class KnowledgeStatsBrick : public QWidget
{
    Q_OBJECT
public:
    static constexpr int PointsPerLevel = 100;
    static constexpr int SideMargin = 16;
    static constexpr int VerticalMargin = 4;
    static constexpr int CardHeight = 62;
    static constexpr int CardRadius = 24;
    static constexpr int PressRadius = 20;
    static constexpr int IconCircle = 36;
    static constexpr int BarHeight = 4;
    static constexpr QRgb BarFill = 0xFFFFC107;

    explicit KnowledgeStatsBrick(RoomProvider *rooms, QWidget *parent = nullptr);

    // The points last read from the room state, and what they give.
    int xp() const { return m_xp; }
    int level() const { return levelFor(m_xp); }
    double progress() const { return progressFor(m_xp); }
    QString levelText() const { return levelTextFor(m_xp); }

    // ⌊xp ÷ 100⌋ + 1, rounding towards negative infinity.
    static int levelFor(int xp);
    // The way from this level to the next, 0.00 to 0.99 (the remainder is never negative).
    static double progressFor(int xp);
    static QString levelTextFor(int xp);
    static QString caption();
    // A fixed label of the card; it does not follow the app's real version.
    static QString versionLabel();

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

Q_SIGNALS:
    void tapped();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void refresh();
    QRectF cardRect() const;

    QPointer<RoomProvider> m_rooms;
    int m_xp = 0;
    bool m_pressed = false;
};
