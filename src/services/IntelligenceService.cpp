/*
 * A process-wide instance tied to the store service; initializeAI only emits changed and completes
 * at once.
 */
#include "services/IntelligenceService.h"

#include "services/db/DatabaseService.h"

IntelligenceService::IntelligenceService() : m_db(&DatabaseService::instance()) {}

IntelligenceService &IntelligenceService::instance()
{
    static IntelligenceService service;
    return service;
}

QCoro::Task<> IntelligenceService::initializeAI()
{
    Q_EMIT changed();
    co_return;
}
