#pragma once

#include <QPointF>
#include <QString>
#include <memory>
#include <optional>

// What a point of the galaxy stands for.
enum class GalaxyNodeType
{
    room,
    memo,
    particle
};

// "GalaxyNodeType." followed by the value's name.
QString galaxyNodeTypeName(GalaxyNodeType type);

// One point of the knowledge galaxy: a fixed position in galaxy space (z is the distance from the
// viewer), a radius at perspective factor 1, and the depth-dependent opacity and blur that every
// frame recomputes. The screen's node list and the painter share the same objects.
struct GalaxyNode
{
    std::optional<qint64> id; // the room's id for a room node
    QString label;
    GalaxyNodeType type = GalaxyNodeType::particle;
    double x = 0;
    double y = 0;
    double z = 0;
    double size = 0;
    double opacity = 1.0;
    double blur = 0.0;

    // zoom ÷ (z + zoom): how much nearer than "at the zoom distance" the node is.
    double perspective(double zoom) const { return zoom / (z + zoom); }
    // The node's point on a width × height canvas, with the x-y plane turned by `angle` and the
    // picture moved by `offset`.
    QPointF project(QPointF offset, double width, double height, double zoom, double angle) const;
    // Opacity and blur from the depth alone.
    void updateVisibility();
};

using GalaxyNodePtr = std::shared_ptr<GalaxyNode>;
