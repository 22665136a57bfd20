#pragma once

#include <QString>
#include <stdexcept>

// A hosted-backend operation that did not do what was asked. The text names the operation and
// carries the server's own message ("insert into memo_items: duplicate key (HTTP 409)"); it never
// holds the key.
class CloudError : public std::runtime_error
{
public:
    explicit CloudError(const QString &text) : std::runtime_error(text.toStdString()) {}
    CloudError(const QString &operation, const QString &reason)
        : std::runtime_error((operation + QStringLiteral(": ") + reason).toStdString())
    {}
};
