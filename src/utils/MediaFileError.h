#pragma once

#include <QString>
#include <stdexcept>

// A file the media utilities had to read or write was missing or could not be written: the picked
// file vanished, the documents directory is gone, the disk refused a copy or a preview.
class MediaFileError : public std::runtime_error
{
public:
    explicit MediaFileError(const QString &message) : std::runtime_error(message.toStdString()) {}
};
