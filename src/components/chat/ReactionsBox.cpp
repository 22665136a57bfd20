/*
 * Lays out comma-separated reaction pieces as a wrapping row inside a rounded box. Each piece's
 * natural size is measured once at construction, and place() flows the pieces left to right,
 * starting a new line when the next one would overflow the inner width. heightForWidth, sizeHint
 * and paintEvent all call place with a width, so size and drawing follow the same layout.
 */
#include "components/chat/ReactionsBox.h"

#include "ui/Fonts.h"
#include "ui/ThemeStyle.h"

#include <QPainter>

namespace {
// Used as a width so that a piece is measured and drawn without wrapping.
constexpr int kUnbounded = 100000;
}

ReactionsBox::ReactionsBox(const QString &reactions, QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("reactions"));
    setAttribute(Qt::WA_TranslucentBackground);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    const QFont font = Fonts::emoji(12);
    for (const QString &piece : split(reactions)) {
        m_pieces.emplace_back(piece, font);
        const WrappedText &text = m_pieces.back();
        // m_sizes follows the order of m_pieces, so an index in one matches the other.
        m_sizes.append(QSize(text.naturalWidth(kUnbounded), text.height(kUnbounded)));
    }
}

QStringList ReactionsBox::split(const QString &reactions)
{
    // Empty parts are kept, so an empty string gives one empty piece and ",," gives three, each
    // still taking a slot and a Gap.
    return reactions.split(QLatin1Char(','));
}

QStringList ReactionsBox::pieces() const
{
    QStringList out;
    for (const WrappedText &piece : m_pieces)
        out << piece.text();
    return out;
}

QList<ReactionsBox::Placed> ReactionsBox::place(int width, int *height) const
{
    const int inner = qMax(0, width - 2 * PaddingX);
    QList<Placed> placed;
    int x = 0;
    int y = 0;
    int lineHeight = 0;
    for (int i = 0; i < m_sizes.size(); ++i) {
        const QSize size = m_sizes.at(i);
        // The first piece on a line never moves down, so a piece wider than the inner width
        // overflows instead. With inner 100 and pieces 60 and 50 wide, the second one needs 60 +
        // Gap + 50 > 100 and starts a new line at x 0.
        if (x > 0 && x + Gap + size.width() > inner) {
            y += lineHeight;
            x = 0;
            lineHeight = 0;
        }
        if (x > 0)
            x += Gap;
        placed.append(Placed{i, QPoint(PaddingX + x, PaddingY + y)});
        x += size.width();
        lineHeight = qMax(lineHeight, size.height());
    }
    *height = PaddingY + y + lineHeight + PaddingY;
    return placed;
}

int ReactionsBox::naturalWidth(int maxWidth) const
{
    int w = 0;
    for (const QSize &size : m_sizes)
        w += (w > 0 ? Gap : 0) + size.width();
    // The width of everything on one line plus the side padding, capped at maxWidth.
    return qMin(maxWidth, w + 2 * PaddingX);
}

int ReactionsBox::heightForWidth(int width) const
{
    int h = 0;
    place(width, &h);
    return h;
}

QSize ReactionsBox::sizeHint() const
{
    const int w = naturalWidth(kUnbounded);
    return QSize(w, heightForWidth(w));
}

void ReactionsBox::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    const MirelTheme theme = ThemeStyle::themeOf(palette());
    QColor border = theme.dark ? QColor(0x49, 0x45, 0x4F) : QColor(0xCA, 0xC4, 0xD0);
    // The border is drawn at 5 % opacity, so it is only faintly visible.
    border.setAlphaF(0.05f);
    p.setPen(QPen(border, 1.0));
    p.setBrush(palette().color(QPalette::Base));
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), Radius, Radius);

    int h = 0;
    p.setPen(theme.bodyLarge);
    // The clip keeps a piece that overflows from painting into the side padding.
    p.setClipRect(rect().adjusted(PaddingX, 0, -PaddingX, 0));
    for (const Placed &placed : place(width(), &h))
        m_pieces[size_t(placed.piece)].draw(p, placed.at, kUnbounded);
}
