#pragma once

#include <QObject>
#include <QStringList>
#include <qcoro/qcorotask.h>

class DatabaseService;

// Placeholder for on-device insight features: keeps a reference to the store service and an empty
// list of texts; initializeAI() only notifies.
class IntelligenceService : public QObject
{
    Q_OBJECT
public:
    static IntelligenceService &instance();

    QCoro::Task<> initializeAI();
    const QStringList &texts() const { return m_texts; }
    DatabaseService &databaseService() const { return *m_db; }

Q_SIGNALS:
    void changed();

private:
    IntelligenceService();
    DatabaseService *m_db;
    QStringList m_texts;
};
