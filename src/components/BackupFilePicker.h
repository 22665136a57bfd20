#pragma once

#include <QString>
#include <optional>
#include <qcoro/qcorotask.h>

class QWidget;

// The file dialog of a backup import: one existing file with the extension "json". Opens without a
// nested event loop and yields the chosen path, or nothing when the user cancels.
class BackupFilePicker
{
public:
    static QCoro::Task<std::optional<QString>> pick(QWidget *parent);

    // The next pick answers this instead of opening a dialog (nullopt: cancelled). Used once.
    static void setNextPickForTesting(std::optional<QString> path);
    static void clearNextPickForTesting();
};
