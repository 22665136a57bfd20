/*
 * Builds the room editor's design picker: a caption and a wrapping row of round colour swatches,
 * one per palette entry, then a caption and a wrapping row of chips, one per pattern name. A click
 * gives a light haptic and emits `colorChosen` with the colour as lower-case hex ARGB text, or
 * `patternChosen` with the chip's name. The picker keeps no chosen value of its own; the editor
 * calls `setDesign` to mark a chip, and a marked chip grows 16 pixels wider to fit a check mark.
 * `swatch` and `chip` find the built buttons by index or by name.
 */
#include "components/RoomDesignPicker.h"

#include "platform/Haptics.h"
#include "ui/FlowLayout.h"
#include "ui/Fonts.h"
#include "ui/ThemeStyle.h"

#include <QAbstractButton>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace {
// Used for a swatch's focus ring and a selected chip's border; a selected chip's fill uses the
// same RGB at alpha 60.
const QColor kAmber(0xFF, 0xC1, 0x07);

// A round colour swatch with a white ring and a soft shadow.
class Swatch : public QAbstractButton
{
public:
    // With tab focus only, a click does not give focus, so the amber ring appears only during
    // keyboard navigation.
    Swatch(QRgb color, QWidget *parent) : QAbstractButton(parent), m_color(QColor::fromRgba(color))
    {
        setFixedSize(RoomDesignPicker::SwatchSize, RoomDesignPicker::SwatchSize);
        setCursor(Qt::PointingHandCursor);
        setAttribute(Qt::WA_Hover);
        setFocusPolicy(Qt::TabFocus);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // On a 36-pixel swatch `r` is 34 wide: a shadow disc 0.8 px lower (darker while hovered),
        // a white disc, then the colour disc inset by 2, which leaves a 2-pixel white ring that is
        // 30 wide.
        const QRectF r = QRectF(rect()).adjusted(1, 1, -1, -1);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0, 0, 0, underMouse() ? 50 : 28));
        p.drawEllipse(r.translated(0, 0.8));
        p.setBrush(Qt::white);
        p.drawEllipse(r);
        p.setBrush(m_color);
        p.drawEllipse(r.adjusted(2, 2, -2, -2));
        if (hasFocus()) {
            p.setBrush(Qt::NoBrush);
            p.setPen(QPen(kAmber, 2));
            p.drawEllipse(r.adjusted(-0.5, -0.5, 0.5, 0.5));
        }
    }

private:
    QColor m_color;
};

// A selectable chip with the pattern's name.
class Chip : public QAbstractButton
{
public:
    Chip(const QString &label, QWidget *parent) : QAbstractButton(parent)
    {
        setText(label);
        setCheckable(false);
        setFont(Fonts::inter(13, QFont::Medium));
        setCursor(Qt::PointingHandCursor);
        setAttribute(Qt::WA_Hover);
        setFocusPolicy(Qt::TabFocus);
    }
    bool selected = false;
    // The text's width plus 16 on each side, plus another 16 when selected for the check mark; for
    // example, text 40 pixels wide gives 72 by 34, or 88 by 34 when selected.
    QSize sizeHint() const override
    {
        const int advance = fontMetrics().horizontalAdvance(text());
        return QSize(advance + (selected ? 48 : 32), 34);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
        const bool dark = ThemeStyle::isDark(palette());
        const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        // Selection wins over hover: a selected chip keeps its amber tint under the mouse, and
        // only unselected chips lighten.
        QColor fill =
            selected ? QColor(0xFF, 0xC1, 0x07, 60) : (dark ? QColor(255, 255, 255, 14) : QColor(Qt::white));
        if (underMouse() && !selected)
            fill = dark ? QColor(255, 255, 255, 28) : QColor(0xF5, 0xF5, 0xF5);
        const QColor edge = selected ? kAmber : (dark ? QColor(255, 255, 255, 40) : QColor(0, 0, 0, 30));
        p.setPen(QPen(edge, hasFocus() ? 2 : 1));
        p.setBrush(fill);
        p.drawRoundedRect(r, r.height() / 2, r.height() / 2);
        const QColor text = dark ? QColor(0xF2, 0xF2, 0xF4) : QColor(0x1C, 0x1C, 0x1E);
        QRectF textRect = r;
        if (selected) {
            // A check mark in front of the selected chip's name.
            QPen check(text, 1.8);
            check.setCapStyle(Qt::RoundCap);
            p.setPen(check);
            // The tick starts 14 pixels in, dips 4 down, and rises to 11 pixels in; the text is
            // then centred in the part to the right of 16 pixels.
            const QPointF o(r.left() + 14, r.center().y());
            p.drawPolyline(QList<QPointF>{o + QPointF(0, 0), o + QPointF(4, 4), o + QPointF(11, -4)});
            textRect.setLeft(r.left() + 16);
        }
        p.setPen(text);
        p.setFont(font());
        p.drawText(textRect, Qt::AlignCenter, this->text());
    }
};
} // namespace

const QList<QRgb> &RoomDesignPicker::palette()
{
    // Every entry has alpha FF, so `colorText` always gives eight digits for these colours.
    static const QList<QRgb> colors{0xFF2196F3, 0xFFF44336, 0xFF4CAF50, 0xFF9C27B0, 0xFFFF9800,
                                    0xFF009688, 0xFFE91E63, 0xFF3F51B5, 0xFFFFC107, 0xFF1A1A1B};
    return colors;
}

const QStringList &RoomDesignPicker::patterns()
{
    static const QStringList names{QStringLiteral("circle"), QStringLiteral("dots"),
                                   QStringLiteral("stripes"), QStringLiteral("gradient")};
    return names;
}

QString RoomDesignPicker::colorText(QRgb argb)
{
    // Base 16 with no padding or prefix, in lower case; for example, 0xFF2196F3 becomes
    // "ff2196f3".
    return QString::number(quint32(argb), 16);
}

RoomDesignPicker::RoomDesignPicker(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("roomDesignPicker"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    // Qualified because the static `palette()` of this class hides `QWidget::palette()`.
    column->addWidget(sectionLabel(QStringLiteral("색상 팔레트"), ThemeStyle::isDark(QWidget::palette())));
    column->addSpacing(12);
    auto *swatches = new QWidget;
    swatches->setObjectName(QStringLiteral("colorPicker"));
    auto *flow = new FlowLayout(Gap, Gap, swatches);
    for (int i = 0; i < palette().size(); ++i) {
        auto *swatch = new Swatch(palette().at(i), swatches);
        swatch->setObjectName(QStringLiteral("colorSwatch_%1").arg(i));
        const QString color = colorText(palette().at(i));
        swatch->setToolTip(QStringLiteral("#") + color);
        // The colour text is captured by value, so each swatch's lambda emits its own colour.
        connect(swatch, &QAbstractButton::clicked, this, [this, color]() {
            Haptics::lightImpact();
            Q_EMIT colorChosen(color);
        });
        flow->addWidget(swatch);
        m_swatches << swatch;
    }
    column->addWidget(swatches);
    column->addSpacing(32);

    column->addWidget(sectionLabel(QStringLiteral("배경 패턴"), ThemeStyle::isDark(QWidget::palette())));
    column->addSpacing(12);
    auto *chips = new QWidget;
    chips->setObjectName(QStringLiteral("patternPicker"));
    auto *chipFlow = new FlowLayout(Gap, 8, chips);
    for (const QString &pattern : patterns()) {
        auto *chip = new Chip(pattern, chips);
        chip->setObjectName(QStringLiteral("patternChip_") + pattern);
        connect(chip, &QAbstractButton::clicked, this, [this, pattern]() {
            Haptics::lightImpact();
            Q_EMIT patternChosen(pattern);
        });
        chipFlow->addWidget(chip);
        m_chips << chip;
    }
    column->addWidget(chips);
}

QWidget *RoomDesignPicker::sectionLabel(const QString &text, bool dark)
{
    auto *label = new QLabel(text);
    label->setObjectName(QStringLiteral("sectionLabel"));
    label->setFont(Fonts::outfit(14, QFont::Bold));
    label->setStyleSheet(dark ? QStringLiteral("color: #BDBDBD; background: transparent;")
                              : QStringLiteral("color: #616161; background: transparent;"));
    return label;
}

void RoomDesignPicker::setDesign(const QString &design)
{
    for (QAbstractButton *button : std::as_const(m_chips)) {
        auto *chip = static_cast<Chip *>(button);
        // A prefix test, so a design such as "dots:ff2196f3" marks the "dots" chip; a design that
        // begins with no pattern name leaves every chip unmarked.
        const bool selected = design.startsWith(chip->text());
        // The dynamic property is written on each call; size and repaint are only redone when the
        // mark changes.
        chip->setProperty("selected", selected);
        if (chip->selected != selected) {
            chip->selected = selected;
            // The width in `sizeHint` depends on `selected`, so the flow layout has to be told to
            // measure the chip again.
            chip->updateGeometry();
            chip->update();
        }
    }
}

QAbstractButton *RoomDesignPicker::swatch(int index) const
{
    // `value` gives nullptr for an index outside the palette.
    return m_swatches.value(index);
}

QAbstractButton *RoomDesignPicker::chip(const QString &pattern) const
{
    // An exact match on the chip text; an unknown pattern gives nullptr.
    for (QAbstractButton *chip : m_chips)
        if (chip->text() == pattern)
            return chip;
    return nullptr;
}
