#pragma once

#include <QDateTime>
#include <QString>
#include <optional>

// One row of knowledge_links. The table is carried by the schema; no operation reads or writes it.
struct KnowledgeLink
{
    qint64 id = 0;
    qint64 sourceId = 0;
    qint64 targetId = 0;
    double strength = 1.0;
    std::optional<QString> reason;
    QDateTime createdAt;

    bool operator==(const KnowledgeLink &other) const = default;
    QString toString() const;
};

size_t qHash(const KnowledgeLink &link, size_t seed = 0);
