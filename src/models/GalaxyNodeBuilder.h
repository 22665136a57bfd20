#pragma once

#include "database/MemoItem.h"
#include "database/MemoRoom.h"
#include "models/GalaxyNode.h"

#include <QList>
#include <functional>

// Places the galaxy's points: 150 background stars, then every room with up to ten points around
// it (its oldest items, or "지식 조각" fillers). Every position comes from the random source, drawn
// in a fixed order, so a fixed source gives a fixed layout.
class GalaxyNodeBuilder
{
public:
    // A uniform number in [0, 1) per call.
    using Random = std::function<double()>;

    static constexpr int ParticleCount = 150;
    static constexpr int MaxMemos = 10;
    static constexpr int LabelLength = 10;
    static const QString FillerLabel;

    // A fresh, unseeded source: every opening gets a new layout.
    static Random defaultRandom();
    // An item's content kept whole up to 10 UTF-16 code units, else its first 10 and "...".
    static QString memoLabel(const QString &content);
    // itemsPerRoom[i] holds (at least) the oldest items of rooms[i], oldest first.
    static QList<GalaxyNodePtr> build(const QList<MemoRoom> &rooms,
                                      const QList<QList<MemoItem>> &itemsPerRoom, const Random &random);
};
