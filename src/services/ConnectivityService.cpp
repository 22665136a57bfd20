/*
 * Runs the local bridge server behind a six-digit PIN, keeps the address it is reached at current
 * and stops it when it has been idle too long. startServer waits m_startDelay, draws a fresh PIN,
 * reads the LAN address and starts a BridgeServer whose hooks read the PIN and record activity; on
 * success it holds a wake lock and starts a one-minute idle monitor. Platform network events
 * compare the LAN address with the last one seen and either restart a running server or drop the
 * shown address. m_generation together with a QPointer lets resetForTesting or destruction cancel
 * a start that is still waiting.
 */
#include "services/ConnectivityService.h"

#include "core/BuildSettings.h"
#include "core/Clock.h"
#include "core/ConsoleLog.h"
#include "platform/LanAddress.h"
#include "platform/WakeLock.h"
#include "services/bridge/BridgeServer.h"

#include <QCoreApplication>
#include <QHostAddress>
#include <QNetworkInformation>
#include <openssl/rand.h>
#include <qcoro/qcorotimer.h>
#include <stdexcept>

namespace {
ConnectivityService *g_instance = nullptr;
constexpr qint64 kIdleLimitMs = 600'000;
constexpr std::chrono::seconds kMonitorPeriod{60};
} // namespace

ConnectivityService &ConnectivityService::instance()
{
    // Created on the first call and parented to the application object in the constructor, so it
    // lives until the application is deleted; exists() tests for it without creating it.
    if (!g_instance)
        g_instance = new ConnectivityService;
    return *g_instance;
}

bool ConnectivityService::exists()
{
    return g_instance != nullptr;
}

ConnectivityService::ConnectivityService()
    : QObject(QCoreApplication::instance()), m_lastActivity(Clock::now())
{
    _initConnectivityListener();
    ConsoleLog::line(QStringLiteral("CONNECTIVITY"), QStringLiteral("Service initialized"));
}

std::optional<QString> ConnectivityService::serverUrl() const
{
    // No address while stopped, or after the LAN address was lost even if the server still runs.
    if (!m_isRunning || !m_serverIp)
        return std::nullopt;
    // Uses the port actually bound, which may differ from the one configured.
    return QStringLiteral("http://%1:%2").arg(*m_serverIp).arg(m_port);
}

QString ConnectivityService::newPin()
{
    // Uniform over 100000..999999: draw 32 bits and reject the top end that would favour the
    // lower values (2^32 is not a multiple of 900000).
    constexpr quint32 range = 900000;
    // 2^32 / 900000 rounds down to 4772, so limit = 4772 × 900000 = 4,294,800,000; the 167,296
    // values at or above it are drawn again.
    constexpr quint32 limit = quint32((quint64(1) << 32) / range * range);
    for (;;) {
        quint32 v = 0;
        // Failure to get random bytes throws, which startServer catches.
        if (RAND_bytes(reinterpret_cast<unsigned char *>(&v), sizeof v) != 1)
            throw std::runtime_error("no secure random source");
        if (v < limit)
            return QString::number(100000 + v % range);
    }
}

QCoro::Task<> ConnectivityService::startServer()
{
    // m_starting is set before the wait, so a second call during the delay returns here.
    if (m_isRunning || m_starting)
        co_return;
    m_starting = true;
    m_stoppedByInactivity = false;
    QPointer<ConnectivityService> self(this);
    // resetForTesting bumps the generation, so a start still waiting then returns without touching
    // state.
    const int generation = m_generation;
    // A precise timer: a coarse one may fire up to 5 % early.
    QTimer wait;
    wait.setSingleShot(true);
    wait.setTimerType(Qt::PreciseTimer);
    wait.start(m_startDelay);
    co_await &wait;
    if (!self || generation != m_generation)
        co_return;
    m_starting = false;
    if (m_isRunning)
        co_return;
    const int configured = BuildSettings::intValue(BuildSettings::BridgePort, 8080);
    // Values outside 0..65535 fall back to 8080.
    const quint16 wanted = configured >= 0 && configured <= 65535 ? quint16(configured) : 8080;
    try {
        // Each start draws a new PIN, so a restart after a network change invalidates the old one.
        m_pin = newPin();
        m_serverIp = LanAddress::current();
        m_lastSeenAddress = m_serverIp;
        BridgeServer::Hooks hooks;
        // Read at each request, so the hook always sees the current PIN.
        hooks.pin = [this]() { return m_pin.toLatin1(); };
        hooks.onActivity = [this]() { _recordActivity(); };
        auto server = std::make_unique<BridgeServer>(std::move(hooks));
        QString reason;
        const quint16 port = server->start(QHostAddress::AnyIPv4, wanted, &reason);
        // A zero port means the server did not start; it is discarded when this scope ends, and
        // the wanted port and the reason are reported.
        if (port == 0) {
            m_isRunning = false;
            m_failedPort = wanted;
            Q_EMIT changed();
            Q_EMIT startFailed(wanted, reason);
            co_return;
        }
        m_server = std::move(server);
        m_port = port;
        m_failedPort = 0;
        m_isRunning = true;
        WakeLock::enable();
        _recordActivity();
        _startInactivityMonitor();
        Q_EMIT changed();
    } catch (const std::exception &) {
        // Reached, for instance, when no random source is available for the PIN.
        m_server.reset();
        m_isRunning = false;
        Q_EMIT changed();
    }
}

QCoro::Task<> ConnectivityService::stopServer()
{
    // Deleting the server closes the listening socket and drops open connections at once.
    m_server.reset();
    // The PIN, the address and the inactivity flag are kept.
    m_isRunning = false;
    m_port = 0;
    m_inactivityTimer.reset();
    WakeLock::disable();
    Q_EMIT changed();
    co_return;
}

QCoro::Task<> ConnectivityService::refreshServer()
{
    QPointer<ConnectivityService> self(this);
    // Restarting waits the start delay again and draws a new PIN.
    co_await stopServer();
    if (!self)
        co_return;
    co_await startServer();
}

void ConnectivityService::_recordActivity()
{
    m_lastActivity = Clock::now();
}

void ConnectivityService::_startInactivityMonitor()
{
    m_inactivityTimer = std::make_unique<QTimer>();
    m_inactivityTimer->setInterval(kMonitorPeriod);
    connect(m_inactivityTimer.get(), &QTimer::timeout, this, &ConnectivityService::checkInactivity);
    m_inactivityTimer->start();
}

void ConnectivityService::checkInactivity()
{
    if (!m_isRunning)
        return;
    // Example: 600,000 ms since the last activity keeps it running; 600,001 ms stops it, so with a
    // 60 s check the stop comes between 10 and 11 minutes after the last request.
    if (m_lastActivity.msecsTo(Clock::now()) <= kIdleLimitMs)
        return;
    ConsoleLog::line(QStringLiteral("BRIDGE"),
                     QStringLiteral("Inactivity timeout reached. Shutting down server to save battery."));
    // Set before stopping and cleared by the next startServer.
    m_stoppedByInactivity = true;
    stopServer();
}

void ConnectivityService::_initConnectivityListener()
{
    // Qt's network information reports reachability and the transport medium; either changing
    // is a network change. Without a backend (no NetworkManager) no events come, and the address
    // read at each start is all there is.
    if (!QNetworkInformation::instance() && !QNetworkInformation::loadDefaultBackend())
        QNetworkInformation::loadBackendByFeatures(QNetworkInformation::Feature::Reachability);
    QNetworkInformation *info = QNetworkInformation::instance();
    if (!info)
        return;
    connect(info, &QNetworkInformation::reachabilityChanged, this,
            &ConnectivityService::onPlatformNetworkEvent);
    connect(info, &QNetworkInformation::transportMediumChanged, this,
            &ConnectivityService::onPlatformNetworkEvent);
}

void ConnectivityService::onPlatformNetworkEvent()
{
    const std::optional<QString> address = LanAddress::current();
    // Backends repeat events for one change; only a different LAN address (or its loss) counts,
    // so a running bridge does not draw a new PIN under the user's feet for nothing.
    if (address == m_lastSeenAddress)
        return;
    m_lastSeenAddress = address;
    handleNetworkChange(address.has_value());
}

void ConnectivityService::handleNetworkChange(bool lanUp)
{
    // A LAN coming back while stopped starts nothing; losing it leaves a running server up but
    // clears its address.
    if (lanUp) {
        if (m_isRunning)
            refreshServer();
        return;
    }
    m_serverIp.reset();
    Q_EMIT changed();
}

void ConnectivityService::resetForTesting()
{
    // Cancels a start that is still waiting out its delay.
    ++m_generation;
    m_server.reset();
    m_isRunning = false;
    m_starting = false;
    m_serverIp.reset();
    m_pin.clear();
    m_stoppedByInactivity = false;
    m_lastActivity = Clock::now();
    m_inactivityTimer.reset();
    m_port = 0;
    m_failedPort = 0;
    // Restores the default start delay.
    m_startDelay = std::chrono::milliseconds(2000);
    m_lastSeenAddress.reset();
    WakeLock::disable();
}
