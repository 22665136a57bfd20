#pragma once

#include "models/GalaxyNode.h"
#include "models/GalaxyNodeBuilder.h"

#include <QList>
#include <QPointF>
#include <QPointer>
#include <QWidget>
#include <qcoro/qcorotask.h>

class QLabel;
class QToolButton;
class QTouchEvent;
class QVariantAnimation;
class RoomProvider;

// The knowledge galaxy: every room as an amber star with up to ten points of its oldest items,
// before 150 background stars, all slowly turning. Drag pans, the wheel and pinches zoom around the
// pointer, and touching a room's star opens that room (a locked one after the passcode prompt).
// The nodes are placed once, after the first frame; the screen writes nothing.
class GalaxyViewScreen : public QWidget
{
    Q_OBJECT
public:
    static constexpr double MinZoom = 200;
    static constexpr double MaxZoom = 5000;
    static constexpr double TapRadius = 30;
    static constexpr double PinchDamping = 0.7;
    static constexpr int AmbientMs = 20000;
    static constexpr int MaxItemsPerRoom = GalaxyNodeBuilder::MaxMemos;
    // One notch of a mouse wheel counts as a pinch by this factor.
    static constexpr double WheelStep = 1.2;

    explicit GalaxyViewScreen(RoomProvider *rooms, QWidget *parent = nullptr,
                              GalaxyNodeBuilder::Random random = {});
    ~GalaxyViewScreen() override;

    const QList<GalaxyNodePtr> &nodes() const { return _nodes; }
    bool isLoaded() const { return m_loaded; }
    double zoom() const { return _zoom; }
    QPointF offset() const { return _offset; }
    // The turn of the moment: animation value × 2π × 0.05.
    double rotation() const;
    QVariantAnimation *ambientController() const { return _ambientController; }

    // The read-out number: (1 − (zoom − 200) ÷ 4800) × 100, cut towards zero.
    QString _calculateZoomPercent() const;
    QString readOutText() const;

    // The pan-and-pinch recogniser's steps (mouse, wheel, touch and trackpad all end up here).
    void gestureStart(QPointF focalPoint);
    void gestureUpdate(QPointF focalPoint, double scale);
    // The tap-down test; true when it hit a room.
    bool _handleTap(QPointF position);
    QCoro::Task<> _onRoomTap(qint64 roomId);

Q_SIGNALS:
    void nodesLoaded();
    // A room's timeline was pushed above the galaxy.
    void roomOpened(qint64 roomId);

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    bool event(QEvent *event) override;

private:
    QCoro::Task<> _initNodes();
    bool handleTouch(QTouchEvent *event);
    void updateReadOut();
    void placeOverlay();
    void close();

    QPointer<RoomProvider> m_rooms;
    GalaxyNodeBuilder::Random _random;
    QList<GalaxyNodePtr> _nodes;
    double _zoom = MinZoom;
    double _baseZoom = MinZoom;
    QPointF _offset;
    QPointF _baseOffset;
    QPointF _startFocalPoint;
    QVariantAnimation *_ambientController;
    bool m_loaded = false;
    bool m_loadScheduled = false;
    bool m_dragging = false;
    int m_touchPoints = 0;
    double m_touchStartDistance = 0;
    double m_nativeScale = 1.0;

    QWidget *m_topRow;
    QToolButton *m_back;
    QLabel *m_title;
    QWidget *m_readOut;
    QLabel *m_zoomText;
};
