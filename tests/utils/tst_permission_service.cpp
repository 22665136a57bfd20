/*
 * Checks that the camera permission is granted only when at least one video input exists. The
 * first test injects a fixed input count through a lambda. The second test uses no injection and
 * expects both the count and the camera answer to match the list from QMediaDevices.
 */
#include "utils/PermissionService.h"

#include "support/Await.h"

#include <QCameraDevice>
#include <QMediaDevices>
#include <QtTest>

class TestPermissionService : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Runs after every test function, so a count injected by one data row never reaches the
    // real-device test.
    void cleanup() { PermissionService::setVideoInputCountForTesting({}); }

    void cameraIsGrantedOnlyWithAVideoInput_data()
    {
        QTest::addColumn<int>("inputs");
        QTest::addColumn<bool>("granted");
        QTest::newRow("no camera") << 0 << false;
        QTest::newRow("one camera") << 1 << true;
        QTest::newRow("two cameras") << 2 << true;
    }
    void cameraIsGrantedOnlyWithAVideoInput()
    {
        QFETCH(int, inputs);
        QFETCH(bool, granted);
        // The lambda captures the row's count by value, so it still returns that count when the
        // check calls it.
        PermissionService::setVideoInputCountForTesting([inputs]() { return inputs; });
        QCOMPARE(await(PermissionService::checkCameraPermission()), granted);
        // Photo permission must be granted for every row, including the one with no camera.
        QVERIFY(await(PermissionService::checkPhotoPermission()));
    }

    void theMachinesOwnAnswerComesFromQtMultimedia()
    {
        // Whatever this machine has, the check says what Qt Multimedia lists, on any system.
        const bool hasCamera = !QMediaDevices::videoInputs().isEmpty();
        QCOMPARE(PermissionService::videoInputCount(), int(QMediaDevices::videoInputs().size()));
        QCOMPARE(await(PermissionService::checkCameraPermission()), hasCamera);
    }
};

QTEST_MAIN(TestPermissionService)
#include "tst_permission_service.moc"
