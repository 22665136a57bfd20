// The notification settings page: the summary switch shows and hides the time tile, the time picker
// replaces the time only with a different hour or minute, and nothing outlives the page.
#include "components/TimePickerDialog.h"
#include "screens/NotificationSettingsScreen.h"
#include "ui/MirelSwitch.h"
#include "ui/Navigator.h"

#include <QAbstractButton>
#include <QDir>
#include <QLabel>
#include <QLocale>
#include <QPointer>
#include <QPushButton>
#include <QTimeEdit>
#include <QtTest>

// Registers std::optional<QTime> with the meta-type system so that addColumn and QFETCH in
// pickRules can carry an empty optional, which stands for a cancelled pick.
Q_DECLARE_METATYPE(std::optional<QTime>)

class TestNotificationSettings : public QObject
{
    Q_OBJECT

private:
    // Clicks with the left button and no modifiers at the centre of the widget's own rectangle, so
    // the press lands inside the widget whatever its size.
    void tap(QWidget *w) { QTest::mouseClick(w, Qt::LeftButton, {}, w->rect().center()); }

    // Picks through the tile with a prepared answer and waits for the page to take it.
    void pickWith(NotificationSettingsScreen &page, std::optional<QTime> answer)
    {
        // The answer is set before the tap so the picker that the tap opens already has it; the
        // cancelled row in pickRules passes an empty optional here.
        TimePickerDialog::setNextAnswerForTesting(answer);
        // The spy is attached before the tap so that a signal sent while the click is still being
        // handled is counted.
        QSignalSpy picked(&page, &NotificationSettingsScreen::timePicked);
        tap(page.timeTile());
        // The cancelled and same-time rows of pickRules also go through here and still require
        // exactly one timePicked, so the signal comes for every answer, not only for a changed
        // time.
        QTRY_COMPARE(picked.count(), 1);
    }

private Q_SLOTS:
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::Korean, QLocale::SouthKorea)); }

    void opensOnAtNinePm()
    {
        NotificationSettingsScreen page;
        page.resize(430, 700);
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        QVERIFY(page.isSummaryEnabled());
        QVERIFY(page.summarySwitch()->isChecked());
        // A fresh page starts enabled at 21:00; the later tests rely on this starting time.
        QCOMPARE(page.summaryTime(), QTime(21, 0));
        QVERIFY(page.timeTile()->isVisible());
        // The expected text uses the same default locale and ShortFormat, so the check holds under
        // the locale fixed in initTestCase.
        QCOMPARE(page.timeText(), QLocale().toString(QTime(21, 0), QLocale::ShortFormat));
        QVERIFY(page.findChild<QLabel *>(QStringLiteral("summaryNote")));
    }

    void switchHidesTheTimeAndKeepsTheLastPick()
    {
        NotificationSettingsScreen page;
        page.resize(430, 700);
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        // The pick is made while the summary is on, so the two switch taps below show that hiding
        // the tile does not reset the picked time.
        pickWith(page, QTime(7, 45));
        QCOMPARE(page.summaryTime(), QTime(7, 45));
        tap(page.summarySwitch());
        QVERIFY(!page.isSummaryEnabled());
        QVERIFY(!page.timeTile()->isVisible());
        tap(page.summarySwitch());
        QVERIFY(page.isSummaryEnabled());
        QVERIFY(page.timeTile()->isVisible());
        QCOMPARE(page.summaryTime(), QTime(7, 45));
    }

    // Each row gives the picker's answer and the time the page must hold afterwards; 21:00 is the
    // starting time, so a cancel or an identical answer leaves it unchanged.
    void pickRules_data()
    {
        QTest::addColumn<std::optional<QTime>>("answer");
        QTest::addColumn<QTime>("expected");
        QTest::newRow("other time") << std::optional<QTime>(QTime(6, 5)) << QTime(6, 5);
        QTest::newRow("cancelled") << std::optional<QTime>() << QTime(21, 0);
        QTest::newRow("same time") << std::optional<QTime>(QTime(21, 0)) << QTime(21, 0);
        // 21:00:30 differs from 21:00 only in its seconds; the expected 21:00:00 shows that the
        // page keeps its own value rather than taking the seconds.
        QTest::newRow("seconds are not a change") << std::optional<QTime>(QTime(21, 0, 30)) << QTime(21, 0);
    }
    void pickRules()
    {
        QFETCH(std::optional<QTime>, answer);
        QFETCH(QTime, expected);
        NotificationSettingsScreen page;
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        pickWith(page, answer);
        QCOMPARE(page.summaryTime(), expected);
        // Reads the time label by its object name, so the shown text must follow the kept time in
        // every row.
        QCOMPARE(page.findChild<QLabel *>(QStringLiteral("summaryTimeValue"))->text(),
                 QLocale().toString(expected, QLocale::ShortFormat));
    }

    void theRealPickerAnswersItsTime()
    {
        NotificationSettingsScreen page;
        page.resize(430, 700);
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        QPointer<TimePickerDialog> opened;
        // The hook stores each opened dialog in the QPointer captured by reference; the QPointer
        // becomes null if the dialog is deleted, so the checks below only reach a live dialog.
        TimePickerDialog::setOpenedHookForTesting([&opened](TimePickerDialog *d) { opened = d; });
        QSignalSpy picked(&page, &NotificationSettingsScreen::timePicked);
        tap(page.timeTile());
        QTRY_VERIFY(opened);
        // The real picker opens on the page's current time and on a white card.
        QCOMPARE(opened->time(), QTime(21, 0));
        QCOMPARE(opened->cardColor(), QColor(Qt::white));
        opened->setTime(QTime(8, 15));
        const QString dir = qEnvironmentVariable("MIREL_SHOT_DIR");
        if (!dir.isEmpty()) {
            // The pause lets the dialog finish painting before the optional screenshot is grabbed.
            QTest::qWait(300);
            opened->grab().save(dir + QStringLiteral("/time_picker.png"));
        }
        // The OK button is found by an object name built from its label.
        QPushButton *ok = opened->findChild<QPushButton *>(QStringLiteral("dialogAction_확인"));
        QVERIFY(ok);
        tap(ok);
        QTRY_COMPARE(picked.count(), 1);
        QCOMPARE(page.summaryTime(), QTime(8, 15));
        // Clears the hook so that later tests do not write into this function's local QPointer.
        TimePickerDialog::setOpenedHookForTesting({});
    }

    void reopeningStartsOver()
    {
        Navigator navigator;
        navigator.setHome(new QWidget);
        auto *first = new NotificationSettingsScreen;
        navigator.push(first);
        // The change is made on the first page only; the second page must not see it.
        first->setSummaryEnabled(false);
        navigator.pop();
        auto *second = new NotificationSettingsScreen;
        navigator.push(second);
        // A page pushed after the pop starts from the defaults again, so the switch state is not
        // kept anywhere shared between pages.
        QVERIFY(second->isSummaryEnabled());
        QCOMPARE(second->summaryTime(), QTime(21, 0));
    }

    void screenshot()
    {
        const QString dir = qEnvironmentVariable("MIREL_SHOT_DIR");
        if (dir.isEmpty())
            QSKIP("MIREL_SHOT_DIR is not set");
        QVERIFY(QDir().mkpath(dir));
        NotificationSettingsScreen page;
        page.resize(430, 700);
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        QVERIFY(page.grab().save(dir + QStringLiteral("/notification_settings.png")));
    }
};

QTEST_MAIN(TestNotificationSettings)
#include "tst_notification_settings.moc"
