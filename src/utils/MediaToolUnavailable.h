#pragma once

#include <QString>
#include <stdexcept>

// The platform offers no tool for a media operation (this desktop build links no video decoder).
// Callers treat it like any failed preview: the item is stored without one.
class MediaToolUnavailable : public std::runtime_error
{
public:
    explicit MediaToolUnavailable(const QString &message) : std::runtime_error(message.toStdString()) {}
};
