// The window on a desktop: it opens to fit the screen and comes back where the user left it.
#include "app/MirelMemoApp.h"
#include "core/BuildSettings.h"
#include "platform/Preferences.h"
#include "support/TestProfile.h"

#include <QDir>
#include <QPainter>
#include <QScreen>
#include <QtTest>

class TestWindowGeometry : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<TestProfile> m_profile;

    static QRect available() { return QGuiApplication::primaryScreen()->availableGeometry(); }

private Q_SLOTS:
    void init()
    {
        m_profile = std::make_unique<TestProfile>();
        BuildSettings::setForTesting(BuildSettings::UpdateManifestUrl, QString());
    }
    void cleanup() { m_profile.reset(); }

    void aNewWindowFitsTheScreen_data()
    {
        QTest::addColumn<QRect>("screen");
        QTest::addColumn<QSize>("size");
        QTest::newRow("1366x768 laptop with a panel") << QRect(0, 0, 1366, 728) << QSize(430, 688);
        QTest::newRow("1920x1080") << QRect(0, 0, 1920, 1040) << QSize(430, 900);
        QTest::newRow("second screen to the right") << QRect(1920, 0, 1280, 800) << QSize(430, 760);
        QTest::newRow("narrow and short") << QRect(0, 0, 400, 300) << QSize(400, 260);
    }
    void aNewWindowFitsTheScreen()
    {
        QFETCH(QRect, screen);
        QFETCH(QSize, size);
        const QRect g = MirelMemoApp::fittedGeometry(screen);
        QCOMPARE(g.size(), size);
        // The frame's allowance above it included, the whole window is on the screen.
        QVERIFY(screen.contains(g.adjusted(0, -MirelMemoApp::FrameAllowance, 0, 0)));
    }

    void theFirstStartOpensWithinTheScreen()
    {
        MirelMemoApp app;
        const QRect screen = available();
        QVERIFY2(app.height() <= screen.height(),
                 qPrintable(QStringLiteral("%1 > %2").arg(app.height()).arg(screen.height())));
        QVERIFY(screen.contains(app.geometry()));
        QCOMPARE(app.width(), qMin(430, screen.width()));
    }

    void geometryAndMaximisedStateAreRemembered_data()
    {
        QTest::addColumn<bool>("maximised");
        QTest::newRow("normal") << false;
        QTest::newRow("maximised") << true;
    }
    void geometryAndMaximisedStateAreRemembered()
    {
        QFETCH(bool, maximised);
        const QRect screen = available();
        QRect chosen;
        {
            MirelMemoApp app;
            // Taller than the home page's least height, which grows with what the page shows.
            const int height = qMin(qMax(420, app.minimumSizeHint().height()), screen.height() - 100);
            chosen = QRect(screen.left() + 37, screen.top() + 61, 380, height);
            app.setGeometry(chosen);
            app.show();
            QVERIFY(QTest::qWaitForWindowExposed(&app));
            if (maximised) {
                app.showMaximized();
                QTRY_VERIFY(app.isMaximized());
            }
            QVERIFY(app.close());
        }
        QVERIFY(Preferences::getString(QString::fromLatin1(MirelMemoApp::GeometryKey)).has_value());

        MirelMemoApp again;
        again.show();
        QVERIFY(QTest::qWaitForWindowExposed(&again));
        QCOMPARE(again.isMaximized(), maximised);
        if (!maximised)
            QCOMPARE(again.geometry(), chosen);
        else
            QCOMPARE(again.normalGeometry(), chosen);
    }

    void aPlaceOnAScreenThatIsGoneIsNotRestored()
    {
        // Saved on a monitor far to the right that is no longer connected.
        {
            QWidget elsewhere;
            elsewhere.setGeometry(available().right() + 3000, 200, 400, 500);
            const QByteArray saved = elsewhere.saveGeometry();
            Preferences::setString(QString::fromLatin1(MirelMemoApp::GeometryKey),
                                   QString::fromLatin1(saved.toBase64()));
        }
        MirelMemoApp app;
        QVERIFY(available().intersects(app.geometry()));
        QVERIFY(app.height() <= available().height());
    }

    // For review (set MIREL_SHOT_DIR): the window on a 1366x768 screen with a 40-pixel panel, as it
    // opened before (always 430x900, its bottom past the screen's edge) and as it opens now.
    void screenshots()
    {
        const QString dir = qEnvironmentVariable("MIREL_SHOT_DIR");
        if (dir.isEmpty())
            QSKIP("MIREL_SHOT_DIR not set");
        QDir().mkpath(dir);
        const QRect screen(0, 0, 1366, 768);
        const QRect available(0, 0, 1366, 728);
        const auto shot = [&](const QRect &client, const QString &name) {
            MirelMemoApp app;
            app.setGeometry(client);
            app.show();
            QVERIFY(QTest::qWaitForWindowExposed(&app));
            QTest::qWait(600);
            QImage canvas(screen.size(), QImage::Format_RGB32);
            canvas.fill(QColor(0x3A, 0x4A, 0x5A));
            QPainter p(&canvas);
            p.drawImage(client.topLeft(), app.grab().toImage());
            // The title bar above the client area, and the panel, drawn over whatever reaches it.
            p.fillRect(QRect(client.left(), client.top() - 28, client.width(), 28), QColor(0x2B, 0x2B, 0x2B));
            p.setPen(Qt::white);
            p.drawText(QRect(client.left(), client.top() - 28, client.width(), 28), Qt::AlignCenter,
                       QStringLiteral("Mirel Memo"));
            p.fillRect(QRect(0, available.bottom() + 1, screen.width(), screen.height() - available.height()),
                       QColor(0x15, 0x15, 0x15));
            p.end();
            QVERIFY(canvas.save(QDir(dir).filePath(name)));
        };
        shot(QRect(468, 28, 430, 900), QStringLiteral("window_1366x768_before.png"));
        shot(MirelMemoApp::fittedGeometry(available), QStringLiteral("window_1366x768_after.png"));
    }
};

QTEST_MAIN(TestWindowGeometry)
#include "tst_window_geometry.moc"
