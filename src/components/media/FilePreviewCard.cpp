/*
 * Draws a file item as a white, bordered box holding a file icon and the file name, and opens the
 * file outside the app when the box is tapped. Two measurements, contentHeight and neededWidth,
 * feed boxRect, the size hints and paintEvent alike, so the box that is drawn and the size that is
 * reported always agree. A left press inside the box arms a tap and the matching release completes
 * it. A completed tap starts the openFile coroutine, which resolves the full path, hands it to the
 * desktop and reports the outcome through opened.
 */
#include "components/media/FilePreviewCard.h"

#include "components/media/MediaPaint.h"
#include "platform/Haptics.h"
#include "ui/Fonts.h"
#include "ui/Icons.h"
#include "ui/OpenOutside.h"
#include "utils/ImageUtil.h"

#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QUrl>

namespace {
// Greatest press-to-release movement, in Manhattan pixels, that still counts as a tap. For
// example, moving 6 right and 3 down (9) is a tap, while 6 and 5 (11) is not.
constexpr int kTapSlop = 10;

QFont nameFont()
{
    return Fonts::inter(13, QFont::DemiBold);
}
} // namespace

// m_fileName is computed from m_filePath after the move. This works only because m_filePath is
// declared before m_fileName, so it is initialized first.
FilePreviewCard::FilePreviewCard(QString filePath, QWidget *parent)
    : QWidget(parent), m_filePath(std::move(filePath)), m_fileName(nameOf(m_filePath))
{
    setObjectName(QStringLiteral("filePreviewCard"));
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    Fonts::ensureLoaded();
}

QString FilePreviewCard::nameOf(const QString &path)
{
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    return slash < 0 ? path : path.mid(slash + 1);
}

int FilePreviewCard::contentHeight() const
{
    return qMax(IconSize, QFontMetrics(nameFont()).height());
}

int FilePreviewCard::neededWidth() const
{
    // The spare pixel matches the +1 in paintEvent's elide width, so a name that fits exactly is
    // not cut short by rounding.
    return PaddingX + IconSize + Gap + QFontMetrics(nameFont()).horizontalAdvance(m_fileName) + 1 + PaddingX;
}

QRectF FilePreviewCard::boxRect(int width) const
{
    // The box never grows past what its content needs, but it shrinks to the widget's width; its
    // height is fixed. For example, width 100 with a needed width of 180 gives a 100-wide box with
    // an elided name.
    return QRectF(0, 0, qMin(width, neededWidth()), contentHeight() + 2 * PaddingY);
}

// The height ignores the width because the name is elided to one line, never wrapped.
int FilePreviewCard::heightForWidth(int) const
{
    return contentHeight() + 2 * PaddingY;
}

QSize FilePreviewCard::sizeHint() const
{
    return {neededWidth(), heightForWidth(0)};
}

QSize FilePreviewCard::minimumSizeHint() const
{
    // Leaves room only for padding, icon and gap; at this width the name has zero space and is
    // elided away entirely.
    return {PaddingX + IconSize + Gap + PaddingX, heightForWidth(0)};
}

void FilePreviewCard::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    const QRectF box = boxRect(width());
    // A pen is stroked centred on the outline, so insetting by half its width keeps the whole
    // border inside the widget instead of half clipped at the edges.
    const qreal half = BorderWidth / 2;
    p.setPen(QPen(MediaPaint::BorderGrey, BorderWidth));
    p.setBrush(Qt::white);
    p.drawRoundedRect(box.adjusted(half, half, -half, -half), Radius, Radius);

    const qreal middle = box.center().y();
    Icons::draw(p, QRectF(box.left() + PaddingX, middle - IconSize / 2.0, IconSize, IconSize),
                QStringLiteral("insert_drive_file"), MediaPaint::MutedText);
    const qreal textLeft = box.left() + PaddingX + IconSize + Gap;
    // Clamped to 0 so that a box narrower than padding, icon and gap yields an empty name rather
    // than a negative width.
    const qreal textWidth = qMax<qreal>(0, box.right() - PaddingX - textLeft);
    const QFont font = nameFont();
    const QFontMetrics metrics(font);
    p.setFont(font);
    p.setPen(MediaPaint::CardText);
    p.drawText(QRectF(textLeft, middle - metrics.height() / 2.0, textWidth + 1, metrics.height()),
               Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
               metrics.elidedText(m_fileName, Qt::ElideRight, int(textWidth) + 1));
}

void FilePreviewCard::mousePressEvent(QMouseEvent *event)
{
    // The widget may be wider than the drawn box; presses beside the box are not treated as the
    // start of a tap.
    if (event->button() == Qt::LeftButton && boxRect(width()).contains(event->position())) {
        m_pressed = true;
        m_pressPos = event->position().toPoint();
    }
    QWidget::mousePressEvent(event);
}

void FilePreviewCard::mouseReleaseEvent(QMouseEvent *event)
{
    const bool tap = m_pressed && event->button() == Qt::LeftButton &&
                     boxRect(width()).contains(event->position()) &&
                     (event->position().toPoint() - m_pressPos).manhattanLength() <= kTapSlop;
    // Cleared on every release, so a later release with no press of its own is never taken for a
    // tap.
    m_pressed = false;
    if (tap)
        openFile();
    QWidget::mouseReleaseEvent(event);
}

QCoro::Task<> FilePreviewCard::openFile()
{
    Haptics::lightImpact();
    // The card can be deleted while getFullPath is awaited. The path is therefore copied before
    // suspending, and the guarded pointer is checked before the signal is emitted.
    QPointer<FilePreviewCard> self(this);
    const QString path = m_filePath;
    QString fullPath;
    try {
        fullPath = co_await ImageUtil::getFullPath(path);
    } catch (const std::exception &) {
        // No documents folder to resolve a bare name against: nothing to open.
        co_return;
    }
    // The card does not look for the file first: a missing one is the desktop's to report.
    const QUrl url = QUrl::fromLocalFile(fullPath);
    // ok reports whether the desktop accepted the file; the signal is sent only if the card still
    // exists.
    const bool ok = OpenOutside::file(self, fullPath);
    if (self)
        Q_EMIT self->opened(url, ok);
}
