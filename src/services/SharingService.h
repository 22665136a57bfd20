#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

// Receives content shared from other apps and opens the share chooser for it. On the desktop a
// share arrives as the launch share (`mirelmemo --share TEXT` / `--share-file PATH` with no app
// running) or from a second process over the single-instance socket. Only the first entry's value
// is used, as text, whatever its kind.
class SharingService : public QObject
{
    Q_OBJECT
public:
    // Opens the chooser for a text; false when there is no navigator to open it on yet.
    using Navigate = std::function<bool(const QString &text)>;

    static SharingService &instance();

    // Starts taking shares: the ones that arrive from now on, and the launch share once there is a
    // navigator to show it on.
    void init();
    bool isInitialized() const { return m_initialized; }

    // The share the app was started with (before init()).
    void setLaunchShare(std::optional<QString> text);
    // Installed by the app root when its navigator exists; nullptr when it goes away.
    void setNavigator(Navigate navigate);

    // A delivery of shared entries (the stream of shares that arrive while the app runs).
    void handleShare(const QStringList &entries);
    // A stream error: printed, the subscription stays.
    void handleStreamError(const QString &error);

    void _navigateToSelection(const QString &text);

    // Tests: forgets the launch share, the navigator and the init.
    void resetForTesting();

Q_SIGNALS:
    // A share was handed to the chooser.
    void shareOpened(const QString &text);

private:
    SharingService() = default;
    void flushLaunchShare();

    bool m_initialized = false;
    std::optional<QString> m_launchShare;
    Navigate m_navigate;
};
