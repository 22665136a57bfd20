/*
 * Shows brief messages as direct children of a page's top-level window. show() clears any bars
 * already in that window and builds a new one. Its constructor lays out the icon, text, action and
 * close controls, then animates a progress value from 0 to 1 that drives both opacity and a
 * vertical slide. place() sets the geometry from the window width, the bottom margin and the
 * registered floors. It runs on each animation step, on window resizes (through the bar's own
 * filter), and through FloorWatcher when a floor moves, resizes, shows or hides. m_leaving only
 * ever turns on: once set, the bar is past current() and is deleted after its leave animation or
 * at once.
 */
#include "ui/SnackBar.h"

#include "ui/Fonts.h"
#include "ui/Icons.h"
#include "ui/ThemeStyle.h"

#include <QApplication>
#include <QEvent>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QTimer>
#include <QVariantAnimation>

namespace {
// The widget is kShadow larger than the visible bar on every side. The layout margins and
// paintEvent's inset both add it back.
constexpr int kShadow = 6; // room around the bar for its soft shadow
constexpr int kRise = 24;  // how far it slides up when it appears
constexpr int kMaxWidth = 560;
constexpr int kRadius = 12;
constexpr int kEnterMs = 220;
constexpr int kLeaveMs = 180;
constexpr int kFloorGap = 8; // between a floor (the input bar) and the bar above it

// Process-wide list of floors, built on first use. A QPointer entry turns null when its floor is
// destroyed, so readers skip null entries and dropGoneFloors() prunes them.
QList<QPointer<QWidget>> &floors()
{
    static QList<QPointer<QWidget>> list;
    return list;
}

void dropGoneFloors()
{
    floors().removeIf([](const QPointer<QWidget> &floor) { return floor.isNull(); });
}

// Re-places the snack bars of a floor's window when the floor moves, grows, shows or hides.
class FloorWatcher : public QObject
{
public:
    // One watcher serves every floor and is never deleted. It is also the context object of the
    // destroyed connections made in keepAbove().
    static FloorWatcher *instance()
    {
        static auto *watcher = new FloorWatcher;
        return watcher;
    }
    // Bars are created with the window as parent, so looking only at direct children finds every
    // bar of that window.
    static void replaceBars(QWidget *window)
    {
        if (!window)
            return;
        for (SnackBar *bar : window->findChildren<SnackBar *>(QString(), Qt::FindDirectChildrenOnly))
            bar->place();
    }

protected:
    // Returns false so the floor still receives every event; the filter only observes.
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        switch (event->type()) {
        case QEvent::Move:
        case QEvent::Resize:
        case QEvent::Show:
        case QEvent::Hide:
            // Bars belong to the floor's window, not to the floor, so that window is the one
            // re-placed.
            replaceBars(static_cast<QWidget *>(watched)->window());
            break;
        default:
            break;
        }
        return false;
    }
};
} // namespace

// Kind::Normal, and any value not listed, falls through to the grey default.
QColor SnackBar::colorOf(Kind kind)
{
    switch (kind) {
    case Kind::Success:
        return QColor(0x2E, 0x7D, 0x32);
    case Kind::Error:
        return QColor(0xD3, 0x2F, 0x2F);
    case Kind::Normal:
        break;
    }
    return QColor(0x32, 0x32, 0x36);
}

SnackBar *SnackBar::show(QWidget *context, const QString &text, Kind kind, int durationMs,
                         const QString &actionText, std::function<void()> action)
{
    if (!context)
        return nullptr;
    QWidget *page = context->window();
    // A context that is its own window, has no parent and is hidden is taken as a page not yet
    // pushed.
    if (page == context && !context->parent() && !context->isVisible()) {
        // A page that is still being built has no window yet: a read that failed at once in its
        // constructor lands here before the page is pushed. Show the bar once the page has been
        // placed; a page that never was is gone with its bar.
        QPointer<QWidget> target(context);
        // The retry is queued with context as receiver, so it is dropped if the page is deleted
        // first. It shows the bar only once the page has a different window. A page still
        // parentless at that point loses the message, with no further retry.
        QTimer::singleShot(0, context, [target, text, kind, durationMs, actionText, action]() {
            if (target && target->window() != target)
                show(target, text, kind, durationMs, actionText, action);
        });
        return nullptr;
    }
    // Old bars go at once rather than fading, so two never overlap. removeNow() still emits
    // dismissed for a bar that was not already leaving.
    for (SnackBar *old : page->findChildren<SnackBar *>(QString(), Qt::FindDirectChildrenOnly))
        old->removeNow();
    return new SnackBar(page, text, kind, durationMs, actionText, std::move(action));
}

SnackBar *SnackBar::current(QWidget *context)
{
    if (!context)
        return nullptr;
    QWidget *page = context->window();
    for (SnackBar *bar : page->findChildren<SnackBar *>(QString(), Qt::FindDirectChildrenOnly)) {
        // A bar that is fading out is still a child until deleteLater runs, so it is skipped here.
        if (!bar->m_leaving)
            return bar;
    }
    return nullptr;
}

void SnackBar::keepAbove(QWidget *floor)
{
    // Registering the same floor twice does nothing; contains() compares pointers.
    if (!floor || floors().contains(floor))
        return;
    dropGoneFloors();
    floors() << floor;
    floor->installEventFilter(FloorWatcher::instance());
    // When the destroyed signal fires, the widget part of the floor is already torn down and
    // cannot be asked for its window. Bars in every top-level window are re-placed instead.
    QObject::connect(floor, &QObject::destroyed, FloorWatcher::instance(), []() {
        dropGoneFloors();
        for (QWidget *window : QApplication::topLevelWidgets())
            FloorWatcher::replaceBars(window);
    });
    // Bars already on screen move above the new floor right away.
    FloorWatcher::replaceBars(floor->window());
}

bool SnackBar::dismissWaiting(QWidget *context)
{
    SnackBar *bar = current(context);
    // Timed bars are left to their timer. Returning false lets Esc fall through to other handlers.
    if (!bar || bar->m_durationMs > 0)
        return false;
    bar->dismiss();
    return true;
}

SnackBar::SnackBar(QWidget *page, const QString &text, Kind kind, int durationMs, const QString &actionText,
                   std::function<void()> action)
    : QWidget(page), m_page(page), m_kind(kind), m_durationMs(durationMs), m_label(new QLabel(text, this)),
      m_action(std::move(action)), m_timer(new QTimer(this)), m_motion(new QVariantAnimation(this)),
      m_opacity(new QGraphicsOpacityEffect(this))
{
    setObjectName(QStringLiteral("snackBar"));
    setAttribute(Qt::WA_StyledBackground, false);

    auto *layout = new QHBoxLayout(this);
    // The right margin shrinks to 6 when an action button is present, since the button's padding
    // supplies the rest.
    layout->setContentsMargins(kShadow + 16, kShadow + 12, kShadow + (actionText.isEmpty() ? 16 : 6),
                               kShadow + 12);
    layout->setSpacing(12);

    const QString iconName = kind == Kind::Success ? QStringLiteral("check_circle")
                             : kind == Kind::Error ? QStringLiteral("error_outline")
                                                   : QString();
    if (!iconName.isEmpty()) {
        m_icon = new QLabel(this);
        m_icon->setObjectName(QStringLiteral("snackBarIcon"));
        m_icon->setFixedSize(20, 20);
        m_icon->setPixmap(Icons::pixmap(iconName, Qt::white, 20, devicePixelRatioF()));
        layout->addWidget(m_icon, 0, Qt::AlignTop);
    }

    m_label->setObjectName(QStringLiteral("snackBarText"));
    m_label->setWordWrap(true);
    m_label->setFont(Fonts::inter(14, QFont::Medium));
    QPalette textPalette = m_label->palette();
    textPalette.setColor(QPalette::WindowText, Qt::white);
    m_label->setPalette(textPalette);
    layout->addWidget(m_label, 1);

    if (!actionText.isEmpty()) {
        m_actionButton = new QPushButton(actionText, this);
        m_actionButton->setObjectName(QStringLiteral("snackBarAction"));
        m_actionButton->setCursor(Qt::PointingHandCursor);
        m_actionButton->setFont(Fonts::inter(14, QFont::Bold));
        // Amber on the grey bar; white on the coloured ones, where amber would clash.
        const QString fg = kind == Kind::Normal ? QStringLiteral("#FFC107") : QStringLiteral("#FFFFFF");
        m_actionButton->setStyleSheet(
            QStringLiteral(
                "QPushButton { color: %1; background: transparent; border: none; border-radius: 8px;"
                " padding: 6px 10px; }"
                "QPushButton:hover { background: rgba(255, 255, 255, 0.10); }"
                "QPushButton:pressed { background: rgba(255, 255, 255, 0.18); }")
                .arg(fg));
        connect(m_actionButton, &QPushButton::clicked, this, &SnackBar::runAction);
        layout->addWidget(m_actionButton, 0, Qt::AlignVCenter);
    }
    if (durationMs <= 0) {
        // Nothing takes a waiting bar away on its own; the user can.
        m_closeButton = new QPushButton(this);
        m_closeButton->setObjectName(QStringLiteral("snackBarClose"));
        m_closeButton->setCursor(Qt::PointingHandCursor);
        m_closeButton->setToolTip(QStringLiteral("닫기 (Esc)"));
        m_closeButton->setIcon(Icons::icon(QStringLiteral("close"), QColor(255, 255, 255, 200), 18));
        m_closeButton->setIconSize(QSize(18, 18));
        m_closeButton->setFixedSize(30, 30);
        m_closeButton->setStyleSheet(
            QStringLiteral("QPushButton { background: transparent; border: none; border-radius: 15px; }"
                           "QPushButton:hover { background: rgba(255, 255, 255, 0.10); }"
                           "QPushButton:pressed { background: rgba(255, 255, 255, 0.18); }"));
        connect(m_closeButton, &QPushButton::clicked, this, &SnackBar::dismiss);
        // A close button always takes the short right margin, whether or not an action button is
        // present.
        layout->setContentsMargins(kShadow + 16, kShadow + 12, kShadow + 6, kShadow + 12);
        layout->addWidget(m_closeButton, 0, Qt::AlignVCenter);
    }

    // The bar starts fully transparent; the enter animation brings it up.
    m_opacity->setOpacity(0.0);
    setGraphicsEffect(m_opacity);

    m_timer->setSingleShot(true);
    connect(m_timer, &QTimer::timeout, this, &SnackBar::dismiss);

    m_motion->setEasingCurve(QEasingCurve::OutCubic);
    // Each step stores the progress for both opacity and place(). place() lowers the bar by (1 -
    // progress) * kRise.
    connect(m_motion, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) {
        m_progress = v.toReal();
        m_opacity->setOpacity(m_progress);
        place();
    });
    // finished fires after both the enter and the leave animation; only the leave ends in
    // deletion.
    connect(m_motion, &QVariantAnimation::finished, this, [this]() {
        if (m_leaving)
            deleteLater();
    });

    // The bar follows the window's resizes through its own eventFilter().
    page->installEventFilter(this);
    // Placing before showing keeps the first frame at the right spot. raise() puts the bar over
    // the page's other children.
    place();
    QWidget::show();
    raise();

    m_motion->setDuration(kEnterMs);
    m_motion->setStartValue(0.0);
    m_motion->setEndValue(1.0);
    m_motion->start();
    // The timer starts together with the fade-in, so the entry counts toward durationMs.
    if (m_durationMs > 0)
        m_timer->start(m_durationMs);
}

QString SnackBar::text() const
{
    return m_label->text();
}

void SnackBar::place()
{
    if (!m_page)
        return;
    const int pageW = m_page->width();
    // For example, with pageW 400: w = min(368, 560) + 12 = 380 and x = 10, so the visible bar
    // spans 16 to 384, Margin from each side. With pageW 1000, the visible bar is 560 wide and
    // centred.
    const int w = qMin(pageW - 2 * Margin, kMaxWidth) + 2 * kShadow;
    // The label wraps, so the height is asked for at the actual width when the layout supports it.
    const int h = layout()->hasHeightForWidth() ? layout()->totalHeightForWidth(w) : sizeHint().height();
    int bottom = m_page->height() - Margin;
    // The highest visible floor in this window wins. The bar's lower edge goes kFloorGap above
    // that floor's top.
    for (const QPointer<QWidget> &floor : std::as_const(floors())) {
        if (floor && floor->window() == m_page && floor->isVisible())
            bottom = qMin(bottom, floor->mapTo(m_page, QPoint(0, 0)).y() - kFloorGap);
    }
    // Adding kShadow puts the visible bar's bottom, y + h - kShadow, exactly at bottom.
    const int restY = bottom - h + kShadow;
    // At progress 0 the bar sits 24 px low; at 0.5 it sits 12 px low; at 1 it is at rest.
    const int y = restY + qRound((1.0 - m_progress) * kRise);
    setGeometry((pageW - w) / 2, y, w, h);
}

void SnackBar::dismiss()
{
    // Repeated calls (timer, close button, Esc, action) leave after the first, so dismissed is
    // emitted once.
    if (m_leaving)
        return;
    m_leaving = true;
    m_timer->stop();
    Q_EMIT dismissed();
    m_motion->stop();
    m_motion->setDuration(kLeaveMs);
    // The leave starts from the current progress, so a bar dismissed mid-entry fades from where it
    // is without a jump.
    m_motion->setStartValue(m_progress);
    m_motion->setEndValue(0.0);
    m_motion->setEasingCurve(QEasingCurve::InCubic);
    m_motion->start();
}

void SnackBar::removeNow()
{
    // Used when a new bar replaces this one. dismissed is emitted only if dismiss() has not
    // already done so, keeping the signal once-only.
    const bool wasLeaving = m_leaving;
    m_leaving = true;
    m_timer->stop();
    m_motion->stop();
    hide();
    if (!wasLeaving)
        Q_EMIT dismissed();
    // deleteLater rather than delete, since this can run inside the old bar's own event handling.
    deleteLater();
}

void SnackBar::runAction()
{
    if (m_leaving)
        return;
    QPointer<SnackBar> self(this);
    // A copy is called so the callable stays alive even if the action deletes this bar. self tells
    // afterwards whether the bar survived.
    const std::function<void()> action = m_action;
    if (action)
        action();
    // The action may have replaced this bar or closed its page.
    if (self)
        dismiss();
}

bool SnackBar::eventFilter(QObject *watched, QEvent *event)
{
    // Only resizes matter; moving the window does not change child coordinates.
    if (watched == m_page && event->type() == QEvent::Resize)
        place();
    return QWidget::eventFilter(watched, event);
}

void SnackBar::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF bar = QRectF(rect()).adjusted(kShadow, kShadow, -kShadow, -kShadow);
    // A soft shadow: a few widening, fading outlines under the bar, a little lower than it.
    p.setPen(Qt::NoPen);
    // Six passes, widest first, each with alpha 10. Where they overlap toward the bar's edge the
    // shadow builds up darker. Each pass is shifted 2 px down.
    for (int i = kShadow; i >= 1; --i) {
        p.setBrush(QColor(0, 0, 0, 10));
        p.drawRoundedRect(bar.adjusted(-i, -i + 2, i, i + 2), kRadius + i, kRadius + i);
    }
    p.setBrush(colorOf(m_kind));
    p.drawRoundedRect(bar, kRadius, kRadius);
    // On the dark look the grey bar gets a faint rim so it does not sink into the page.
    if (m_kind == Kind::Normal && m_page && ThemeStyle::isDark(m_page->palette())) {
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(QColor(255, 255, 255, 26), 1));
        p.drawRoundedRect(bar.adjusted(0.5, 0.5, -0.5, -0.5), kRadius, kRadius);
    }
}
