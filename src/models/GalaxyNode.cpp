/*
 * Implements the node's type name, its screen projection and its depth-based opacity and blur.
 */
#include "models/GalaxyNode.h"

#include <algorithm>
#include <cmath>

QString galaxyNodeTypeName(GalaxyNodeType type)
{
    switch (type) {
    case GalaxyNodeType::room:
        return QStringLiteral("GalaxyNodeType.room");
    case GalaxyNodeType::memo:
        return QStringLiteral("GalaxyNodeType.memo");
    case GalaxyNodeType::particle:
        break;
    }
    // The particle case breaks out to this return, which also serves any value outside the three
    // listed.
    return QStringLiteral("GalaxyNodeType.particle");
}

QPointF GalaxyNode::project(QPointF offset, double width, double height, double zoom, double angle) const
{
    const double s = perspective(zoom);
    // The x-y point is turned by angle around the galaxy origin, scaled by perspective and centred
    // on the canvas plus offset. Example: zoom 200 and z 200 give a scale of 0.5.
    const double c = std::cos(angle);
    const double sn = std::sin(angle);
    const double rx = x * c - y * sn;
    const double ry = x * sn + y * c;
    return {width / 2 + offset.x() + rx * s, height / 2 + offset.y() + ry * s};
}

void GalaxyNode::updateVisibility()
{
    // Opacity is 1/(z/500 + 1) held to [0.1, 1], so z = 500 gives 0.5. Blur grows nearer than 200
    // (z = 0 gives 5) and beyond 2000 (z = 3000 gives 2).
    opacity = std::clamp(1.0 / (z / 500.0 + 1.0), 0.1, 1.0);
    if (z < 200)
        blur = (200 - z) / 40.0;
    else if (z > 2000)
        blur = (z - 2000) / 500.0;
    else
        blur = 0.0;
}
