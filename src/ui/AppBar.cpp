/*
 * Draws a themed title bar and places its children by hand instead of with a layout. relayout()
 * puts the leading widget at the left edge, stacks the actions inward from the right edge, and
 * gives the title the space left between them. It runs again on resize, on layout requests and
 * whenever a placed child is shown or hidden; an event filter installed on each child reports
 * those changes. Colours are either fixed or a mix of the light and dark themes by palette
 * darkness. recolor() pushes them into the title's style sheet and into every direct child
 * button's icon.
 */
#include "ui/AppBar.h"

#include "core/MirelTheme.h"
#include "ui/Fonts.h"
#include "ui/Icons.h"
#include "ui/ThemeStyle.h"

#include <QEvent>
#include <QFocusEvent>
#include <QLabel>
#include <QPainter>
#include <QToolButton>

namespace {
constexpr int kButtonSize = 48;
constexpr int kEdge = 4;          // space between the bar's edges and its buttons
constexpr int kTitleInset = 16;   // space between the bar's edges and a title with nothing beside it
constexpr int kTitleSpacing = 12; // space between the title and the buttons beside it

// The size a widget asks for, within the limits it has set.
QSize wantedSize(const QWidget *w)
{
    // For example, a hint of 60×30 with a 48×48 minimum and no maximum gives 60×48.
    return w->sizeHint().expandedTo(w->minimumSize()).boundedTo(w->maximumSize());
}

// A round, flat icon button: the icon centred, a tinted circle while hovered or pressed.
class BarButton : public QToolButton
{
public:
    explicit BarButton(QWidget *parent) : QToolButton(parent)
    {
        setAutoRaise(true);
        setFixedSize(kButtonSize, kButtonSize);
        setIconSize(QSize(AppBar::IconSize, AppBar::IconSize));
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::TabFocus);
        setAttribute(Qt::WA_Hover);
    }
    // Colour of the hover and press circle; refreshIcon sets it to the bar's foreground.
    QColor tint = Qt::black;

protected:
    void focusInEvent(QFocusEvent *event) override
    {
        // Only focus reached with Tab is shown; focus a window hands out on its own is not.
        m_keyboardFocus = event->reason() == Qt::TabFocusReason || event->reason() == Qt::BacktabFocusReason;
        QToolButton::focusInEvent(event);
    }

    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // The circle shows for hover, for press, and for focus only when Tab brought it.
        if ((underMouse() || isDown() || (hasFocus() && m_keyboardFocus)) && isEnabled()) {
            QColor c = tint;
            // A press draws the circle twice as strong as a hover.
            c.setAlphaF(isDown() ? 0.16f : 0.08f);
            p.setPen(Qt::NoPen);
            p.setBrush(c);
            // Inset by 4 px on each side, so a 48 px button shows a 40 px circle.
            p.drawEllipse(QRectF(rect()).adjusted(4, 4, -4, -4));
        }
        const QSize size = iconSize();
        // A 48 px button with a 24 px icon paints the icon at (12, 12).
        const QRect target(QPoint((width() - size.width()) / 2, (height() - size.height()) / 2), size);
        icon().paint(&p, target, Qt::AlignCenter, isEnabled() ? QIcon::Normal : QIcon::Disabled);
    }

private:
    bool m_keyboardFocus = false;
};
} // namespace

AppBar::AppBar(QWidget *parent) : QWidget(parent), m_title(new QLabel(this))
{
    setObjectName(QStringLiteral("appBar"));
    setFixedHeight(Height);
    // Together with the fixed height this keeps the bar 56 px high in any parent layout.
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);

    m_title->setObjectName(QStringLiteral("appBarTitle"));
    QFont font = Fonts::outfit(20, 900);
    font.setLetterSpacing(QFont::AbsoluteSpacing, -0.5);
    m_title->setFont(font);
    m_title->setAlignment(Qt::AlignVCenter | Qt::AlignLeft);
    m_title->setTextFormat(Qt::PlainText);
    // At this point no buttons exist yet, so only the title label receives the colour.
    recolor();
}

QSize AppBar::sizeHint() const
{
    return QSize(360, Height);
}

void AppBar::setTitle(const QString &text)
{
    m_titleText = text;
    // The old title widget is hidden and forgotten but stays a child of the bar; its Show and Hide
    // events no longer trigger relayout, because it is no longer m_titleWidget.
    if (m_titleWidget)
        m_titleWidget->hide();
    m_titleWidget = nullptr;
    m_title->show();
    relayout();
}

void AppBar::setTitleWidget(QWidget *widget)
{
    // Passing the current widget again leaves it visible instead of hiding it.
    if (m_titleWidget && m_titleWidget != widget)
        m_titleWidget->hide();
    m_titleWidget = widget;
    if (widget) {
        if (widget->parentWidget() != this)
            widget->setParent(this);
        // The filter lets relayout follow when the widget is shown or hidden from outside.
        widget->installEventFilter(this);
        widget->show();
        m_title->hide();
    } else {
        m_title->show();
    }
    relayout();
}

void AppBar::setCentered(bool centered)
{
    m_centered = centered;
    relayout();
}

QToolButton *AppBar::createIconButton(const QString &iconName, const QString &tooltip,
                                      const QString &objectName)
{
    auto *button = new BarButton(this);
    button->setObjectName(objectName);
    button->setToolTip(tooltip);
    button->setAccessibleName(tooltip);
    button->setProperty("iconName", iconName);
    button->installEventFilter(this);
    // Starts hidden, because only actions and the leading widget are positioned by relayout; a
    // loose button would otherwise appear at the bar's origin.
    button->hide();
    refreshIcon(button);
    return button;
}

QToolButton *AppBar::addActionButton(const QString &iconName, const QString &tooltip,
                                     const QString &objectName)
{
    QToolButton *button = createIconButton(iconName, tooltip, objectName);
    // Appended last; relayout walks the actions from the end, so the newest button ends up
    // rightmost.
    m_actions << button;
    button->show();
    relayout();
    return button;
}

void AppBar::setLeading(QWidget *widget)
{
    if (m_leading == widget)
        return;
    // deleteLater lets the old widget finish any event it is still handling, for example its own
    // click.
    if (m_leading)
        m_leading->deleteLater();
    m_leading = widget;
    if (widget) {
        if (widget->parentWidget() != this)
            widget->setParent(this);
        widget->installEventFilter(this);
        // A tool button gets its icon redrawn in the bar's colour; other widgets are only placed.
        if (auto *button = qobject_cast<QToolButton *>(widget))
            refreshIcon(button);
        widget->show();
    }
    relayout();
}

void AppBar::setColors(const QColor &background, const QColor &foreground)
{
    m_fixedBackground = background;
    m_fixedForeground = foreground;
    recolor();
}

QColor AppBar::backgroundColor() const
{
    if (m_fixedBackground.isValid())
        return m_fixedBackground;
    // Without a fixed colour, the theme's light and dark bar colours are mixed by how dark the
    // palette is, so the bar follows theme switches through palette changes.
    return ThemeStyle::mix(MirelTheme::lightTheme().appBarBackground,
                           MirelTheme::darkTheme().appBarBackground, ThemeStyle::darkness(palette()));
}

QColor AppBar::foregroundColor() const
{
    if (m_fixedForeground.isValid())
        return m_fixedForeground;
    return ThemeStyle::mix(MirelTheme::lightTheme().appBarForeground,
                           MirelTheme::darkTheme().appBarForeground, ThemeStyle::darkness(palette()));
}

void AppBar::refreshIcon(QToolButton *button)
{
    const QString name = button->property("iconName").toString();
    const QColor fg = foregroundColor();
    // Only a BarButton carries a tint; a plain QToolButton given as leading only gets its icon
    // recoloured.
    if (auto *bar = dynamic_cast<BarButton *>(button))
        bar->tint = fg;
    // A button without an iconName keeps whatever icon it already has.
    if (!name.isEmpty())
        button->setIcon(Icons::icon(name, fg, IconSize));
}

void AppBar::recolor()
{
    const QColor fg = foregroundColor();
    // Under the application style sheet a label ignores palettes set on it; a rule of its own wins.
    m_title->setStyleSheet(
        QStringLiteral("color: %1; background: transparent;").arg(fg.name(QColor::HexArgb)));
    // Only direct children are searched, so tool buttons nested inside a title widget are left as
    // they are.
    for (QToolButton *button : findChildren<QToolButton *>(QString(), Qt::FindDirectChildrenOnly))
        refreshIcon(button);
    update();
}

void AppBar::relayout()
{
    const int w = width();
    const int h = height();
    int left = kTitleInset;
    if (m_leading && !m_leading->isHidden()) {
        // Each child is capped at half the bar's width and at the bar's height, then centred
        // vertically.
        const QSize s = wantedSize(m_leading).boundedTo(QSize(w / 2, h));
        m_leading->setGeometry(kEdge, (h - s.height()) / 2, s.width(), s.height());
        // The title starts 12 px after the leading widget; without one it starts 16 px from the
        // edge.
        left = kEdge + s.width() + kTitleSpacing;
    }
    int right = w - kEdge;
    // Visible actions are packed right to left from 4 px inside the edge, with no gaps, skipping
    // hidden ones.
    for (auto it = m_actions.crbegin(); it != m_actions.crend(); ++it) {
        QToolButton *button = *it;
        if (button->isHidden())
            continue;
        const QSize s = wantedSize(button).boundedTo(QSize(w / 2, h));
        right -= s.width();
        button->setGeometry(right, (h - s.height()) / 2, s.width(), s.height());
    }
    // With no visible action the title may run to 16 px from the right edge; otherwise it stops 6
    // px before the first button. For example, w = 360 with two 48 px buttons gives right = 260
    // and titleRight = 254.
    const int titleRight = right == w - kEdge ? w - kTitleInset : right - kTitleSpacing / 2;
    const int available = qMax(0, titleRight - left);

    if (m_titleWidget) {
        // A title widget is between 40 px and h − 8 (48 px) high, centred vertically, and takes
        // all the available width.
        const int th = qMin(h - 8, qMax(m_titleWidget->sizeHint().height(), 40));
        m_titleWidget->setGeometry(left, (h - th) / 2, available, th);
        return;
    }
    const QFontMetrics fm(m_title->font());
    const int textWidth = fm.horizontalAdvance(m_titleText) + 2;
    const int tw = qMin(textWidth, available);
    // Text wider than the free space is cut with an ellipsis at that width.
    m_title->setText(textWidth > available ? fm.elidedText(m_titleText, Qt::ElideRight, available)
                                           : m_titleText);
    int x = left;
    if (m_centered)
        x = qBound(left, (w - tw) / 2, qMax(left, titleRight - tw));
    m_title->setGeometry(x, 0, tw, h);
}

bool AppBar::event(QEvent *event)
{
    switch (event->type()) {
    case QEvent::PaletteChange:
        // Theme switches arrive as palette changes.
        recolor();
        break;
    case QEvent::LayoutRequest:
        // Posted when a child's size hints change, so the geometry is worked out again.
        relayout();
        break;
    default:
        break;
    }
    return QWidget::event(event);
}

bool AppBar::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::DynamicPropertyChange) {
        auto *change = static_cast<QDynamicPropertyChangeEvent *>(event);
        // Setting "iconName" on a watched button raises this event, so renaming the icon redraws
        // it at once.
        if (change->propertyName() == "iconName") {
            if (auto *button = qobject_cast<QToolButton *>(watched))
                refreshIcon(button);
        }
    } else if ((event->type() == QEvent::Show || event->type() == QEvent::Hide) &&
               (watched == m_leading || watched == m_titleWidget ||
                m_actions.contains(qobject_cast<QToolButton *>(watched)))) {
        relayout();
    }
    return QWidget::eventFilter(watched, event);
}

void AppBar::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    // The bar fills its own background, so colours from setColors apply without a style sheet.
    p.fillRect(rect(), backgroundColor());
}

void AppBar::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    relayout();
}
