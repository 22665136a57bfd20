/*
 * Draws one settings row as a button: an icon, an elided title, an optional subtitle, and
 * optionally a TileSwitch child kept at the right end. TileSwitch holds the on state in m_on and
 * the knob position in m_knob, from 0 to 1. setOn animates m_knob over 150 ms while the switch is
 * visible and jumps straight to the end value while it is hidden. A click on the switch never
 * changes it: the row emits switchRequested with the opposite state, and only setSwitchOn moves
 * the knob.
 */
#include "components/SettingsTileBrick.h"

#include "ui/Fonts.h"
#include "ui/Icons.h"
#include "ui/ThemeStyle.h"

#include <QPainter>
#include <QVariantAnimation>

namespace {
const QColor kAmber(0xFF, 0xC1, 0x07);
constexpr int kSidePadding = 20;
constexpr int kIconSize = 24;
constexpr int kSwitchWidth = 52;
constexpr int kSwitchHeight = 32;

// A rounded on/off switch with a sliding knob; amber when on.
class TileSwitch : public QAbstractButton
{
public:
    explicit TileSwitch(QWidget *parent) : QAbstractButton(parent), m_motion(new QVariantAnimation(this))
    {
        setObjectName(QStringLiteral("tileSwitch"));
        setCursor(Qt::PointingHandCursor);
        setFixedSize(kSwitchWidth, kSwitchHeight);
        setFocusPolicy(Qt::StrongFocus);
        m_motion->setDuration(150);
        // Each animation step stores the knob position and repaints; paintEvent derives both the
        // knob's place and the track colour from it.
        QObject::connect(m_motion, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) {
            m_knob = v.toReal();
            update();
        });
    }

    bool on() const { return m_on; }
    void setOn(bool on)
    {
        // Setting the current state again does not restart the animation.
        if (on == m_on)
            return;
        m_on = on;
        // The animation starts from the knob's current position, so reversing mid-slide continues
        // from where the knob is.
        m_motion->stop();
        if (isVisible()) {
            m_motion->setStartValue(m_knob);
            m_motion->setEndValue(on ? 1.0 : 0.0);
            m_motion->start();
        } else {
            // A hidden switch has no visible motion to show, so the knob jumps straight to its
            // end.
            m_knob = on ? 1.0 : 0.0;
            update();
        }
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const bool dark = ThemeStyle::isDark(palette());
        const QColor offTrack = dark ? QColor(255, 255, 255, 40) : QColor(0, 0, 0, 30);
        QColor onTrack = kAmber;
        // The track is the 52×32 widget inset to 50×24.
        const QRectF track = QRectF(rect()).adjusted(1, 4, -1, -4);
        p.setPen(Qt::NoPen);
        p.setBrush(ThemeStyle::mix(offTrack, onTrack, m_knob));
        p.drawRoundedRect(track, track.height() / 2, track.height() / 2);
        // The knob is 24 − 6 = 18 px; x runs from track.left() + 3 at 0 to track.left() + 29 at 1.
        const qreal d = track.height() - 6;
        const qreal x = track.left() + 3 + (track.width() - 6 - d) * m_knob;
        // A dark circle one pixel lower, under the white knob, forms its shadow.
        p.setBrush(QColor(0, 0, 0, 40));
        p.drawEllipse(QRectF(x, track.top() + 4, d, d));
        p.setBrush(Qt::white);
        p.drawEllipse(QRectF(x, track.top() + 3, d, d));
        if (hasFocus()) {
            p.setBrush(Qt::NoBrush);
            p.setPen(QPen(kAmber.darker(130), 1.5));
            p.drawRoundedRect(track.adjusted(-1, -1, 1, 1), track.height() / 2 + 1, track.height() / 2 + 1);
        }
    }

private:
    QVariantAnimation *m_motion;
    qreal m_knob = 0.0;
    bool m_on = false;
};
} // namespace

SettingsTileBrick::SettingsTileBrick(const QString &icon, const QString &title, const QString &subtitle,
                                     bool hasSwitch, QWidget *parent)
    : QAbstractButton(parent), m_icon(icon), m_title(title), m_subtitle(subtitle)
{
    setCursor(Qt::PointingHandCursor);
    setAttribute(Qt::WA_Hover);
    setFocusPolicy(Qt::StrongFocus);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // The title doubles as the accessible name.
    setAccessibleName(title);
    if (hasSwitch) {
        auto *toggle = new TileSwitch(this);
        m_switch = toggle;
        // A click asks for the state opposite to the one shown; the switch keeps its state until
        // setSwitchOn is called.
        connect(toggle, &QAbstractButton::clicked, this,
                [this, toggle]() { Q_EMIT switchRequested(!toggle->on()); });
    }
}

void SettingsTileBrick::setSubtitle(const QString &subtitle)
{
    m_subtitle = subtitle;
    update();
}

bool SettingsTileBrick::isSwitchOn() const
{
    // m_switch is set only in the constructor and only to a TileSwitch, which is what makes this
    // cast hold.
    return m_switch && static_cast<TileSwitch *>(m_switch)->on();
}

void SettingsTileBrick::setSwitchOn(bool on)
{
    if (m_switch)
        static_cast<TileSwitch *>(m_switch)->setOn(on);
}

QSize SettingsTileBrick::sizeHint() const
{
    return QSize(320, Height);
}

QSize SettingsTileBrick::minimumSizeHint() const
{
    return QSize(200, Height);
}

void SettingsTileBrick::resizeEvent(QResizeEvent *event)
{
    QAbstractButton::resizeEvent(event);
    if (m_switch)
        m_switch->move(width() - kSidePadding - kSwitchWidth, (height() - kSwitchHeight) / 2);
}

void SettingsTileBrick::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const MirelTheme theme = ThemeStyle::themeOf(palette());
    // The palette's window text is used when the theme gives no valid body colour.
    const QColor text = theme.bodyLarge.isValid() ? theme.bodyLarge : palette().color(QPalette::WindowText);
    QColor faint = text;
    faint.setAlphaF(0.55f);
    // Pressing tints the row at 8 % of the text colour, hovering at 4 %.
    if (underMouse() || isDown()) {
        QColor tint = text;
        tint.setAlphaF(isDown() ? 0.08f : 0.04f);
        p.fillRect(rect(), tint);
    }
    if (hasFocus()) {
        p.setPen(QPen(kAmber, 1.5));
        p.setBrush(Qt::NoBrush);
        p.drawRect(QRectF(rect()).adjusted(1, 1, -1, -1));
    }
    const QRectF iconRect(kSidePadding, (height() - kIconSize) / 2.0, kIconSize, kIconSize);
    Icons::draw(p, iconRect, m_icon, theme.dark ? QColor(0xFF, 0xD5, 0x4F) : QColor(0x61, 0x61, 0x61));

    // The text starts at 20 + 24 + 20 = 64 px.
    const int left = kSidePadding + kIconSize + 20;
    // With a switch, its 52 px and a 12 px gap come off the right edge of the text.
    const int right = width() - kSidePadding - (m_switch ? kSwitchWidth + 12 : 0);
    const QFont titleFont = Fonts::inter(16, QFont::DemiBold);
    const QFont subFont = Fonts::inter(13);
    const QFontMetrics tm(titleFont);
    const QFontMetrics sm(subFont);
    // The title, a 2 px gap and the subtitle, if any, form one block that is centred vertically in
    // the row.
    const int block = tm.height() + 2 + (m_subtitle.isEmpty() ? 0 : sm.height());
    int y = (height() - block) / 2;
    p.setPen(text);
    p.setFont(titleFont);
    p.drawText(QRect(left, y, right - left, tm.height()), Qt::AlignLeft | Qt::AlignVCenter,
               tm.elidedText(m_title, Qt::ElideRight, right - left));
    y += tm.height() + 2;
    if (!m_subtitle.isEmpty()) {
        p.setPen(faint);
        p.setFont(subFont);
        p.drawText(QRect(left, y, right - left, sm.height()), Qt::AlignLeft | Qt::AlignVCenter,
                   sm.elidedText(m_subtitle, Qt::ElideRight, right - left));
    }
}
