#pragma once

#include "database/StoreOpenError.h"

#include <QObject>
#include <optional>

// What the user should know about the store's file: whether it could be opened (and why not), and
// whether another process holds it locked for a while. Fed from the store's worker, read and
// watched on the thread that owns the store; changed() follows every change of either.
class StoreHealth : public QObject
{
    Q_OBJECT
public:
    explicit StoreHealth(QString databasePath, QObject *parent = nullptr);

    QString databasePath() const { return m_path; }
    const std::optional<StoreOpenError> &openError() const { return m_openError; }
    bool isBusy() const { return m_busy; }

    // Any thread.
    void reportOpenResult(const std::optional<StoreOpenError> &failure);
    void reportBusy(bool busy);

Q_SIGNALS:
    void changed();

private:
    QString m_path;
    std::optional<StoreOpenError> m_openError;
    bool m_busy = false;
};
