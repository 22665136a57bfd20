// The microphone of the input bar: hold to record, release to hand the file on, short taps and a
// missing microphone hand nothing on.
#include "components/chat/AudioRecorderBrick.h"
#include "core/Clock.h"
#include "core/MirelTheme.h"
#include "platform/Haptics.h"
#include "support/TestProfile.h"
#include "ui/SnackBar.h"
#include "ui/ThemeStyle.h"

#include <QAudioDevice>
#include <QHBoxLayout>
#include <QMediaDevices>
#include <QtTest>
#include <memory>

class TestAudioRecorder : public QObject
{
    Q_OBJECT

private:
    // Each test builds a fresh profile in init and drops it in cleanup; recordings() reads the
    // audio folder under this profile's data directory, so files left by one test are never seen
    // by the next.
    std::unique_ptr<TestProfile> m_profile;
    // Owns the page, and the brick is created as its child, so resetting m_page in cleanup
    // destroys the brick as well; m_brick must not be touched after that.
    std::unique_ptr<QWidget> m_page;
    // Non-owning pointer into m_page's widget tree, rebuilt by every init.
    AudioRecorderBrick *m_brick = nullptr;
    // The time Clock reports while init's test source is installed. advance() moves it forward
    // without waiting, so a 5300 ms hold costs no real time. Once a test calls
    // Clock::resetForTesting, changing it has no effect.
    QDateTime m_now;

    void advance(qint64 ms) { m_now = m_now.addMSecs(ms); }
    // Computed from the brick's current rect, so the release still lands on the brick's centre
    // after it has widened while recording.
    QPoint centre() const { return m_brick->rect().center(); }
    void press() { QTest::mousePress(m_brick, Qt::LeftButton, {}, centre()); }
    void release() { QTest::mouseRelease(m_brick, Qt::LeftButton, {}, centre()); }
    // Lists file names only, without directories. QDir gives an empty list when the audio folder
    // was never created, so an untouched profile reads as having no recordings.
    QStringList recordings() const
    {
        return QDir(QDir(m_profile->dataDir()).filePath("audio")).entryList(QDir::Files);
    }

private Q_SLOTS:
    // The order matters: the profile comes first, and the clock source is installed before the
    // brick is built, so every time the brick reads comes from m_now. The stretch pushes the brick
    // to the right end of the row. The window must be exposed before any test sends presses to it.
    void init()
    {
        m_profile = std::make_unique<TestProfile>(false);
        // This fixed start is what makes newRecordingPath produce voice_20250301_093000_000 in
        // recordingFormatIsWritableHere.
        m_now = QDateTime(QDate(2025, 3, 1), QTime(9, 30));
        Clock::setSourceForTesting([this]() { return m_now; });
        m_page = std::make_unique<QWidget>();
        m_page->setPalette(ThemeStyle::palette(MirelTheme::lightTheme()));
        auto *row = new QHBoxLayout(m_page.get());
        row->addStretch(1);
        m_brick = new AudioRecorderBrick(m_page.get());
        // The tests later look for snack bars with SnackBar::current(m_page), so this is the page
        // they query.
        m_brick->setPage(m_page.get());
        row->addWidget(m_brick);
        m_page->resize(400, 120);
        m_page->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_page.get()));
    }
    // Clears both recorder seams and the haptics observer that individual tests may set. It then
    // destroys the page, and the brick with it, before the profile whose folder the brick records
    // into.
    void cleanup()
    {
        AudioRecorderBrick::setRecordingForTesting(std::nullopt);
        AudioRecorderBrick::setInputAvailableForTesting(std::nullopt);
        Haptics::setObserver({});
        m_page.reset();
        m_profile.reset();
    }

    // The middle two rows straddle the threshold. A hold of MinHoldMs - 1 hands nothing on, and
    // exactly MinHoldMs hands the file on, so the limit is inclusive.
    void holdDecides_data()
    {
        QTest::addColumn<int>("heldMs");
        QTest::addColumn<bool>("handedOn");
        QTest::newRow("tap") << 120 << false;
        QTest::newRow("just short") << AudioRecorderBrick::MinHoldMs - 1 << false;
        QTest::newRow("just long enough") << AudioRecorderBrick::MinHoldMs << true;
        QTest::newRow("long") << 5300 << true;
    }
    // The seam replaces real recording with a fixed path, so only the press and release logic
    // runs. For the "long" row, advancing the fake clock by 5300 makes elapsedMs exactly 5300, and
    // the release emits recordComplete once with the seam's path. For "just short" it emits
    // nothing. In neither case is a snack bar shown, so a short tap is dropped silently.
    void holdDecides()
    {
        QFETCH(int, heldMs);
        QFETCH(bool, handedOn);
        // The path only has to come back unchanged in the signal's first argument.
        const QString recorded = QStringLiteral("/recordings/voice.mp3");
        AudioRecorderBrick::setRecordingForTesting(recorded);
        QSignalSpy complete(m_brick, &AudioRecorderBrick::recordComplete);

        press();
        QVERIFY(m_brick->isRecording());
        advance(heldMs);
        // Matches heldMs exactly because elapsed time is measured on Clock from the moment of the
        // press, not on the wall clock.
        QCOMPARE(m_brick->elapsedMs(), qint64(heldMs));
        release();

        // Both outcomes, handed on or dropped, end back in Idle.
        QCOMPARE(m_brick->state(), AudioRecorderBrick::State::Idle);
        QCOMPARE(complete.size(), handedOn ? 1 : 0);
        if (handedOn)
            QCOMPARE(complete.first().first().toString(), recorded);
        QVERIFY(!SnackBar::current(m_page.get()));
    }

    // The size hint widens by TimeWidth as soon as recording starts, but the widget's real width
    // follows only after a layout pass, which is why QTRY is used. With 3200 ms elapsed the label
    // reads 0:03, because seconds are truncated. After release the brick must shrink back to 48
    // and paint pixel for pixel as it did before the press.
    void showsThatItRecords()
    {
        AudioRecorderBrick::setRecordingForTesting(QStringLiteral("/recordings/voice.mp3"));
        const QSize idle = m_brick->sizeHint();
        QCOMPARE(idle, QSize(48, 48));
        const QImage before = m_brick->grab().toImage();
        press();
        advance(3200);
        // Wider while recording, to show the time beside the circle.
        QCOMPARE(m_brick->sizeHint().width(), 48 + AudioRecorderBrick::TimeWidth);
        QTRY_COMPARE(m_brick->width(), 48 + AudioRecorderBrick::TimeWidth);
        QCOMPARE(AudioRecorderBrick::formatElapsed(m_brick->elapsedMs()), QStringLiteral("0:03"));
        const QImage during = m_brick->grab().toImage();
        // Here width - 24 is the middle column of the 48-wide circle at the right end, and y = 8
        // is near its top; that pixel must be strongly red during recording.
        const QColor circle = during.pixelColor(during.width() - 24, 8);
        QVERIFY2(circle.red() > 200 && circle.green() < 100, qPrintable(circle.name()));
        release();
        QTRY_COMPARE(m_brick->width(), 48);
        QCOMPARE(m_brick->grab().toImage(), before);
    }

    // The format is minutes:seconds with the remainder truncated: 999 ms gives 0:00 and 9500 ms
    // gives 0:09. Minutes are not capped at 59, so 3725000 ms = 3725 s = 62 min 5 s gives "62:05".
    void formatElapsed_data()
    {
        QTest::addColumn<qint64>("ms");
        QTest::addColumn<QString>("text");
        QTest::newRow("zero") << qint64(0) << "0:00";
        QTest::newRow("under a second") << qint64(999) << "0:00";
        QTest::newRow("seconds") << qint64(9500) << "0:09";
        QTest::newRow("minute") << qint64(61000) << "1:01";
        QTest::newRow("past an hour") << qint64(3725000) << "62:05";
    }
    void formatElapsed()
    {
        QFETCH(qint64, ms);
        QFETCH(QString, text);
        QCOMPARE(AudioRecorderBrick::formatElapsed(ms), text);
    }

    // One row forces "no input" through the seam. The other uses the machine's real device list
    // and is skipped wherever an input exists.
    void noMicrophoneShowsSnack_data()
    {
        QTest::addColumn<bool>("forced");
        QTest::newRow("no input device (seam)") << true;
        QTest::newRow("this machine's devices") << false;
    }
    // With no microphone the press does not start recording. A 2 s hold and release hand nothing
    // on, a snack bar carries the message instead, and no file reaches the audio folder.
    void noMicrophoneShowsSnack()
    {
        QFETCH(bool, forced);
        if (forced)
            AudioRecorderBrick::setInputAvailableForTesting(false);
        else if (!QMediaDevices::audioInputs().isEmpty())
            QSKIP("this machine has an audio input");
        QSignalSpy complete(m_brick, &AudioRecorderBrick::recordComplete);
        press();
        QVERIFY(!m_brick->isRecording());
        advance(2000);
        release();
        // Lets queued events run before anything is counted, so a late recordComplete or snack bar
        // would be seen.
        QTest::qWait(50);
        QCOMPARE(complete.size(), 0);
        SnackBar *snack = SnackBar::current(m_page.get());
        QVERIFY(snack);
        QCOMPARE(snack->text(), QStringLiteral("마이크를 사용할 수 없습니다."));
        QVERIFY(recordings().isEmpty());
    }

    // The chosen container must be one this platform's media backend can encode. newRecordingPath
    // names the file from Clock: the date, then the time to the second, then milliseconds. So
    // 2025-03-01 09:30:00.000 gives voice_20250301_093000_000 plus the suffix.
    void recordingFormatIsWritableHere()
    {
        const auto format = AudioRecorderBrick::recordingFormat();
        QVERIFY(format);
        QVERIFY(
            QMediaFormat().supportedFileFormats(QMediaFormat::Encode).contains(format->format.fileFormat()));
        const QString path = AudioRecorderBrick::newRecordingPath(format->suffix);
        QCOMPARE(QFileInfo(path).absolutePath(), QDir(m_profile->dataDir()).filePath("audio"));
        QCOMPARE(QFileInfo(path).fileName(), QStringLiteral("voice_20250301_093000_000.") + format->suffix);
    }

    // The real recorder. This machine lists no audio input, but its media backend records from a
    // silent stand-in source when asked to, so recording, stopping and file handling run for real.
    // That source now and then delivers nothing before the release; a long hold that captured
    // nothing must then end in the snack bar with no file left, and a later attempt gets a file.
    void realRecorderHandsOnFinishedFile()
    {
        // The holds below are real waits, so elapsed time has to come from the real clock rather
        // than the frozen m_now.
        Clock::resetForTesting();
        // Forced available so that the press starts the real recorder even where no input device
        // is listed.
        AudioRecorderBrick::setInputAvailableForTesting(true);
        QString path;
        // Up to four attempts, stopping at the first one that yields a path. Every failed attempt
        // must end with the unavailable snack bar and leave no file behind.
        for (int attempt = 0; attempt < 4 && path.isEmpty(); ++attempt) {
            // A new spy for each attempt, so an attempt counts only its own signal.
            QSignalSpy complete(m_brick, &AudioRecorderBrick::recordComplete);
            // Dismisses the previous attempt's snack bar, so the check after this release sees
            // only a snack bar this attempt raised.
            if (SnackBar *old = SnackBar::current(m_page.get()))
                old->dismiss();
            press();
            QVERIFY(m_brick->isRecording());
            QTest::qWait(1000);
            release();
            // Stopping the real recorder finishes asynchronously, so the test waits up to 10 s for
            // Idle before inspecting the outcome.
            QTRY_COMPARE_WITH_TIMEOUT(m_brick->state(), AudioRecorderBrick::State::Idle, 10000);
            SnackBar *snack = SnackBar::current(m_page.get());
            if (complete.isEmpty()) {
                QVERIFY(snack);
                QCOMPARE(snack->text(), AudioRecorderBrick::UnavailableText);
                QVERIFY2(recordings().isEmpty(), qPrintable(recordings().join(", ")));
                continue;
            }
            // On success there is exactly one hand-on and no snack bar.
            QCOMPARE(complete.size(), 1);
            QVERIFY(!snack);
            path = complete.first().first().toString();
        }
        QVERIFY2(!path.isEmpty(), "the recorder never captured anything");
        QCOMPARE(QFileInfo(path).absolutePath(), QDir(m_profile->dataDir()).filePath("audio"));
        QVERIFY(QFileInfo(path).fileName().startsWith("voice_"));
        QCOMPARE(QFileInfo(path).suffix(), AudioRecorderBrick::recordingFormat()->suffix);
        QVERIFY(QFileInfo(path).size() > 0);
        // The captured file must be the only file in the folder, which also shows that the failed
        // attempts before it left nothing behind.
        QCOMPARE(recordings(), QStringList{QFileInfo(path).fileName()});
    }

    void realRecorderShortTapLeavesNoFile_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("short tap") << "tap";
        QTest::newRow("hidden while recording") << "hide";
    }
    // Both rows use the real recorder. The "tap" row releases after 100 ms. The "hide" row hides
    // the brick mid-recording, which must return it to Idle at once; it is then shown and
    // released, and that release must not hand anything on.
    void realRecorderShortTapLeavesNoFile()
    {
        QFETCH(QString, how);
        Clock::resetForTesting();
        AudioRecorderBrick::setInputAvailableForTesting(true);
        QSignalSpy complete(m_brick, &AudioRecorderBrick::recordComplete);
        press();
        QVERIFY(m_brick->isRecording());
        if (how == "tap") {
            QTest::qWait(100);
            release();
        } else {
            QTest::qWait(600);
            m_brick->hide();
            QCOMPARE(m_brick->state(), AudioRecorderBrick::State::Idle);
            m_brick->show();
            release();
        }
        QTRY_COMPARE(m_brick->state(), AudioRecorderBrick::State::Idle);
        // After Idle, waits another 500 ms so that a recorder finishing late would have time to
        // emit or write a file; neither may happen.
        QTest::qWait(500);
        QCOMPARE(complete.size(), 0);
        QVERIFY2(recordings().isEmpty(), qPrintable(recordings().join(", ")));
    }

    // Runs only when MIREL_SHOT_DIR names a folder. It saves the idle page, then the page after
    // 7400 ms of faked recording, which formats as 0:07. The 300 ms wait lets the widening settle
    // before the grab.
    void screenshots()
    {
        const QString dir = qEnvironmentVariable("MIREL_SHOT_DIR");
        if (dir.isEmpty())
            QSKIP("MIREL_SHOT_DIR is not set");
        QVERIFY(QDir().mkpath(dir));
        AudioRecorderBrick::setRecordingForTesting(QStringLiteral("/recordings/voice.mp3"));
        QVERIFY(m_page->grab().save(QDir(dir).filePath("recorder_idle.png")));
        press();
        advance(7400);
        QTest::qWait(300);
        QVERIFY(m_page->grab().save(QDir(dir).filePath("recorder_recording.png")));
        release();
    }
};

QTEST_MAIN(TestAudioRecorder)
#include "tst_audio_recorder.moc"
