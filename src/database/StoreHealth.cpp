/*
 * Both reports queue their change onto the object's own thread, so m_openError and m_busy only
 * ever change there, and changed() fires only when something differs.
 */
#include "database/StoreHealth.h"

#include <QMetaObject>

StoreHealth::StoreHealth(QString databasePath, QObject *parent)
    : QObject(parent), m_path(std::move(databasePath))
{}

void StoreHealth::reportOpenResult(const std::optional<StoreOpenError> &failure)
{
    QMetaObject::invokeMethod(
        this,
        [this, failure]() {
            // Success after success emits nothing, but any failure replaces the stored one and
            // emits, even if it equals it.
            if (!failure && !m_openError)
                return;
            m_openError = failure;
            Q_EMIT changed();
        },
        Qt::AutoConnection);
}

void StoreHealth::reportBusy(bool busy)
{
    QMetaObject::invokeMethod(
        this,
        [this, busy]() {
            if (m_busy == busy)
                return;
            m_busy = busy;
            Q_EMIT changed();
        },
        Qt::AutoConnection);
}
