/*
 * Draws a fixed-height strip with the app icon, then either the room's notice or a rotating tip,
 * and turns a left-button press and release into a room tap. A timer calls advanceTip, which moves
 * the tip index and animates m_pagePosition; that animation's value changes trigger repaints.
 * paintEvent draws the page or pages under the content box through paintText, which reads wrapped,
 * pre-shaped lines from m_lineCache. The cache is keyed by pixel size and text, so resizes and
 * font changes clear it. Palette changes reload the icon through readTheme.
 */
#include "components/AnnouncementBanner.h"
#include "ui/Resources.h"

#include "ui/Fonts.h"

#include <QFontMetricsF>
#include <QMouseEvent>
#include <QPainter>
#include <QTextLayout>
#include <QVariantAnimation>
#include <QtMath>
#include <cmath>

namespace {
const QColor kAmber(0xFF, 0xC1, 0x07);
const QColor kInk(0x1A, 0x1A, 0x1B);

constexpr int kIconSize = 20;
constexpr int kIconPadding = 14;
constexpr int kTrailingSpace = 16;
constexpr int kTipPixelSize = 13;
constexpr int kNoticePixelSize = 14;
constexpr double kLineHeight = 1.3;
constexpr int kMaxLines = 2;
constexpr int kRippleMs = 450;

QColor withAlpha(QColor c, double alpha)
{
    c.setAlphaF(float(alpha));
    return c;
}

// Drawn at twice the shown size so it stays sharp on high-density screens.
QImage loadIcon(bool tinted)
{
    // The resource must be registered before the QImage constructor can read the path.
    ensureAppResources();
    QImage icon = QImage(QStringLiteral(":/assets/icon/app_icon.png"))
                      .scaled(2 * kIconSize, 2 * kIconSize, Qt::KeepAspectRatio, Qt::SmoothTransformation)
                      .convertToFormat(QImage::Format_ARGB32);
    if (tinted && !icon.isNull()) {
        // An accent-coloured glyph of the icon. The icon is an opaque amber tile, so filling its
        // shape would give a plain square: the drawing on it (the white speech bubble) is what is
        // kept, in amber, and the saturated tile behind it becomes transparent.
        for (int y = 0; y < icon.height(); ++y) {
            auto *row = reinterpret_cast<QRgb *>(icon.scanLine(y));
            for (int x = 0; x < icon.width(); ++x) {
                const QColor c = QColor::fromRgba(row[x]);
                // Unsaturated parts (the white bubble) become ink; the amber tile (saturation well
                // above 0.6 across its gradient) becomes transparent.
                const float ink = c.alphaF() * qBound(0.0f, (0.6f - c.hsvSaturationF()) / 0.4f, 1.0f);
                QColor out = kAmber;
                out.setAlphaF(qBound(0.0f, ink, 1.0f));
                row[x] = out.rgba();
            }
        }
    }
    // The pixel loop needs straight ARGB32 so QColor reads true channels; the premultiplied result
    // is the format QPainter draws fastest.
    return icon.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}
} // namespace

AnnouncementBanner::AnnouncementBanner(std::optional<MemoRoom> room, QWidget *parent)
    : QWidget(parent), m_room(std::move(room)), m_tipSlide(new QVariantAnimation(this)),
      m_ripple(new QVariantAnimation(this))
{
    setObjectName(QStringLiteral("announcementBanner"));
    setFixedHeight(BannerHeight);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // Only a banner with a room emits noticeTapped, so only then does it show a pointing cursor.
    setCursor(m_room ? Qt::PointingHandCursor : Qt::ArrowCursor);

    m_tipSlide->setObjectName(QStringLiteral("tipSlide"));
    m_tipSlide->setEasingCurve(slideCurve());
    // The slide animation drives m_pagePosition directly; paintEvent reads that value to place the
    // tip pages.
    connect(m_tipSlide, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        m_pagePosition = value.toDouble();
        update();
    });

    m_ripple->setStartValue(0.0);
    m_ripple->setEndValue(1.0);
    m_ripple->setDuration(kRippleMs);
    m_ripple->setEasingCurve(QEasingCurve::OutCubic);
    // Each ripple frame only repaints; paintEvent reads currentValue itself.
    connect(m_ripple, &QVariantAnimation::valueChanged, this, [this] { update(); });

    // Runs before any paint, so m_dark and m_icon are set when the first frame is drawn.
    readTheme();
    _startTimer();
}

const QStringList &AnnouncementBanner::tips()
{
    static const QStringList list = {
        QStringLiteral("💡 메모는 기억하는 것이 아니라, 잊기 위해 하는 것입니다."),
        QStringLiteral("📚 한 달 전의 기록을 다시 읽으면 복리 지식이 쌓입니다."),
        QStringLiteral("🏷️ 태그를 너무 세분화하지 마세요. 검색이 더 정확합니다."),
        QStringLiteral("🧠 보관소는 나의 두 번째 뇌입니다. 정원처럼 가꾸세요."),
        QStringLiteral("📱 길에서 떠오른 영감은 10초 안에 음성으로 저장하세요."),
        QStringLiteral("📎 관련 있는 링크는 하나의 보관소에 모아 맥락을 유지하세요."),
        QStringLiteral("🖼️ 텍스트보다 이미지가 6만 배 더 빠르게 뇌에 전달됩니다."),
        QStringLiteral("🔗 지식 갤럭시 뷰를 통해 아이디어 사이의 연결점을 찾으세요."),
        QStringLiteral("📅 지식 캘린더는 당신의 사고가 어떻게 성장했는지 보여줍니다."),
        QStringLiteral("🔒 중요한 지식은 생체 보안으로 안전하게 봉인하세요."),
        QStringLiteral("✍️ 짧은 메모라도 날짜와 함께 기록하는 습관이 중요합니다."),
        QStringLiteral("🎧 음성 지식 수확은 운전 중이나 걷는 중에도 가능합니다."),
        QStringLiteral("🚀 미렐메모를 통해 당신의 아이디어를 현실로 만드세요."),
        QStringLiteral("🔎 검색의 힘을 믿으세요. 인덱싱은 미렐메모가 알아서 합니다."),
        QStringLiteral("🌱 작은 지식 파편들이 모여 거대한 통찰의 성좌가 됩니다."),
        QStringLiteral("📤 배운 것을 타인에게 공유할 때 지식은 비로소 완성됩니다."),
        QStringLiteral("🌗 다크 모드는 밤샘 지식 수확에도 눈의 건강을 지켜줍니다."),
        QStringLiteral("💎 기록의 가치는 시간이 흐를수록 더 밝게 빛납니다."),
        QStringLiteral("🎨 보관소 커버를 디자인하여 개성 있는 지식 정원을 만드세요."),
        QStringLiteral("🌊 흐르는 생각의 강에서 금조각 같은 영감을 건져 올리세요."),
    };
    return list;
}

QEasingCurve AnnouncementBanner::slideCurve()
{
    QEasingCurve curve(QEasingCurve::BezierSpline);
    curve.addCubicBezierSegment(QPointF(0.68, -0.55), QPointF(0.265, 1.55), QPointF(1.0, 1.0));
    return curve;
}

void AnnouncementBanner::_startTimer()
{
    m_tipTimer.setInterval(DefaultTipIntervalMs);
    // Connected here once, from the constructor; setTipIntervalMs only restarts the same timer.
    connect(&m_tipTimer, &QTimer::timeout, this, &AnnouncementBanner::advanceTip);
    m_tipTimer.start();
}

void AnnouncementBanner::setTipIntervalMs(int ms)
{
    // start(ms) also resets the running countdown, so the next tip comes a full interval after the
    // call. A value of 0 or a negative value becomes 1 ms.
    m_tipTimer.start(qMax(1, ms));
}

void AnnouncementBanner::setSlideDurationMs(int ms)
{
    // Zero is kept as a distinct value: advanceTip then jumps straight to the next page with no
    // animation.
    m_slideDurationMs = qMax(0, ms);
}

void AnnouncementBanner::setRoom(std::optional<MemoRoom> room)
{
    m_room = std::move(room);
    setCursor(m_room ? Qt::PointingHandCursor : Qt::ArrowCursor);
    if (showsNotice()) {
        // The tip pages leave the screen; when they come back they show the current tip at rest.
        m_tipSlide->stop();
        // Snapping to the index avoids showing a half-finished slide when the notice goes away
        // later.
        m_pagePosition = m_tipIndex;
    }
    update();
}

bool AnnouncementBanner::showsNotice() const
{
    return m_room && m_room->notice && !m_room->notice->isEmpty();
}

QString AnnouncementBanner::currentText() const
{
    return showsNotice() ? *m_room->notice : tips().at(m_tipIndex);
}

void AnnouncementBanner::advanceTip()
{
    // While a notice shows, the index does not advance, so the same tip returns when the notice is
    // cleared.
    if (showsNotice())
        return;
    // Wraps at the end of the list. With 20 tips, index 19 goes to 0.
    m_tipIndex = (m_tipIndex + 1) % int(tips().size());
    m_tipSlide->stop();
    // A hidden widget would not see the animation, so the position snaps instead.
    if (m_slideDurationMs == 0 || !isVisible()) {
        m_pagePosition = m_tipIndex;
        update();
        return;
    }
    // From the last tip this runs back over all pages to the first.
    m_tipSlide->setDuration(m_slideDurationMs);
    // Starts from the current, possibly fractional, position, so a tick during a running slide
    // continues from where the pages are. From 19.0 to 0.0 the position passes every page in
    // between.
    m_tipSlide->setStartValue(m_pagePosition);
    m_tipSlide->setEndValue(double(m_tipIndex));
    m_tipSlide->start();
}

QSize AnnouncementBanner::sizeHint() const
{
    return {430, BannerHeight};
}

QSize AnnouncementBanner::minimumSizeHint() const
{
    // The icon, its padding on both sides and the trailing space: 14*2 + 20 + 16 = 64 pixels.
    return {kIconPadding * 2 + kIconSize + kTrailingSpace, BannerHeight};
}

void AnnouncementBanner::readTheme()
{
    // Window colours with HSL lightness below 128 count as dark.
    const bool dark = palette().color(QPalette::Window).lightness() < 128;
    // m_icon is null on the first call, so the icon is always loaded once even when m_dark already
    // matches.
    if (dark == m_dark && !m_icon.isNull())
        return;
    m_dark = dark;
    m_icon = loadIcon(dark);
}

void AnnouncementBanner::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange) {
        readTheme();
        update();
    } else if (event->type() == QEvent::FontChange) {
        // Cached lines hold shaped glyphs, so they must be rebuilt after a font change.
        m_lineCache.clear();
    }
}

void AnnouncementBanner::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // Line breaks depend on the content width, so a resize makes every cached entry stale.
    m_lineCache.clear();
}

// The row above the bottom line: icon with its padding, then the text up to the trailing space.
QRectF AnnouncementBanner::contentRect() const
{
    // For the constants above, left = 48. At the 430-pixel hint width the text box is 430 - 48 -
    // 16 = 366 pixels wide. Its height stops above the 1-pixel bottom line.
    const double left = kIconPadding * 2 + kIconSize;
    return QRectF(left, 0, qMax(0.0, width() - left - kTrailingSpace), height() - 1);
}

const AnnouncementBanner::Lines &AnnouncementBanner::linesFor(const QString &text, int pixelSize) const
{
    // Notices and tips are drawn at different pixel sizes, so the size is part of the key.
    const QString key = QString::number(pixelSize) + QLatin1Char('|') + text;
    auto found = m_lineCache.constFind(key);
    if (found != m_lineCache.constEnd())
        return *found;

    const QFont font = Fonts::inter(pixelSize, QFont::Bold);
    const double width = contentRect().width();
    QString flowing = text;
    // QTextLayout breaks at LineSeparator but not at '\n', so the text's own line breaks are kept
    // this way.
    flowing.replace(QLatin1Char('\n'), QChar::LineSeparator);
    QTextLayout layout(flowing, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    QList<QTextLine> lines;
    // Up to kMaxLines + 1 lines are laid out; the extra line only shows whether the text overflows
    // two lines.
    while (lines.size() <= kMaxLines) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        line.setLineWidth(width);
        lines << line;
    }
    layout.endLayout();

    auto lineText = [&flowing](const QTextLine &line) {
        QString s = flowing.mid(line.textStart(), line.textLength());
        s.remove(QChar::LineSeparator);
        return s;
    };
    QStringList shown;
    if (!lines.isEmpty())
        shown << lineText(lines[0]);
    // With one line only the first is shown, and with none the result stays empty.
    if (lines.size() == kMaxLines) {
        shown << lineText(lines[1]);
    } else if (lines.size() > kMaxLines) {
        // More than fits: the second line takes what remains and ends in an ellipsis.
        QString rest = flowing.mid(lines[1].textStart());
        rest.replace(QChar::LineSeparator, QLatin1Char(' '));
        // Line breaks become spaces so that the elided tail reads as one line.
        shown << QFontMetricsF(font).elidedText(rest, Qt::ElideRight, width);
    }

    Lines result;
    for (const QString &line : shown) {
        // Each shown line is shaped again on its own. Its glyph runs then start at that line's own
        // origin, and the elided text gets glyphs for its ellipsis.
        QTextLayout single(line, font);
        single.beginLayout();
        QTextLine shaped = single.createLine();
        single.endLayout();
        if (shaped.isValid())
            result.shaped << ShapedLine{single.glyphRuns(), shaped.ascent()};
    }
    // The entry is kept until the next resize or font change.
    return *m_lineCache.insert(key, result);
}

void AnnouncementBanner::paintText(QPainter &painter, const QRectF &box, const QString &text,
                                   int pixelSize) const
{
    const Lines &lines = linesFor(text, pixelSize);
    const QFontMetricsF metrics(Fonts::inter(pixelSize, QFont::Bold));
    const double lineBox = kLineHeight * pixelSize;
    // The block of lines is centred vertically in the box. Two 13-pixel lines have 16.9-pixel line
    // boxes, so the block starts 16.9 above the box centre.
    const double top = box.center().y() - lines.shaped.size() * lineBox / 2;
    // The taller line box is shared above and below the glyphs in proportion to ascent and descent.
    const double baseline = lineBox * metrics.ascent() / (metrics.ascent() + metrics.descent());
    for (qsizetype i = 0; i < lines.shaped.size(); ++i) {
        const ShapedLine &line = lines.shaped[i];
        // Glyph run positions already include the line's ascent. Subtracting it puts the baseline
        // at the computed baseline.
        const QPointF origin(box.left(), top + i * lineBox + baseline - line.ascent);
        for (const QGlyphRun &run : line.runs)
            painter.drawGlyphRun(origin, run);
    }
}

void AnnouncementBanner::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.setRenderHint(QPainter::TextAntialiasing);

    // A faint amber wash, slightly stronger in the dark look. The next fill draws the 1-pixel
    // bottom line.
    painter.fillRect(rect(), withAlpha(kAmber, m_dark ? 0.12 : 0.08));
    painter.fillRect(QRectF(0, height() - 1, width(), 1), withAlpha(kAmber, m_dark ? 0.20 : 0.15));

    const QColor ink = m_dark ? withAlpha(kAmber, 0.95) : withAlpha(kInk, 0.80);
    if (m_ripple->state() == QAbstractAnimation::Running) {
        const double t = m_ripple->currentValue().toDouble();
        // Using the diagonal as the radius means the circle covers the whole strip at t = 1,
        // wherever the press was. Its alpha fades from 0.12 of the ink to 0.
        const double reach = std::hypot(double(width()), double(height()));
        painter.save();
        painter.setClipRect(rect());
        painter.setPen(Qt::NoPen);
        painter.setBrush(withAlpha(ink, 0.12 * (1.0 - t)));
        painter.drawEllipse(m_rippleCentre, reach * t, reach * t);
        painter.restore();
    }

    // Centred in the area above the bottom line: (58 - 1 - 20) / 2 = 18.5.
    const double iconTop = (height() - 1 - kIconSize) / 2.0;
    painter.drawImage(QRectF(kIconPadding, iconTop, kIconSize, kIconSize), m_icon);

    const QRectF content = contentRect();
    painter.setPen(ink);
    if (showsNotice()) {
        // A notice is drawn straight into the content box with no clip, because it never slides.
        paintText(painter, content, *m_room->notice, kNoticePixelSize);
        return;
    }
    // The tip pages are stacked vertically; only the one or two under the content box are drawn.
    painter.setClipRect(content);
    const double pageHeight = content.height();
    // At position 3.4, pages 3 and 4 are drawn, offset by -0.4 and +0.6 of the page height.
    const int firstPage = qFloor(m_pagePosition);
    for (int page = firstPage; page <= firstPage + 1; ++page) {
        // The curve dips below its start and overshoots its end. The position can therefore fall
        // below 0 or pass the last index, and those pages do not exist.
        if (page < 0 || page >= tips().size())
            continue;
        const QRectF box = content.translated(0, (page - m_pagePosition) * pageHeight);
        paintText(painter, box, tips().at(page), kTipPixelSize);
    }
}

void AnnouncementBanner::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    m_pressed = true;
    // A new press restarts the ripple from the new point, even while an earlier ripple is still
    // running.
    m_rippleCentre = event->position();
    m_ripple->stop();
    m_ripple->start();
    event->accept();
}

void AnnouncementBanner::mouseReleaseEvent(QMouseEvent *event)
{
    // m_pressed makes sure only a release that follows this widget's own left press is handled
    // here.
    if (event->button() != Qt::LeftButton || !m_pressed) {
        QWidget::mouseReleaseEvent(event);
        return;
    }
    m_pressed = false;
    event->accept();
    // Without a room there is nothing to open.
    if (m_room && rect().contains(event->position().toPoint()))
        Q_EMIT noticeTapped(m_room->id);
}
