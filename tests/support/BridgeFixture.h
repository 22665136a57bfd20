#pragma once

#include "core/BuildSettings.h"
#include "core/Clock.h"
#include "services/ConnectivityService.h"
#include "support/Await.h"

#include <QtTest/QTest>
#include <chrono>

// Starts the real bridge for a test on a free loopback-reachable port (BRIDGE_PORT 0) without the
// two-second wait, and stops it again. The service is the process-wide one.
namespace BridgeFixture {

inline ConnectivityService &service()
{
    return ConnectivityService::instance();
}

// Returns the port, or 0 when the bridge did not come up.
inline quint16 start()
{
    BuildSettings::setForTesting(BuildSettings::BridgePort, QStringLiteral("0"));
    ConnectivityService &s = service();
    s.setStartDelayForTesting(std::chrono::milliseconds(0));
    await(s.startServer());
    return s.isRunning() ? s.port() : quint16(0);
}

// Also drops a test's clock: a clock capturing the test's locals must not outlive the test.
inline void reset()
{
    Clock::resetForTesting();
    if (ConnectivityService::exists())
        service().resetForTesting();
}

} // namespace BridgeFixture
