#pragma once

#include <QString>
#include <QTemporaryDir>
#include <memory>

// A fresh, complete profile for one test case: data directory (store, kept files, preferences)
// and temporary directory under a QTemporaryDir, with the store service re-pointed at it.
class TestProfile
{
public:
    // initStore: also run DatabaseService::init() on the new directory.
    explicit TestProfile(bool initStore = true);
    ~TestProfile();
    TestProfile(const TestProfile &) = delete;
    TestProfile &operator=(const TestProfile &) = delete;

    QString dataDir() const;
    QString tempDir() const;
    QString path(const QString &name) const;

private:
    std::unique_ptr<QTemporaryDir> m_dir;
};
