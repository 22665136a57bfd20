/*
 * Builds the menu header from layouts. A picture sits on the left, either the app icon cropped
 * into a circle or a RoomProfileWidget. Beside it is a column with the title line (the title label
 * and an optional edit button) and an optional subtitle. recolor sets the label colours and the
 * edit icon from the palette's theme, at construction and on each palette change, while paintEvent
 * fills the background with the matching colour. resizeEvent passes the wrapped title's height to
 * the minimum height so parent layouts make room for it.
 */
#include "components/MenuHeaderBrick.h"

#include "components/RoomProfileWidget.h"
#include "ui/Fonts.h"
#include "ui/Icons.h"
#include "ui/Resources.h"
#include "ui/ThemeStyle.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QResizeEvent>
#include <QToolButton>
#include <QVBoxLayout>
#include <utility>

namespace {
// The pixmap is built once, on the first call, after ensureAppResources has run. A null result
// makes the disc fall back to a flat fill.
const QPixmap &appIcon()
{
    ensureAppResources();
    static const QPixmap icon(QStringLiteral(":/assets/icon/app_icon.png"));
    return icon;
}

// The app icon in a circle, cropped to fill it.
class AppIconDisc : public QWidget
{
public:
    explicit AppIconDisc(int size)
    {
        setObjectName(QStringLiteral("menuHeaderAppIcon"));
        setFixedSize(size, size);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
        const QRectF circle(rect());
        QPainterPath clip;
        clip.addEllipse(circle);
        // Everything drawn after the clip, the fallback fill included, is cut to the circle.
        p.setClipPath(clip);
        const QPixmap &icon = appIcon();
        if (icon.isNull()) {
            p.fillRect(circle, QColor(0xFF, 0xC1, 0x07));
            return;
        }
        // The shorter side fits the circle, the longer one is cut evenly.
        const QSizeF scaled = QSizeF(icon.size()).scaled(circle.size(), Qt::KeepAspectRatioByExpanding);
        const QRectF target(circle.center().x() - scaled.width() / 2,
                            circle.center().y() - scaled.height() / 2, scaled.width(), scaled.height());
        p.drawPixmap(target, icon, QRectF(icon.rect()));
    }
};
} // namespace

MenuHeaderBrick::MenuHeaderBrick(QString title, QString subtitle, QString profile,
                                 std::function<void()> onEdit, bool showAppIcon, QWidget *parent)
    : QWidget(parent), m_title(std::move(title)), m_subtitle(std::move(subtitle)),
      m_profile(std::move(profile)), m_onEdit(std::move(onEdit)), m_showAppIcon(showAppIcon),
      m_titleLabel(new QLabel(m_title))
{
    setObjectName(QStringLiteral("menuHeaderBrick"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Minimum);

    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(PaddingH, PaddingTop, PaddingH, PaddingBottom);
    row->setSpacing(PictureGap);
    // Only the room picture is kept in m_picture, so roomPicture() stays null when the app icon is
    // shown.
    if (m_showAppIcon) {
        row->addWidget(new AppIconDisc(PictureSize), 0, Qt::AlignVCenter);
    } else {
        m_picture = new RoomProfileWidget(m_profile, m_title, PictureSize);
        m_picture->setObjectName(QStringLiteral("menuHeaderPicture"));
        m_picture->setFixedSize(PictureSize, PictureSize);
        row->addWidget(m_picture, 0, Qt::AlignVCenter);
    }

    auto *column = new QVBoxLayout;
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(SubtitleGap);
    auto *titleLine = new QHBoxLayout;
    titleLine->setContentsMargins(0, 0, 0, 0);
    titleLine->setSpacing(4);
    QFont titleFont = Fonts::outfit(20, QFont::Black);
    titleFont.setLetterSpacing(QFont::AbsoluteSpacing, -0.5);
    m_titleLabel->setObjectName(QStringLiteral("menuHeaderTitle"));
    m_titleLabel->setFont(titleFont);
    m_titleLabel->setWordWrap(true);
    titleLine->addWidget(m_titleLabel, 1);
    if (m_onEdit) {
        m_edit = new QToolButton;
        m_edit->setObjectName(QStringLiteral("menuHeaderEdit"));
        m_edit->setToolTip(QStringLiteral("편집"));
        m_edit->setAutoRaise(true);
        m_edit->setCursor(Qt::PointingHandCursor);
        m_edit->setIconSize(QSize(EditIconSize, EditIconSize));
        // The button is 26 × 26: the 18-unit icon plus 4 units on each side.
        m_edit->setFixedSize(EditIconSize + 8, EditIconSize + 8);
        m_edit->setStyleSheet(QStringLiteral("QToolButton { border: none; background: transparent; }"));
        connect(m_edit, &QToolButton::clicked, this, [this]() {
            if (m_onEdit)
                m_onEdit();
        });
        titleLine->addWidget(m_edit, 0, Qt::AlignVCenter);
    }
    column->addLayout(titleLine);
    if (!m_subtitle.isEmpty()) {
        m_subtitleLabel = new QLabel(m_subtitle);
        m_subtitleLabel->setObjectName(QStringLiteral("menuHeaderSubtitle"));
        m_subtitleLabel->setFont(Fonts::inter(12));
        m_subtitleLabel->setWordWrap(true);
        column->addWidget(m_subtitleLabel);
    }
    // Centred against the picture by stretches: an aligned layout item would get its one-line height.
    column->insertStretch(0, 1);
    column->addStretch(1);
    // The column gets all the width left beside the picture, which is the width the title wraps
    // at.
    row->addLayout(column, 1);
    // Runs once here so the labels have their colours before the first show; the PaletteChange
    // handler repeats it later.
    recolor();
}

QColor MenuHeaderBrick::backgroundFor(bool dark)
{
    return dark ? QColor(0x0D, 0x0D, 0x0D) : QColor(0xFA, 0xF9, 0xF6);
}

QColor MenuHeaderBrick::titleColorFor(bool dark)
{
    return dark ? QColor(Qt::white) : QColor(0x1C, 0x1C, 0x1E);
}

QColor MenuHeaderBrick::subtitleColorFor(bool dark)
{
    return dark ? QColor(255, 255, 255, 138) : QColor(0x9E, 0x9E, 0x9E);
}

bool MenuHeaderBrick::isDark() const
{
    return ThemeStyle::isDark(palette());
}

void MenuHeaderBrick::recolor()
{
    const bool dark = isDark();
    // Style sheets, because the application's style sheet keeps palettes from reaching children.
    m_titleLabel->setStyleSheet(
        QStringLiteral("color: %1; background: transparent;").arg(titleColorFor(dark).name(QColor::HexArgb)));
    if (m_subtitleLabel)
        m_subtitleLabel->setStyleSheet(QStringLiteral("color: %1; background: transparent;")
                                           .arg(subtitleColorFor(dark).name(QColor::HexArgb)));
    if (m_edit) {
        QColor c = titleColorFor(dark);
        // The edit icon is the title colour at 80 % opacity, rebuilt on every recolor.
        c.setAlphaF(0.8f);
        m_edit->setIcon(Icons::icon(QStringLiteral("edit"), c, EditIconSize));
    }
}

void MenuHeaderBrick::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    // The base handler runs first. A palette change then recolours the labels and repaints the
    // background.
    if (event->type() == QEvent::PaletteChange) {
        recolor();
        update();
    }
}

void MenuHeaderBrick::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), backgroundFor(isDark()));
}

void MenuHeaderBrick::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // Parent layouts size this block by its hint, which knows nothing of a title that wraps at
    // this width; the minimum height carries the wrapped height to them.
    const int needed = heightForWidth(width());
    if (needed > 0 && needed != minimumHeight())
        setMinimumHeight(needed);
}
