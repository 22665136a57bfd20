/*
 * Builds the node list in one pass: the particles first, then for each room its star followed by
 * that room's memo nodes. Every position and size comes from the Random callable, called in a
 * fixed order.
 */
#include "models/GalaxyNodeBuilder.h"

#include <cmath>
#include <memory>
#include <random>

const QString GalaxyNodeBuilder::FillerLabel = QStringLiteral("지식 조각");

GalaxyNodeBuilder::Random GalaxyNodeBuilder::defaultRandom()
{
    // The lambda holds the engine by shared pointer, so its state carries on across calls; it is
    // seeded once from random_device.
    auto engine = std::make_shared<std::mt19937_64>(std::random_device{}());
    return [engine]() { return std::uniform_real_distribution<double>(0.0, 1.0)(*engine); };
}

QString GalaxyNodeBuilder::memoLabel(const QString &content)
{
    // Example: an 11-unit content becomes its first 10 units and three dots, while a 10-unit one
    // is kept as is.
    if (content.size() <= LabelLength)
        return content;
    return content.left(LabelLength) + QStringLiteral("...");
}

QList<GalaxyNodePtr> GalaxyNodeBuilder::build(const QList<MemoRoom> &rooms,
                                              const QList<QList<MemoItem>> &itemsPerRoom,
                                              const Random &random)
{
    QList<GalaxyNodePtr> nodes;
    // An upper bound: each room adds one star and at most MaxMemos memos.
    nodes.reserve(ParticleCount + rooms.size() * (1 + MaxMemos));
    for (int i = 0; i < ParticleCount; ++i) {
        auto n = std::make_shared<GalaxyNode>();
        n->type = GalaxyNodeType::particle;
        // Each coordinate is its own draw, in this order, so the layout of a fixed source is fixed.
        n->x = (random() - 0.5) * 5000;
        n->y = (random() - 0.5) * 5000;
        // Particles spread ±2500 in x and y and 0 to 5000 in depth.
        n->z = random() * 5000;
        n->size = random() * 1.5;
        nodes.append(n);
    }
    for (qsizetype r = 0; r < rooms.size(); ++r) {
        const MemoRoom &room = rooms[r];
        auto star = std::make_shared<GalaxyNode>();
        star->type = GalaxyNodeType::room;
        star->id = room.id;
        star->label = room.title;
        // Stars sit tighter: x within ±400, y within ±600, depth 400 to 1600.
        star->x = (random() - 0.5) * 800;
        star->y = (random() - 0.5) * 1200;
        star->z = random() * 1200 + 400;
        star->size = 18;
        nodes.append(star);

        // A room without an entry in itemsPerRoom gets an empty list and so shows only fillers.
        const QList<MemoItem> items = r < itemsPerRoom.size() ? itemsPerRoom[r] : QList<MemoItem>();
        const int n = int(std::min<qsizetype>(items.size(), MaxMemos));
        // Two fillers follow the real items, capped at MaxMemos: 0 items give 2 fillers, 3 items
        // give 5 nodes, 10 or more give 10 real ones and no filler.
        const int count = std::min(n + 2, MaxMemos);
        for (int j = 0; j < count; ++j) {
            auto memo = std::make_shared<GalaxyNode>();
            memo->type = GalaxyNodeType::memo;
            memo->label = j < n ? memoLabel(items[j].content) : FillerLabel;
            // Each memo lies on a ring 70 to 200 from its star in x-y, at a random angle, within
            // ±60 of the star's depth.
            const double radius = random() * 130 + 70;
            const double angle = random() * 2 * M_PI;
            const double depth = (random() - 0.5) * 120;
            memo->x = star->x + std::cos(angle) * radius;
            memo->y = star->y + std::sin(angle) * radius;
            memo->z = star->z + depth;
            memo->size = 5;
            nodes.append(memo);
        }
    }
    return nodes;
}
