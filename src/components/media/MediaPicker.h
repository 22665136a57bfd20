#pragma once

#include <QString>
#include <optional>
#include <qcoro/qcorotask.h>

class QWidget;

// The desktop's pickers for the room's media: a picture from the disk (the "gallery"), a photo from
// the camera, any file. Each opens a dialog window-modally without a nested event loop and yields the
// chosen path, or nothing when the user cancels or the parent goes away while the dialog is open.
class MediaPicker
{
public:
    enum class Kind
    {
        Gallery,
        Camera,
        File
    };

    static QCoro::Task<std::optional<QString>> pick(Kind kind, QWidget *parent);

    // The name filter of the picture dialog: every format Qt can read here, then all files.
    static QString imageFilter();

    // The next pick (of any kind) answers this instead of opening a dialog: a path, or nullopt for
    // a cancelled pick. Used once.
    static void setNextPickForTesting(std::optional<QString> path);
    static void clearNextPickForTesting();
    static bool hasNextPickForTesting();
};
