// The content of voice items: lazy loading, playing a real file, one card at a time, missing and
// unreadable files.
#include "components/media/AudioPlayerCard.h"
#include "core/MirelTheme.h"
#include "support/MediaFixtures.h"
#include "support/TestProfile.h"
#include "ui/ThemeStyle.h"

#include <QDataStream>
#include <QHBoxLayout>
#include <QVBoxLayout>
#include <QtMath>
#include <QtTest>
#include <memory>

class TestAudioPlayerCard : public QObject
{
    Q_OBJECT

private:
    // Rebuilt by init for each test and released in cleanup, with the host and its cards destroyed
    // before the profile that holds their files.
    std::unique_ptr<TestProfile> m_profile;
    std::unique_ptr<QWidget> m_host;

    // Writes a tone of `ms` milliseconds into the profile and returns its path, for a card to
    // load.
    QString tone(const QString &name, int ms)
    {
        const QString path = m_profile->path(name);
        MediaFixtures::writeTone(path, ms);
        return path;
    }
    // The card becomes a child of the host and is stacked by the host's vertical layout; adding a
    // card does not show it.
    AudioPlayerCard *addCard(const QString &path)
    {
        auto *card = new AudioPlayerCard(path, m_host.get());
        m_host->layout()->addWidget(card);
        return card;
    }
    void showHost()
    {
        m_host->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_host.get()));
    }
    static void click(AudioPlayerCard *card, QPointF at)
    {
        // Converts to an integer point, as QTest mouse events require.
        QTest::mouseClick(card, Qt::LeftButton, {}, at.toPoint());
    }

private Q_SLOTS:
    void init()
    {
        m_profile = std::make_unique<TestProfile>(false);
        m_host = std::make_unique<QWidget>();
        // The light palette gives the cards the same colours in every test.
        m_host->setPalette(ThemeStyle::palette(MirelTheme::lightTheme()));
        new QVBoxLayout(m_host.get());
        m_host->resize(300, 160);
    }
    void cleanup()
    {
        m_host.reset();
        m_profile.reset();
    }

    void formatDuration_data()
    {
        QTest::addColumn<qint64>("ms");
        QTest::addColumn<QString>("text");
        // Rows trace the rule: whole seconds are floored (999 → 0:00), minutes are not carried
        // into hours (3600000 → 60:00), and a negative value means unknown, shown as "-:--".
        QTest::newRow("zero") << qint64(0) << "0:00";
        QTest::newRow("just under a second") << qint64(999) << "0:00";
        QTest::newRow("one second") << qint64(1000) << "0:01";
        QTest::newRow("one minute five") << qint64(65000) << "1:05";
        QTest::newRow("ten minutes") << qint64(600000) << "10:00";
        QTest::newRow("an hour") << qint64(3600000) << "60:00";
        QTest::newRow("unknown") << qint64(-1) << "-:--";
    }
    void formatDuration()
    {
        QFETCH(qint64, ms);
        QFETCH(QString, text);
        QCOMPARE(AudioPlayerCard::formatDuration(ms), text);
    }

    void loadsOnlyOnceShown()
    {
        AudioPlayerCard *card = addCard(tone("two.wav", 2000));
        // No player exists before the card is shown, even after 50 ms of event processing; the
        // duration is still unknown, hence "-:--".
        QVERIFY(!card->hasPlayer());
        QCOMPARE(card->timeText(), QStringLiteral("0:00 / -:--"));
        QTest::qWait(50);
        QVERIFY(!card->hasPlayer());
        showHost();
        QTRY_VERIFY(card->durationMs() > 0);
        // After the host is shown, the 2000 ms tone must report a duration within 100 ms of that,
        // which shows as 0:02.
        QVERIFY(qAbs(card->durationMs() - 2000) < 100);
        QCOMPARE(card->timeText(), QStringLiteral("0:00 / 0:02"));
        QVERIFY(!card->isPlaying());
        // Off screen the player is let go again.
        m_host->hide();
        // Checked right after hide() without waiting, so the player is released synchronously.
        QVERIFY(!card->hasPlayer());
    }

    void playsToTheEndAndRewinds()
    {
        AudioPlayerCard *card = addCard(tone("one.wav", 1200));
        showHost();
        QSignalSpy playing(card, &AudioPlayerCard::playingChanged);
        // Clicking inside the button rectangle starts playback.
        click(card, card->buttonRect().center());
        QTRY_VERIFY(card->isPlaying());
        QTRY_VERIFY(card->positionMs() > 200);
        const QImage midway = card->grab().toImage();
        // Finished: not playing, back at the start.
        QTRY_VERIFY_WITH_TIMEOUT(!card->isPlaying(), 5000);
        QTRY_COMPARE(card->positionMs(), qint64(0));
        // playingChanged must fire at least twice, with true first and false last.
        QVERIFY(playing.size() >= 2);
        QCOMPARE(playing.first().first().toBool(), true);
        QCOMPARE(playing.last().first().toBool(), false);
        // The card is painted differently from the midway frame once the position resets.
        QVERIFY(card->grab().toImage() != midway);
    }

    void pauseKeepsPosition()
    {
        AudioPlayerCard *card = addCard(tone("three.wav", 3000));
        showHost();
        click(card, card->buttonRect().center());
        QTRY_VERIFY(card->positionMs() > 300);
        click(card, card->buttonRect().center());
        QTRY_VERIFY(!card->isPlaying());
        // After a pause the position stays the same for 300 ms, and the time text starts with that
        // position.
        const qint64 at = card->positionMs();
        QTest::qWait(300);
        QCOMPARE(card->positionMs(), at);
        QVERIFY(card->timeText().startsWith(AudioPlayerCard::formatDuration(at) + " / "));
    }

    void trackClickSeeks()
    {
        AudioPlayerCard *card = addCard(tone("four.wav", 4000));
        showHost();
        QTRY_VERIFY(card->durationMs() > 0);
        const QRectF track = card->trackRect();
        click(card, QPointF(track.left() + track.width() * 0.75, track.center().y()));
        // Checked at once with no wait: a click at 75% of the track seeks synchronously to within
        // 100 ms of three quarters of the duration.
        QVERIFY(qAbs(card->positionMs() - card->durationMs() * 3 / 4) < 100);
    }

    void onlyOneCardPlays()
    {
        AudioPlayerCard *first = addCard(tone("a.wav", 3000));
        AudioPlayerCard *second = addCard(tone("b.wav", 3000));
        showHost();
        first->play();
        QTRY_VERIFY(first->isPlaying());
        // Starting the second card must stop the first, so only one card plays at a time.
        second->play();
        QTRY_VERIFY(second->isPlaying());
        QTRY_VERIFY(!first->isPlaying());
    }

    void unusableFileIsDisabled_data()
    {
        // A null QString means no file is written; an empty but non-null string would still create
        // a file.
        QTest::addColumn<QString>("content"); // empty: no file at all
        QTest::addColumn<QString>("note");
        QTest::newRow("missing") << QString() << AudioPlayerCard::MissingText;
        QTest::newRow("not audio") << "this is no sound at all, only words" << AudioPlayerCard::BrokenText;
    }
    void unusableFileIsDisabled()
    {
        QFETCH(QString, content);
        QFETCH(QString, note);
        const QString path = m_profile->path("voice.mp3");
        if (!content.isNull()) {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            // Two hundred repeats of plain text give a non-audio file with an .mp3 name.
            file.write(content.toUtf8().repeated(200));
        }
        AudioPlayerCard *card = addCard(path);
        showHost();
        // Within 5 s the card must show the expected note; then it is unavailable, the note
        // replaces the time text, a click does not play, and the player is released.
        QTRY_COMPARE_WITH_TIMEOUT(card->note(), note, 5000);
        QVERIFY(!card->isAvailable());
        QCOMPARE(card->timeText(), note);
        click(card, card->buttonRect().center());
        QTest::qWait(100);
        QVERIFY(!card->isPlaying());
        QTRY_VERIFY(!card->hasPlayer());
    }

    void heightDoesNotDependOnWidth()
    {
        // The bubble lays the card out by heightForWidth; the painted parts must fit in it.
        for (const int w : {160, 240, 600}) {
            // The file does not exist, so the card never loads, and the height must equal Height
            // at every width, with the track and the button inside it.
            AudioPlayerCard card(m_profile->path("none.mp3"));
            card.resize(w, card.heightForWidth(w));
            QVERIFY(card.trackRect().bottom() < card.height());
            QVERIFY(card.buttonRect().bottom() <= card.height());
            QCOMPARE(card.heightForWidth(w), AudioPlayerCard::Height);
        }
    }

    void screenshots()
    {
        const QString dir = qEnvironmentVariable("MIREL_SHOT_DIR");
        if (dir.isEmpty())
            QSKIP("MIREL_SHOT_DIR is not set");
        QVERIFY(QDir().mkpath(dir));
        // Each theme gets a 65 s tone (shown as 1:05), a 3 s tone paused partway, and a missing
        // file.
        for (const bool dark : {false, true}) {
            const MirelTheme theme = dark ? MirelTheme::darkTheme() : MirelTheme::lightTheme();
            QWidget board;
            board.setPalette(ThemeStyle::palette(theme));
            board.setAutoFillBackground(true);
            auto *column = new QVBoxLayout(&board);
            column->setContentsMargins(16, 16, 16, 16);
            column->setSpacing(12);
            const QStringList paths = {tone("shot_a.wav", 65000), tone("shot_b.wav", 3000),
                                       m_profile->path("gone.mp3")};
            QList<AudioPlayerCard *> cards;
            for (const QString &path : paths) {
                // As the bubble hosts it: on the card colour, 12 of inner space.
                auto *bubble = new QWidget(&board);
                bubble->setAutoFillBackground(true);
                QPalette p = bubble->palette();
                p.setColor(QPalette::Window, theme.card);
                bubble->setPalette(p);
                auto *inner = new QHBoxLayout(bubble);
                inner->setContentsMargins(12, 12, 12, 12);
                auto *card = new AudioPlayerCard(path, bubble);
                inner->addWidget(card);
                cards << card;
                column->addWidget(bubble);
            }
            board.resize(300, board.sizeHint().height());
            board.show();
            QVERIFY(QTest::qWaitForWindowExposed(&board));
            // The screenshot waits for the first card's duration and for the second card to pass
            // 1.3 s before pausing, so the picture shows partial progress.
            QTRY_VERIFY(cards[0]->durationMs() > 0);
            cards[1]->play();
            QTRY_VERIFY(cards[1]->positionMs() > 1300);
            cards[1]->pause();
            QTRY_VERIFY(!cards[1]->isPlaying());
            QVERIFY(
                board.grab().save(QDir(dir).filePath(dark ? "audio_card_dark.png" : "audio_card_light.png")));
        }
    }
};

QTEST_MAIN(TestAudioPlayerCard)
#include "tst_audio_player_card.moc"
