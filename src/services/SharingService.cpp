#include "services/SharingService.h"

#include "core/ConsoleLog.h"

SharingService &SharingService::instance()
{
    static SharingService *service = new SharingService;
    return *service;
}

void SharingService::init()
{
    m_initialized = true;
    flushLaunchShare();
}

void SharingService::setLaunchShare(std::optional<QString> text)
{
    m_launchShare = std::move(text);
    if (m_initialized)
        flushLaunchShare();
}

void SharingService::setNavigator(Navigate navigate)
{
    m_navigate = std::move(navigate);
    if (m_initialized)
        flushLaunchShare();
}

void SharingService::flushLaunchShare()
{
    // The launch share arrives once the app can show it: on a desktop it is known before the
    // window exists, so it waits for the navigator instead of being dropped.
    if (!m_launchShare || !m_navigate)
        return;
    const QString text = *m_launchShare;
    m_launchShare.reset();
    handleShare({text});
}

void SharingService::handleShare(const QStringList &entries)
{
    if (!m_initialized)
        return;
    if (entries.isEmpty() || entries.first().isEmpty())
        return;
    _navigateToSelection(entries.first());
}

void SharingService::handleStreamError(const QString &error)
{
    ConsoleLog::debug(QStringLiteral("getLinkStream error: ") + error);
}

void SharingService::_navigateToSelection(const QString &text)
{
    // Without a navigator the share is dropped.
    if (!m_navigate || !m_navigate(text))
        return;
    Q_EMIT shareOpened(text);
}

void SharingService::resetForTesting()
{
    m_initialized = false;
    m_launchShare.reset();
    m_navigate = {};
}
