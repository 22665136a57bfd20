/*
 * Gives a KnowledgeLink a debug text and a hash: the four plain fields go through one qHashMulti
 * call, then reason and createdAt are chained in through hashOf, each fed the previous seed.
 */
#include "database/KnowledgeLink.h"

#include "database/RecordFormat.h"

#include <QHash>

using namespace RecordFormat;

QString KnowledgeLink::toString() const
{
    return QStringLiteral(
               "KnowledgeLink(id: %1, sourceId: %2, targetId: %3, strength: %4, reason: %5, createdAt: %6)")
        .arg(text(id), text(sourceId), text(targetId), text(strength), text(reason), text(createdAt));
}

size_t qHash(const KnowledgeLink &l, size_t seed)
{
    seed = qHashMulti(seed, l.id, l.sourceId, l.targetId, l.strength);
    seed = hashOf(l.reason, seed);
    return hashOf(l.createdAt, seed);
}
