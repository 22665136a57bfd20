#include "utils/PermissionService.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

class TestPermissionService : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void hasVideoCaptureDevice_data();
    void hasVideoCaptureDevice();
};

void TestPermissionService::hasVideoCaptureDevice_data()
{
    QTest::addColumn<QStringList>("files");
    QTest::addColumn<QStringList>("directories");
    QTest::addColumn<bool>("camera");

    QTest::newRow("first camera") << QStringList{"null", "video0"} << QStringList{} << true;
    QTest::newRow("higher number") << QStringList{"video12"} << QStringList{} << true;
    QTest::newRow("no video nodes") << QStringList{"null", "tty0", "media0"} << QStringList{} << false;
    QTest::newRow("names that only start like one")
        << QStringList{"video", "videodev", "video0.bak", "vid0"} << QStringList{} << false;
    QTest::newRow("directory is not a device") << QStringList{} << QStringList{"video0"} << false;
    QTest::newRow("empty") << QStringList{} << QStringList{} << false;
}

void TestPermissionService::hasVideoCaptureDevice()
{
    QFETCH(QStringList, files);
    QFETCH(QStringList, directories);
    QFETCH(bool, camera);
    QTemporaryDir devices;
    QVERIFY(devices.isValid());
    for (const QString &name : files) {
        QFile file(devices.filePath(name));
        QVERIFY(file.open(QIODevice::WriteOnly));
    }
    for (const QString &name : directories)
        QVERIFY(QDir(devices.path()).mkdir(name));

    QCOMPARE(PermissionService::hasVideoCaptureDevice(devices.path()), camera);
}

QTEST_MAIN(TestPermissionService)
#include "tst_permission_service.moc"
