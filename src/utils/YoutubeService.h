#pragma once

#include <QString>
#include <optional>

// Derives the preview picture of a YouTube video from any of its address forms.
class YoutubeService
{
public:
    // "https://img.youtube.com/vi/<id>/hqdefault.jpg" when the address names an 11-character video
    // id after one of the markers youtu.be/, v/, /u/<x>/, embed/ or watch?; nothing otherwise.
    static std::optional<QString> getThumbnailUrl(const QString &address);
};
