#pragma once

#include <QString>
#include <stdexcept>

// An address with a query part that cannot be parsed as a URL (bad port, unclosed IPv6 host, ...).
class UrlFormatError : public std::invalid_argument
{
public:
    explicit UrlFormatError(const QString &message) : std::invalid_argument(message.toStdString()) {}
};
