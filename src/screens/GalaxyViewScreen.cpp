/*
 * Draws the rooms of a RoomProvider as a slowly turning star field and lets mouse, wheel, touch
 * and trackpad input pan, zoom and open rooms. After the first show, a coroutine reads each room's
 * oldest items from the message store and builds the nodes once. paintEvent hands the nodes, zoom,
 * offset and the looping animation's rotation to GalaxyPainter. Every input path is reduced to
 * gestureStart, which freezes the base zoom, offset and focal point, followed by gestureUpdate
 * calls measured against that base. A press or touch-down projects the room nodes; one within
 * TapRadius is opened through the Navigator, after a passcode prompt when the room is locked.
 */
#include "screens/GalaxyViewScreen.h"

#include "models/GalaxyPainter.h"
#include "models/GalaxySpriteCache.h"
#include "platform/Haptics.h"
#include "screens/ChatListScreen.h"
#include "screens/ChatRoomScreen.h"
#include "services/RoomProvider.h"
#include "services/db/DatabaseService.h"
#include "services/db/MessageDbService.h"
#include "ui/Fonts.h"
#include "ui/Icons.h"
#include "ui/Navigator.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QNativeGestureEvent>
#include <QPainter>
#include <QTimer>
#include <QToolButton>
#include <QTouchEvent>
#include <QVBoxLayout>
#include <QVariantAnimation>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>
#include <qcoro/qcorofuture.h>

namespace {
const QColor kAmber(0xFF, 0xC1, 0x07);
constexpr int kBackSize = 40;

// Text labels ignore the mouse, so presses pass to the widget beneath them.
QLabel *makeLabel(const QString &text, const QFont &font, const QString &color, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setFont(font);
    label->setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(color));
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    return label;
}
} // namespace

GalaxyViewScreen::GalaxyViewScreen(RoomProvider *rooms, QWidget *parent, GalaxyNodeBuilder::Random random)
    : QWidget(parent), m_rooms(rooms),
      _random(random ? std::move(random) : GalaxyNodeBuilder::defaultRandom()),
      _ambientController(new QVariantAnimation(this))
{
    setObjectName(QStringLiteral("galaxyViewScreen"));
    // The paint event fills the whole widget black, so Qt need not clear it first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAttribute(Qt::WA_AcceptTouchEvents);
    setFocusPolicy(Qt::StrongFocus);
    // The function-local static runs its lambda once per process, so the shared sprite cache gets
    // its font factory when the first galaxy is built and later screens skip this step.
    static const bool fontsSet = []() {
        GalaxySpriteCache::shared().setFontFactory(&Fonts::outfit);
        return true;
    }();
    Q_UNUSED(fontsSet);

    // Top row: the round back button, the title centred, and a 40-pixel space balancing the button.
    m_topRow = new QWidget(this);
    m_topRow->setObjectName(QStringLiteral("galaxyTopRow"));
    auto *row = new QHBoxLayout(m_topRow);
    row->setContentsMargins(0, 0, 0, 0);
    m_back = new QToolButton(m_topRow);
    m_back->setObjectName(QStringLiteral("galaxyBackButton"));
    m_back->setToolTip(QStringLiteral("뒤로"));
    m_back->setCursor(Qt::PointingHandCursor);
    m_back->setFixedSize(kBackSize, kBackSize);
    m_back->setIcon(Icons::icon(QStringLiteral("arrow_back"), Qt::white, 20));
    m_back->setIconSize(QSize(20, 20));
    m_back->setStyleSheet(QStringLiteral("QToolButton { background: rgba(255,255,255,26); border: none; "
                                         "border-radius: 20px; }"
                                         "QToolButton:hover { background: rgba(255,255,255,46); }"));
    connect(m_back, &QToolButton::clicked, this, &GalaxyViewScreen::close);
    m_title = makeLabel(QStringLiteral("KNOWLEDGE GALAXY"), Fonts::outfit(18, 900), QStringLiteral("#FFFFFF"),
                        m_topRow);
    m_title->setObjectName(QStringLiteral("galaxyTitle"));
    QFont titleFont = m_title->font();
    titleFont.setLetterSpacing(QFont::AbsoluteSpacing, 2);
    m_title->setFont(titleFont);
    m_title->setAlignment(Qt::AlignCenter);
    row->addWidget(m_back);
    row->addWidget(m_title, 1);
    // The trailing space equals the button width, so the stretched title is centred on the row.
    row->addSpacing(kBackSize);

    // Read-out at the bottom right.
    m_readOut = new QWidget(this);
    m_readOut->setObjectName(QStringLiteral("galaxyReadOut"));
    m_readOut->setAttribute(Qt::WA_TransparentForMouseEvents);
    auto *readOut = new QVBoxLayout(m_readOut);
    readOut->setContentsMargins(0, 0, 0, 0);
    readOut->setSpacing(2);
    QLabel *caption = makeLabel(QStringLiteral("EXPLORATION DEPTH"), Fonts::outfit(10, 700),
                                QStringLiteral("rgba(255,255,255,140)"), m_readOut);
    caption->setObjectName(QStringLiteral("galaxyReadOutCaption"));
    QFont captionFont = caption->font();
    captionFont.setLetterSpacing(QFont::AbsoluteSpacing, 2);
    caption->setFont(captionFont);
    caption->setAlignment(Qt::AlignRight);
    m_zoomText = makeLabel(QString(), Fonts::outfit(24, 900), kAmber.name(), m_readOut);
    m_zoomText->setObjectName(QStringLiteral("galaxyZoomText"));
    m_zoomText->setAlignment(Qt::AlignRight);
    readOut->addWidget(caption);
    readOut->addWidget(m_zoomText);
    updateReadOut();

    // The slow turn: 0.1π over 20 seconds, then back to the start.
    _ambientController->setStartValue(0.0);
    _ambientController->setEndValue(1.0);
    _ambientController->setDuration(AmbientMs);
    // A loop count of -1 repeats forever; each value change schedules a repaint, so the star field
    // is redrawn on every animation frame.
    _ambientController->setLoopCount(-1);
    connect(_ambientController, &QVariantAnimation::valueChanged, this, [this]() { update(); });
    _ambientController->start();
}

GalaxyViewScreen::~GalaxyViewScreen()
{
    _ambientController->stop();
}

double GalaxyViewScreen::rotation() const
{
    // Example: halfway through the 20-second loop the value is 0.5, giving 0.5 × 2π × 0.05 =
    // 0.05π; at the loop end it reaches 0.1π and jumps back to 0.
    return _ambientController->currentValue().toDouble() * 2 * M_PI * 0.05;
}

QString GalaxyViewScreen::_calculateZoomPercent() const
{
    // 4800 is MaxZoom − MinZoom, so zoom 200 reads 100, 5000 reads 0 and 2600 reads 50; trunc cuts
    // 33.3 to 33.
    const double n = (1 - (_zoom - MinZoom) / 4800) * 100;
    return QString::number(int(std::trunc(n)));
}

QString GalaxyViewScreen::readOutText() const
{
    return QStringLiteral("ZOOM ") + _calculateZoomPercent() + QStringLiteral("%");
}

void GalaxyViewScreen::updateReadOut()
{
    m_zoomText->setText(readOutText());
    placeOverlay();
}

void GalaxyViewScreen::placeOverlay()
{
    m_topRow->setGeometry(20, 50, qMax(0, width() - 40), kBackSize);
    // adjustSize comes first so the move uses the size of the current text; the read-out sits 30
    // pixels from the right edge and 40 from the bottom.
    m_readOut->adjustSize();
    m_readOut->move(width() - 30 - m_readOut->width(), height() - 40 - m_readOut->height());
}

void GalaxyViewScreen::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    placeOverlay();
}

void GalaxyViewScreen::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (!m_loadScheduled) {
        // After the first frame: the black screen with its title shows at once.
        m_loadScheduled = true;
        // m_loadScheduled keeps later shows from loading the nodes again.
        QTimer::singleShot(0, this, [this]() { _initNodes(); });
    }
}

QCoro::Task<> GalaxyViewScreen::_initNodes()
{
    // The guard tells whether the screen was destroyed while the coroutine was suspended.
    QPointer<GalaxyViewScreen> self(this);
    // The room list of this moment; rooms made later appear at the next opening.
    const QList<MemoRoom> rooms = m_rooms ? m_rooms->rooms() : QList<MemoRoom>();
    MessageDbService &store = DatabaseService::instance().message();
    // All reads are queued at once (the worker runs them one after another without waiting for
    // the UI thread in between); the nodes are built from them in room order.
    QList<QFuture<QList<MemoItem>>> reads;
    reads.reserve(rooms.size());
    for (const MemoRoom &room : rooms)
        reads.append(store.getOldestItemsForRoom(room.id, MaxItemsPerRoom));
    QList<QList<MemoItem>> perRoom;
    perRoom.reserve(rooms.size());
    for (qsizetype i = 0; i < reads.size(); ++i) {
        QFuture<QList<MemoItem>> read = reads[i];
        QList<MemoItem> items;
        try {
            items = co_await read;
        } catch (const std::exception &) {
            // A failed read leaves the galaxy empty rather than half built.
            co_return;
        }
        // Checked after every await, since the widget may be gone by the time a read completes;
        // only locals have been touched before this point.
        if (!self)
            co_return;
        perRoom.append(items);
    }
    // Builds from the snapshot of rooms taken before the reads, so each perRoom entry lines up
    // with its room by index.
    _nodes = GalaxyNodeBuilder::build(rooms, perRoom, _random);
    m_loaded = true;
    update();
    Q_EMIT nodesLoaded();
}

void GalaxyViewScreen::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), Qt::black);
    GalaxyPainter painter;
    // The painter gets the state of this instant; rotation is read from the animation on each
    // frame.
    painter.nodes = _nodes;
    painter.zoom = _zoom;
    painter.rotation = rotation();
    painter.offset = _offset;
    painter.paint(p, size());
}

void GalaxyViewScreen::gestureStart(QPointF focalPoint)
{
    // Later updates are measured from these values, not accumulated, so a drag's offset is always
    // the start offset plus the total pointer travel.
    _baseZoom = _zoom;
    _baseOffset = _offset;
    _startFocalPoint = focalPoint;
}

void GalaxyViewScreen::gestureUpdate(QPointF focalPoint, double scale)
{
    _offset = _baseOffset + (focalPoint - _startFocalPoint);
    if (scale != 1.0) {
        const double old = _zoom;
        // Damping softens the pinch: scale 2 from zoom 200 gives 200 × (1 × 0.7 + 1) = 340, then
        // the result is clamped to 200–5000.
        _zoom = std::clamp(_baseZoom * ((scale - 1) * PinchDamping + 1), MinZoom, MaxZoom);
        // The point under the fingers stays where it is.
        const QPointF c(width() / 2.0, height() / 2.0);
        // old is the zoom before this update, so the ratio is the step since the last call.
        // Scaling the distance from the projected centre to the focal point by that ratio leaves
        // the scene point under the focal point in place.
        _offset = (focalPoint - c) - (focalPoint - c - _offset) * (_zoom / old);
        updateReadOut();
    }
    update();
}

bool GalaxyViewScreen::_handleTap(QPointF position)
{
    const double angle = rotation();
    for (const GalaxyNodePtr &node : std::as_const(_nodes)) {
        // Only room nodes with an id can be tapped; other node types and rooms without an id are
        // skipped.
        if (node->type != GalaxyNodeType::room || !node->id)
            continue;
        const QPointF at = node->project(_offset, width(), height(), _zoom, angle);
        const QPointF d = at - position;
        // The first node within 30 pixels of the tap wins in node order, even if a later one is
        // closer.
        if (std::hypot(d.x(), d.y()) < TapRadius) {
            // The task is started but not awaited, so this returns true while a passcode prompt
            // may still be open.
            _onRoomTap(*node->id);
            return true;
        }
    }
    return false;
}

QCoro::Task<> GalaxyViewScreen::_onRoomTap(qint64 roomId)
{
    QPointer<GalaxyViewScreen> self(this);
    if (!m_rooms)
        co_return;
    std::optional<MemoRoom> room;
    // The room is looked up again in the provider's current list, so a room removed since the
    // nodes were built is ignored.
    for (const MemoRoom &r : m_rooms->rooms()) {
        if (r.id == roomId) {
            room = r;
            break;
        }
    }
    if (!room)
        co_return;
    Haptics::lightImpact();
    if (room->isLocked) {
        Haptics::heavyImpact();
        const QString message = room->title + QStringLiteral(" 성소에 입장하기 위해 인증이 필요합니다.");
        const bool allowed = co_await ChatListScreen::_requestPasscode(this, message);
        // The screen may have been destroyed while the prompt was open; a refused passcode opens
        // nothing.
        if (!self || !allowed)
            co_return;
    }
    Navigator *navigator = Navigator::of(this);
    if (!navigator)
        co_return;
    // The page owns the room's message state and ends it when it is popped.
    navigator->push(new ChatRoomScreen(*room, m_rooms));
    Q_EMIT roomOpened(roomId);
}

void GalaxyViewScreen::close()
{
    Haptics::lightImpact();
    if (Navigator *navigator = Navigator::of(this))
        navigator->pop();
}

// ---- Input: every device feeds the one pan-and-pinch recogniser ----

void GalaxyViewScreen::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return QWidget::mousePressEvent(event);
    // The tap test fires on the way down; the same press may go on to become a drag.
    m_dragging = true;
    gestureStart(event->position());
    _handleTap(event->position());
}

void GalaxyViewScreen::mouseMoveEvent(QMouseEvent *event)
{
    if (m_dragging && (event->buttons() & Qt::LeftButton))
        gestureUpdate(event->position(), 1.0);
}

void GalaxyViewScreen::mouseReleaseEvent(QMouseEvent *event)
{
    // Release only ends the drag; nothing happens on release besides that.
    if (event->button() == Qt::LeftButton)
        m_dragging = false;
}

void GalaxyViewScreen::wheelEvent(QWheelEvent *event)
{
    // A wheel notch (with or without Ctrl) is a small pinch around the pointer.
    const double steps = event->angleDelta().y() / 120.0;
    if (steps == 0)
        return;
    const QPointF focal = event->position();
    // Each notch restarts the gesture so the scale applies to the current zoom, not to one from an
    // earlier notch.
    gestureStart(focal);
    gestureUpdate(focal, std::pow(WheelStep, steps));
    event->accept();
}

bool GalaxyViewScreen::event(QEvent *event)
{
    switch (event->type()) {
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TouchCancel:
        return handleTouch(static_cast<QTouchEvent *>(event));
    case QEvent::Hide:
        // Covered by a room's page: the turn waits where it is.
        if (_ambientController->state() == QAbstractAnimation::Running) {
            _ambientController->pause();
            // The dynamic property records that this screen paused the animation, so Show resumes
            // only a pause made here.
            _ambientController->setProperty("pausedByHide", true);
        }
        return QWidget::event(event);
    case QEvent::Show:
        if (_ambientController->property("pausedByHide").toBool()) {
            _ambientController->setProperty("pausedByHide", false);
            _ambientController->resume();
        }
        return QWidget::event(event);
    case QEvent::NativeGesture: {
        auto *gesture = static_cast<QNativeGestureEvent *>(event);
        if (gesture->gestureType() == Qt::BeginNativeGesture) {
            m_nativeScale = 1.0;
            gestureStart(gesture->position());
        } else if (gesture->gestureType() == Qt::ZoomNativeGesture) {
            // Trackpad zoom values are multiplied into a running scale since Begin: steps of 0.1
            // and 0.1 give 1.21.
            m_nativeScale *= 1.0 + gesture->value();
            gestureUpdate(gesture->position(), m_nativeScale);
        }
        return true;
    }
    default:
        return QWidget::event(event);
    }
}

bool GalaxyViewScreen::handleTouch(QTouchEvent *event)
{
    QList<QPointF> down;
    // Points still down (pressed, moved or stationary) drive the gesture; released ones drop out.
    for (const QEventPoint &p : event->points()) {
        if (p.state() != QEventPoint::Released)
            down.append(p.position());
    }
    // The tap test uses only the first finger of a touch-begin.
    if (event->type() == QEvent::TouchBegin && !down.isEmpty())
        _handleTap(down.first());
    if (event->type() == QEvent::TouchEnd || event->type() == QEvent::TouchCancel || down.isEmpty()) {
        m_touchPoints = 0;
        event->accept();
        return true;
    }
    QPointF focal;
    for (const QPointF &p : down)
        focal += p;
    // The focal point is the centroid of all fingers that are down; the pinch distance uses only
    // the first two.
    focal /= double(down.size());
    const double distance = down.size() > 1 ? QLineF(down[0], down[1]).length() : 0;
    if (int(down.size()) != m_touchPoints) {
        // A finger came or went: the gesture starts again from here, so nothing jumps.
        m_touchPoints = int(down.size());
        m_touchStartDistance = distance;
        gestureStart(focal);
    } else {
        const double scale =
            (down.size() > 1 && m_touchStartDistance > 0) ? distance / m_touchStartDistance : 1.0;
        gestureUpdate(focal, scale);
    }
    event->accept();
    return true;
}
