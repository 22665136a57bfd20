// The whole window as a user sees it, light and dark: the home page, the theme and the border.
// With MIREL_SHOT_DIR set, the renders are also written there as PNG files for review.
#include "app/MirelMemoApp.h"
#include "components/AnimatedMirelBorder.h"
#include "core/BuildSettings.h"
#include "platform/Preferences.h"
#include "services/CloudSyncService.h"
#include "services/RoomProvider.h"
#include "services/ThemeProvider.h"
#include "support/TestProfile.h"
#include "ui/SnackBar.h"

#include <QDir>
#include <QtTest>

namespace {
void saveShot(const QImage &image, const QString &name)
{
    const QString dir = qEnvironmentVariable("MIREL_SHOT_DIR");
    if (dir.isEmpty())
        return;
    QDir().mkpath(dir);
    image.save(QDir(dir).filePath(name));
}

// Amber, also when drawn faintly over a dark page: clearly more red and green than blue.
bool amberish(QColor c)
{
    return c.red() > c.blue() + 40 && c.green() > c.blue() + 20 && c.red() >= c.green();
}
} // namespace

class TestAppRoot : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<TestProfile> m_profile;

    QImage render(bool dark)
    {
        Preferences::setBool("is_dark_mode", dark);
        MirelMemoApp app;
        app.resize(430, 900);
        app.show();
        if (!QTest::qWaitForWindowExposed(&app))
            return {};
        if (!QTest::qWaitFor(
                [&]() { return app.themeProvider()->hasLoaded() && app.roomProvider()->isReady(); }, 10000))
            return {};
        QTest::qWait(MirelMemoApp::ThemeAnimationMs + 150);
        if (dark)
            app.border()->setProgress(0.3);
        return app.grab().toImage();
    }

private Q_SLOTS:
    void init()
    {
        m_profile = std::make_unique<TestProfile>();
        BuildSettings::setForTesting(BuildSettings::UpdateManifestUrl, "http://127.0.0.1:9/none.json");
    }
    void cleanup() { m_profile.reset(); }

    void lightWindowHasNoBorder()
    {
        const QImage shot = render(false);
        QVERIFY(!shot.isNull());
        saveShot(shot, "home_light.png");
        // Page background of the light look, and no amber line along the left edge.
        QCOMPARE(QColor(shot.pixel(shot.width() / 2, shot.height() - 40)).name(),
                 QColor(0xFA, 0xF9, 0xF6).name());
        QVERIFY(!amberish(QColor(shot.pixel(1, shot.height() / 2))));
        QVERIFY(!amberish(QColor(shot.pixel(shot.width() - 2, shot.height() / 3))));
    }

    void mirrorFailureIsShownInTheWindow()
    {
        MirelMemoApp app;
        app.resize(420, 800);
        app.show();
        QVERIFY(QTest::qWaitForWindowExposed(&app));
        Q_EMIT CloudSyncService::instance().failureNoticed(
            QStringLiteral("insert into memo_items: HTTP 503"));
        SnackBar *snack = SnackBar::current(&app);
        QVERIFY(snack);
        QCOMPARE(snack->text(),
                 QStringLiteral("클라우드 동기화에 실패했습니다: insert into memo_items: HTTP 503"));
    }

    void darkWindowShowsTheTravellingBorder()
    {
        const QImage shot = render(true);
        QVERIFY(!shot.isNull());
        saveShot(shot, "home_dark.png");
        const QColor background(shot.pixel(shot.width() / 2, shot.height() - 40));
        QVERIFY2(background.lightness() < 40, qPrintable(background.name()));
        // The base line runs along every edge of the window.
        QVERIFY(amberish(QColor(shot.pixel(1, shot.height() / 2))));
        QVERIFY(amberish(QColor(shot.pixel(shot.width() - 2, shot.height() / 3))));
    }
};

QTEST_MAIN(TestAppRoot)
#include "tst_app_root.moc"
