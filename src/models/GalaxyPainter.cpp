/*
 * Paints a frame in two passes over the nodes sorted by depth. First come amber links between
 * rooms closer than LinkDistance in galaxy space, drawn into a link layer and laid down at once.
 * Then each node on screen is drawn as a disc (or as a cached blurred sprite for an out-of-focus
 * room) together with its label. paint() is const, yet it rewrites opacity and blur on the shared
 * node objects. An optional FrameLog gets each link and node drawn, with paintLabel() filling the
 * label fields.
 */
#include "models/GalaxyPainter.h"

#include "models/GalaxyLinkLayer.h"
#include "models/GalaxySpriteCache.h"

#include <QPainter>
#include <algorithm>
#include <cmath>

namespace {
const QColor kAmber(0xFF, 0xC1, 0x07);

QColor withAlpha(QColor color, int alpha)
{
    color.setAlpha(alpha);
    return color;
}
} // namespace

int GalaxyPainter::alphaOf(double fraction)
{
    // Example: 0.3 gives round(76.5) = 77; fractions outside [0, 1] clamp to 0 or 255.
    return std::clamp(int(std::round(fraction * 255.0)), 0, 255);
}

void GalaxyPainter::paint(QPainter &painter, const QSizeF &size, FrameLog *log) const
{
    // With no nodes nothing is drawn, not even the links.
    if (nodes.isEmpty())
        return;
    const double w = size.width();
    const double h = size.height();

    QList<GalaxyNode *> sorted;
    sorted.reserve(nodes.size());
    for (const GalaxyNodePtr &n : nodes) {
        // Opacity and blur must be fresh before the link and colour alphas below read them.
        n->updateVisibility();
        sorted.append(n.get());
    }
    // Farthest first, so that near points cover far ones.
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const GalaxyNode *a, const GalaxyNode *b) { return a->z > b->z; });

    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);

    // Links: only rooms take part, so the pairwise test grows with the rooms alone.
    QList<const GalaxyNode *> rooms;
    QList<QPointF> roomPoints;
    for (const GalaxyNode *n : sorted) {
        if (n->type == GalaxyNodeType::room) {
            rooms.append(n);
            roomPoints.append(n->project(offset, w, h, zoom, rotation));
        }
    }
    // Distances are compared squared, which avoids a square root.
    constexpr double limit = LinkDistance * LinkDistance;
    // One function-static layer keeps its image across frames and painters, so each frame only
    // clears last frame's rectangle.
    static GalaxyLinkLayer layer;
    // The layer takes the canvas size rounded up, at the device's pixel ratio (1 without a
    // device).
    layer.begin(QSize(int(std::ceil(w)), int(std::ceil(h))),
                painter.device() ? painter.device()->devicePixelRatioF() : 1.0);
    // Each unordered pair is tested once (j > i), by distance in 3D galaxy space rather than on
    // screen.
    for (qsizetype i = 0; i < rooms.size(); ++i) {
        const GalaxyNode *a = rooms[i];
        for (qsizetype j = i + 1; j < rooms.size(); ++j) {
            const GalaxyNode *b = rooms[j];
            const double dx = a->x - b->x, dy = a->y - b->y, dz = a->z - b->z;
            if (dx * dx + dy * dy + dz * dz >= limit)
                continue;
            // A link is as faint as its fainter end, at 30%: two fully opaque rooms give alpha 77.
            const int alpha = alphaOf(std::min(a->opacity, b->opacity) * 0.3);
            layer.addLine(roomPoints[i], roomPoints[j], kAmber, alpha, LinkWidth);
            if (log)
                log->links.append({a, b, alpha});
        }
    }
    // Links go down before any node, so nodes cover them.
    layer.paintOnto(painter);

    painter.setPen(Qt::NoPen);
    const double dpr = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    GalaxySpriteCache &sprites = m_sprites ? *m_sprites : GalaxySpriteCache::shared();
    for (const GalaxyNode *n : sorted) {
        const QPointF at = n->project(offset, w, h, zoom, rotation);
        // Nodes projected more than Margin outside the canvas are skipped and not logged.
        if (at.x() < -Margin || at.x() > w + Margin || at.y() < -Margin || at.y() > h + Margin)
            continue;
        const double s = n->perspective(zoom);
        const double radius = n->size * s;
        QColor color;
        switch (n->type) {
        case GalaxyNodeType::particle:
            color = withAlpha(Qt::white, alphaOf(n->opacity * 0.3));
            break;
        case GalaxyNodeType::memo:
            color = withAlpha(Qt::white, alphaOf(n->opacity * 0.7));
            break;
        case GalaxyNodeType::room:
            color = withAlpha(kAmber, alphaOf(n->opacity));
            break;
        }
        // Only rooms are ever blurred; blur on particles and memos is ignored.
        const bool blurred = n->type == GalaxyNodeType::room && n->blur > 0;
        if (blurred) {
            // A Gaussian-blurred disc: the opaque sprite, laid down at the fill's alpha.
            const QImage &disc = sprites.blurredDisc(radius, n->blur, withAlpha(kAmber, 255), dpr);
            // The sprite's pixel size over dpr gives its logical size, centred on the projected
            // point.
            const QSizeF logical(disc.width() / dpr, disc.height() / dpr);
            painter.setOpacity(color.alphaF());
            painter.drawImage(QRectF(at - QPointF(logical.width() / 2, logical.height() / 2), logical), disc);
            painter.setOpacity(1.0);
        } else if (radius > 0) {
            painter.setBrush(color);
            painter.drawEllipse(at, radius, radius);
        }

        DrawnNode drawn;
        drawn.node = n;
        drawn.at = at;
        drawn.radius = radius;
        drawn.alpha = color.alpha();
        drawn.blurred = blurred;
        // The DrawnNode is passed only when logging, and paintLabel() then fills its label fields.
        paintLabel(painter, *n, at, s, log ? &drawn : nullptr);
        if (log)
            log->nodes.append(drawn);
    }
    painter.restore();
}

void GalaxyPainter::paintLabel(QPainter &painter, const GalaxyNode &node, QPointF at, double s,
                               DrawnNode *drawn) const
{
    // Particles and unnamed nodes get no label; memos get one only above 0.75 opacity, that is,
    // depth under about 167.
    if (node.label.isEmpty() || node.type == GalaxyNodeType::particle)
        return;
    const bool room = node.type == GalaxyNodeType::room;
    if (!room && !(node.opacity > 0.75))
        return;
    // Room labels stay at least 40% visible at any depth. Font size grows with perspective: s =
    // 0.5 gives 15 px for a room and 9 px for a memo.
    const double a = room ? std::max(node.opacity, 0.4) : node.opacity;
    const double fontSize = room ? 10 * s + 10 : 6 * s + 6;
    const int weight = room ? 700 : 400;
    const double dpr = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    GalaxySpriteCache &sprites = m_sprites ? *m_sprites : GalaxySpriteCache::shared();
    const GalaxySpriteCache::Label &label = sprites.label(node.label, fontSize, weight, dpr);

    // The label is centred under the disc, 4 logical pixels below its scaled edge.
    const QPointF topLeft(at.x() - label.width / 2, at.y() + node.size * s + 4);
    // Both blurred sprites reach `margin` beyond the text, so their rectangle starts that far up
    // and left of the text's top-left.
    const auto spriteRect = [&label, dpr](const QImage &image, QPointF textTopLeft) {
        return QRectF(textTopLeft - QPointF(label.margin, label.margin),
                      QSizeF(image.width() / dpr, image.height() / dpr));
    };
    // Shadow at the label alpha, moved 1 pixel down-right, then glow at 40% of it, then the sharp
    // text with its baseline ascent below the top.
    painter.setOpacity(alphaOf(a) / 255.0);
    painter.drawImage(spriteRect(label.shadow, topLeft + QPointF(1, 1)), label.shadow);
    painter.setOpacity(alphaOf(a * 0.4) / 255.0);
    painter.drawImage(spriteRect(label.glow, topLeft), label.glow);
    painter.setOpacity(1.0);
    painter.setFont(label.font);
    painter.setPen(withAlpha(Qt::white, alphaOf(a)));
    painter.drawText(QPointF(topLeft.x(), topLeft.y() + label.ascent), node.label);
    // The pen goes back to none so the next disc in paint() is filled without an outline.
    painter.setPen(Qt::NoPen);

    if (drawn) {
        drawn->labelled = true;
        drawn->labelAlpha = alphaOf(a);
        drawn->labelWeight = weight;
        drawn->labelSize = fontSize;
        drawn->labelTopLeft = topLeft;
    }
}
