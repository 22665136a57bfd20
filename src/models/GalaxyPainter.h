#pragma once

#include "models/GalaxyNode.h"

#include <QList>
#include <QPointF>
#include <QSizeF>

class QPainter;
class GalaxySpriteCache;

// Draws one frame of the galaxy: links between near rooms, then every node from the farthest to
// the nearest, each with its label where it gets one. Holds no state between frames: the screen
// makes a new painter with the camera of the moment for every frame. Draws no background.
class GalaxyPainter
{
public:
    // What a frame drew, for tests and diagnostics (filled only when a log is given).
    struct DrawnLink
    {
        const GalaxyNode *a = nullptr;
        const GalaxyNode *b = nullptr;
        int alpha = 0;
    };
    struct DrawnNode
    {
        const GalaxyNode *node = nullptr;
        QPointF at;
        double radius = 0;
        int alpha = 0;
        bool blurred = false;
        bool labelled = false;
        int labelAlpha = 0;
        int labelWeight = 0;
        double labelSize = 0;
        QPointF labelTopLeft;
    };
    struct FrameLog
    {
        QList<DrawnLink> links;
        QList<DrawnNode> nodes;
    };

    static constexpr double LinkDistance = 800;
    static constexpr double LinkWidth = 0.5;
    static constexpr double Margin = 100;

    QList<GalaxyNodePtr> nodes;
    double zoom = 200;
    double rotation = 0;
    QPointF offset;

    // A fraction of full opacity as a colour alpha: × 255, rounded half away from zero.
    static int alphaOf(double fraction);

    void paint(QPainter &painter, const QSizeF &size, FrameLog *log = nullptr) const;
    void setSpriteCache(GalaxySpriteCache *cache) { m_sprites = cache; }

private:
    void paintLabel(QPainter &painter, const GalaxyNode &node, QPointF at, double s, DrawnNode *drawn) const;

    GalaxySpriteCache *m_sprites = nullptr;
};
