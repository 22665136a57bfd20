// The attach sheet: three sources, each closing the sheet before it runs; the backdrop runs nothing.
#include "components/media/MediaActionSheet.h"
#include "ui/BottomSheet.h"
#include "ui/ThemeStyle.h"

#include <QAbstractButton>
#include <QDir>
#include <QtTest>

// Each test builds a fresh page and sheet through start(). The two callbacks record which source
// ran and whether the sheet was already closing at that moment, so one run can check both the
// order and the outcome.
class TestMediaActionSheet : public QObject
{
    Q_OBJECT

private:
    // The page is the sheet's parent, so resetting it in cleanup() deletes the sheet and any
    // BottomSheet left over from the test.
    std::unique_ptr<QWidget> m_page;
    QStringList m_calls;
    // Set inside the callback itself, so it holds the sheet's state at the instant the action ran,
    // not the state after the click returns.
    bool m_closedBeforeAction = false;
    // QPointer reads null once the sheet is deleted, and isClosing() depends on that.
    QPointer<MediaActionSheet> m_sheet;

    // The 430×900 page gives the sheet room to slide up. Waiting for exposure makes the geometry
    // real before show() places the sheet.
    void start(bool dark = false)
    {
        m_page = std::make_unique<QWidget>();
        ThemeStyle::apply(m_page.get(), dark ? MirelTheme::darkTheme() : MirelTheme::lightTheme());
        m_page->setAutoFillBackground(true);
        m_page->resize(430, 900);
        m_page->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_page.get()));
        // The first callback serves both picture sources and is told which one was chosen; the
        // second serves the file choice.
        m_sheet = MediaActionSheet::show(
            m_page.get(),
            [this](ImageSource source) {
                m_calls << (source == ImageSource::Gallery ? "gallery" : "camera");
                m_closedBeforeAction = isClosing();
            },
            [this]() {
                m_calls << "file";
                m_closedBeforeAction = isClosing();
            });
        QVERIFY(m_sheet);
        // Let the slide-up finish so clicks land where the choices rest.
        QTest::qWait(BottomSheet::AnimationMs + 100);
    }
    // A sheet that is already gone counts as closing, so an action that runs after the sheet was
    // deleted still passes the order check.
    bool isClosing() const
    {
        BottomSheet *sheet = m_sheet ? BottomSheet::of(m_sheet) : nullptr;
        return !sheet || sheet->isClosing();
    }

private Q_SLOTS:
    void init()
    {
        m_calls.clear();
        m_closedBeforeAction = false;
    }
    void cleanup() { m_page.reset(); }

    void choiceClosesTheSheetThenRunsIt_data()
    {
        QTest::addColumn<QString>("choice");
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("call");
        QTest::newRow("gallery") << "mediaGallery"
                                 << "갤러리"
                                 << "gallery";
        QTest::newRow("camera") << "mediaCamera"
                                << "카메라"
                                << "camera";
        QTest::newRow("file") << "mediaFile"
                              << "파일"
                              << "file";
    }
    // The row's callback must run exactly once, after closing has begun. The BottomSheet leaves
    // the page only when its close animation ends, hence QTRY.
    void choiceClosesTheSheetThenRunsIt()
    {
        QFETCH(QString, choice);
        QFETCH(QString, label);
        QFETCH(QString, call);
        start();
        QAbstractButton *button = m_sheet->choice(choice);
        QVERIFY(button && button->isVisible());
        QCOMPARE(button->text(), label);
        QTest::mouseClick(button, Qt::LeftButton);
        QCOMPARE(m_calls, QStringList{call});
        QVERIFY(m_closedBeforeAction);
        QTRY_VERIFY(!m_page->findChild<BottomSheet *>());
    }

    // Centres such as 72, 215 and 358 pass: the gaps are 143 and 143, and the middle choice must
    // sit within 2 px of half the sheet's width.
    void choicesAreSpreadEvenly()
    {
        start();
        QList<int> centres;
        for (const QString &name : QStringList{"mediaGallery", "mediaCamera", "mediaFile"})
            centres << m_sheet->choice(name)->geometry().center().x();
        QVERIFY(centres[0] < centres[1] && centres[1] < centres[2]);
        QVERIFY(qAbs((centres[1] - centres[0]) - (centres[2] - centres[1])) <= 2);
        QVERIFY(qAbs(centres[1] - m_sheet->width() / 2) <= 2);
    }

    // y = 20 is near the top of the BottomSheet, above the slid-up choices, so the click lands on
    // the backdrop. The sheet must close without recording any call.
    void backdropRunsNothing()
    {
        start();
        BottomSheet *sheet = BottomSheet::of(m_sheet);
        QTest::mouseClick(sheet, Qt::LeftButton, {}, QPoint(sheet->width() / 2, 20));
        QTRY_VERIFY(!m_page->findChild<BottomSheet *>());
        QVERIFY(m_calls.isEmpty());
    }

    // Runs only when the variable names a folder. The page is reset after each theme, so start()
    // builds a fresh page with the next palette.
    void screenshots()
    {
        const QString dir = qEnvironmentVariable("MIREL_SHOT_DIR");
        if (dir.isEmpty())
            QSKIP("MIREL_SHOT_DIR is not set");
        QVERIFY(QDir().mkpath(dir));
        for (const bool dark : {false, true}) {
            start(dark);
            QVERIFY(m_page->grab().save(
                QDir(dir).filePath(dark ? "media_action_sheet_dark.png" : "media_action_sheet_light.png")));
            m_page.reset();
        }
    }
};

QTEST_MAIN(TestMediaActionSheet)
#include "tst_media_action_sheet.moc"
