// The security screen driven as a user would: the passcode switch and tiles, every PIN dialog of
// the setup, change and removal flows, the recovery question, and what each leaves in the store.
#include "components/PinDialog.h"
#include "components/SecurityQuestionDialog.h"
#include "components/SettingsTileBrick.h"
#include "platform/Haptics.h"
#include "platform/Preferences.h"
#include "screens/SecuritySettingsScreen.h"
#include "services/SecurityService.h"
#include "support/Await.h"
#include "support/ShownWidget.h"
#include "support/TestProfile.h"
#include "ui/Navigator.h"
#include "ui/SnackBar.h"
#include "ui/ThemeStyle.h"

#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

namespace {
// Short access to the shared `SecurityService` instance. Tests use it both to seed the stored
// passcode and question before the screen opens and to read back what a flow left behind.
SecurityService &security()
{
    return SecurityService::instance();
}

// One step of a flow: the dialog's title, then what the user does (text to type and "다음", or
// nothing for "취소").
struct PinStep
{
    // Expected dialog title; `answerPin` compares it before acting, so a flow that opens its
    // dialogs in another order fails at the first mismatch.
    QString title;
    // `std::nullopt` presses `pinCancel`. An empty string still types nothing and presses
    // `pinNext`, which is how the "empty ends silently" row differs from a cancel.
    std::optional<QString> entry;
};
} // namespace

// Each test gets a fresh profile in `init`, builds its own `Navigator` and screen through `open`,
// drives dialogs with real clicks and keys, then checks the screen's tiles and the store.
class TestSecuritySettingsScreen : public QObject
{
    Q_OBJECT

private:
    // Replaced in `init` and dropped in `cleanup`; `screenshots` also swaps it between the light
    // and dark passes to start the second pass from an empty store.
    std::unique_ptr<TestProfile> m_profile;
    std::unique_ptr<Navigator> m_nav;
    // `QPointer` so the pointer reads null once the navigator that holds the screen is destroyed,
    // instead of dangling.
    QPointer<SecuritySettingsScreen> m_screen;
    // Every haptic impulse reported through the observer installed in `init`, cleared at the start
    // of each test.
    QList<Haptics::Impulse> m_impulses;

    // Builds a 430×900 navigator with a plain home page, themes and shows it, then pushes a new
    // screen. It returns only after the screen has loaded the stored state, so tile checks never
    // race the initial load.
    void open(bool dark = false)
    {
        m_nav = std::make_unique<Navigator>();
        // A home page under the screen keeps it one push above the root.
        m_nav->setHome(new QWidget);
        m_nav->resize(430, 900);
        ThemeStyle::apply(m_nav.get(), dark ? MirelTheme::darkTheme() : MirelTheme::lightTheme());
        m_nav->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_nav.get()));
        m_screen = new SecuritySettingsScreen;
        m_nav->push(m_screen);
        // Polls with `QTRY_VERIFY`'s default timeout; a QVERIFY failure here returns from `open`
        // only, not from the calling test.
        QTRY_VERIFY(m_screen->isStatusLoaded());
    }

    // Waits for the PIN dialog with this title and answers it.
    void answerPin(const PinStep &step)
    {
        // Polls for the visible widget named `pinDialog`, checks its title, then either types and
        // confirms or cancels.
        PinDialog *dialog = nullptr;
        QTRY_VERIFY((dialog = shownWidget<PinDialog>("pinDialog")) != nullptr);
        QCOMPARE(dialog->titleText(), step.title);
        if (step.entry) {
            QTest::keyClicks(dialog->field(), *step.entry);
            QTest::mouseClick(dialog->findChild<QPushButton *>("pinNext"), Qt::LeftButton);
        } else {
            QTest::mouseClick(dialog->findChild<QPushButton *>("pinCancel"), Qt::LeftButton);
        }
        // Waits for the dialog to hide so the next step cannot find and answer this same dialog
        // again.
        QTRY_VERIFY(!dialog->isVisible());
    }

    // Answers the steps in order; any step that is never shown fails the test at that step.
    void runSteps(const QList<PinStep> &steps)
    {
        for (const PinStep &step : steps) {
            answerPin(step);
            // A failed QVERIFY inside `answerPin` only leaves that helper, so this check stops the
            // loop from answering later steps of a flow that already went wrong.
            if (QTest::currentTestFailed())
                return;
        }
    }

    // Waits until the flow has ended: no dialog up and the screen accepts a new flow.
    void settle()
    {
        // A fixed 100 ms wait, then checks that no PIN dialog is up. A flow that unexpectedly
        // opened one more dialog fails here.
        QTest::qWait(100);
        QVERIFY(!shownWidget<PinDialog>("pinDialog"));
    }

    // An empty `text` asserts that no snack is showing at all; otherwise it waits for one and
    // checks its text and kind.
    void expectSnack(const QString &text, bool red)
    {
        if (text.isEmpty()) {
            QVERIFY(!SnackBar::current(m_screen));
            return;
        }
        SnackBar *bar = nullptr;
        QTRY_VERIFY((bar = SnackBar::current(m_screen)) != nullptr);
        QCOMPARE(bar->text(), text);
        QCOMPARE(bar->kind(), red ? SnackBar::Kind::Error : SnackBar::Kind::Normal);
        // Both the normal and the red snacks of this screen are expected to last 1500 ms.
        QCOMPARE(bar->durationMs(), 1500);
    }

private Q_SLOTS:
    void init()
    {
        // A new profile per test, so no passcode or question carries over from the previous test.
        m_profile = std::make_unique<TestProfile>(false);
        m_impulses.clear();
        // The lambda appends to this test object's list; `cleanup` removes it again.
        Haptics::setObserver([this](Haptics::Impulse i) { m_impulses << i; });
    }
    void cleanup()
    {
        // The observer is cleared first, then the navigator is destroyed (taking the screen with
        // it), and only then the profile.
        Haptics::setObserver({});
        m_nav.reset();
        m_profile.reset();
    }

    // Rows cover no passcode, a passcode alone, and both passcode and question.
    void showsTheStoredState_data()
    {
        QTest::addColumn<bool>("passcode");
        QTest::addColumn<bool>("question");
        QTest::newRow("nothing set") << false << false;
        QTest::newRow("passcode only") << true << false;
        QTest::newRow("both") << true << true;
    }
    void showsTheStoredState()
    {
        QFETCH(bool, passcode);
        QFETCH(bool, question);
        // Seeded before `open` so the screen's first status load sees it.
        if (passcode)
            await(security().setPasscode(QString("2468")));
        if (question)
            await(security().setSecurityQuestion("나의 보물 1호는?", "곰인형"));
        open();
        QCOMPARE(m_screen->passcodeTile()->subtitle(), passcode ? QString("현재 비밀번호가 설정되어 있습니다")
                                                                : QString("설정된 비밀번호가 없습니다"));
        QCOMPARE(m_screen->passcodeTile()->isSwitchOn(), passcode);
        // The change tile is shown only while a passcode exists, while its subtitle stays the same
        // in every row.
        QCOMPARE(m_screen->changeTile()->isVisible(), passcode);
        QCOMPARE(m_screen->changeTile()->subtitle(), QString("기존 비밀번호를 새 번호로 바꿉니다"));
        QCOMPARE(m_screen->questionTile()->subtitle(), question
                                                           ? QString("이미 복구 질문이 등록되어 있습니다")
                                                           : QString("분실을 대비해 질문을 등록하세요"));
        QCOMPARE(m_screen->findChild<QLabel *>("securityNote")->text(),
                 QString("※ 비밀번호를 분실할 경우 잠긴 보관소의 내용을 확인할 수 없으니 주의해 주세요."));
    }

    void switchOnThenCancelLeavesItOff()
    {
        open();
        // Pressing the switch while no passcode is stored starts the setup flow.
        QTest::mouseClick(m_screen->passcodeTile()->switchButton(), Qt::LeftButton);
        PinDialog *dialog = nullptr;
        QTRY_VERIFY((dialog = shownWidget<PinDialog>("pinDialog")) != nullptr);
        // The switch shows the stored state while the flow runs.
        QVERIFY(!m_screen->passcodeTile()->isSwitchOn());
        QCOMPARE(dialog->messageText(), QString("보관소 잠금에 사용할\n4자리 숫자를 입력하세요."));
        QCOMPARE(dialog->field()->echoMode(), QLineEdit::Password);
        QCOMPARE(dialog->field()->maxLength(), 4);
        QTRY_VERIFY(dialog->field()->hasFocus());
        // Six digits against a four-character limit leave only "1234" in the field.
        QTest::keyClicks(dialog->field(), "123456");
        QCOMPARE(dialog->field()->text(), QString("1234"));
        // By this point the test expects at least one Heavy impulse among those recorded.
        QVERIFY(m_impulses.contains(Haptics::Impulse::Heavy));
        // Escape ends the setup flow just like the cancel button, so nothing is stored and no
        // snack appears.
        QTest::keyClick(dialog, Qt::Key_Escape);
        settle();
        QVERIFY(!m_screen->passcodeTile()->isSwitchOn());
        QVERIFY(!await(security().hasPasscode()));
        expectSnack({}, false);
    }

    // Each row lists the dialogs the user answers, then whether a passcode ends up stored, and the
    // snack text and colour expected at the end.
    void setupPasscode_data()
    {
        QTest::addColumn<QList<PinStep>>("steps");
        QTest::addColumn<bool>("stored");
        QTest::addColumn<QString>("snack");
        QTest::addColumn<bool>("red");
        QTest::newRow("matching") << QList<PinStep>{{"비밀번호 설정", "1234"}, {"비밀번호 확인", "1234"}}
                                  << true << "비밀번호가 안전하게 설정되었습니다." << false;
        // A three-digit entry ends the flow with no confirmation dialog and no snack; `settle`
        // would fail if a second dialog appeared.
        QTest::newRow("three characters end silently")
            << QList<PinStep>{{"비밀번호 설정", "123"}} << false << QString() << false;
        QTest::newRow("empty ends silently")
            << QList<PinStep>{{"비밀번호 설정", ""}} << false << QString() << false;
        QTest::newRow("confirmation differs")
            << QList<PinStep>{{"비밀번호 설정", "1234"}, {"비밀번호 확인", "4321"}} << false
            << "비밀번호가 일치하지 않습니다. 다시 시도해 주세요." << true;
        // Cancelling at the confirmation step discards the first entry.
        QTest::newRow("confirmation cancelled")
            << QList<PinStep>{{"비밀번호 설정", "1234"}, {"비밀번호 확인", std::nullopt}} << false
            << QString() << false;
    }
    void setupPasscode()
    {
        QFETCH(QList<PinStep>, steps);
        QFETCH(bool, stored);
        QFETCH(QString, snack);
        QFETCH(bool, red);
        open();
        QTest::mouseClick(m_screen->passcodeTile()->switchButton(), Qt::LeftButton);
        runSteps(steps);
        settle();
        expectSnack(snack, red);
        QCOMPARE(await(security().hasPasscode()), stored);
        // Only the "matching" row stores a passcode, and it must be the "1234" that row typed.
        if (stored)
            QVERIFY(await(security().verifyPasscode("1234")));
        QCOMPARE(m_screen->passcodeTile()->isSwitchOn(), stored);
        QCOMPARE(m_screen->changeTile()->isVisible(), stored);
    }

    // Every row starts from the passcode "2468" that `changePasscode` seeds, so the identity check
    // always comes first. `passcodeAfter` is the code that must still verify afterwards: "1357"
    // only when all three steps succeed, "2468" in every other row.
    void changePasscode_data()
    {
        QTest::addColumn<QList<PinStep>>("steps");
        QTest::addColumn<QString>("passcodeAfter");
        QTest::addColumn<QString>("snack");
        QTest::addColumn<bool>("red");
        QTest::newRow("changed") << QList<PinStep>{{"본인 확인", "2468"},
                                                   {"새 비밀번호 설정", "1357"},
                                                   {"새 비밀번호 확인", "1357"}}
                                 << "1357"
                                 << "비밀번호가 성공적으로 변경되었습니다." << false;
        // A wrong current code ends the flow after one dialog, with a red snack.
        QTest::newRow("wrong current passcode") << QList<PinStep>{{"본인 확인", "0000"}} << "2468"
                                                << "기존 비밀번호가 일치하지 않습니다." << true;
        // A two-digit new code ends silently, like the short entry during setup.
        QTest::newRow("new passcode too short")
            << QList<PinStep>{{"본인 확인", "2468"}, {"새 비밀번호 설정", "13"}} << "2468" << QString()
            << false;
        QTest::newRow("new passcodes differ")
            << QList<PinStep>{{"본인 확인", "2468"},
                              {"새 비밀번호 설정", "1357"},
                              {"새 비밀번호 확인", "1358"}}
            << "2468"
            << "신규 비밀번호가 일치하지 않습니다. 다시 시도해 주세요." << true;
        QTest::newRow("cancelled") << QList<PinStep>{{"본인 확인", std::nullopt}} << "2468" << QString()
                                   << false;
    }
    void changePasscode()
    {
        QFETCH(QList<PinStep>, steps);
        QFETCH(QString, passcodeAfter);
        QFETCH(QString, snack);
        QFETCH(bool, red);
        await(security().setPasscode(QString("2468")));
        open();
        // Tapping the change tile starts the change flow, which never touches the switch.
        QTest::mouseClick(m_screen->changeTile(), Qt::LeftButton);
        runSteps(steps);
        settle();
        expectSnack(snack, red);
        QVERIFY(await(security().verifyPasscode(passcodeAfter)));
        // In every row, including failures and cancels, a passcode is still stored, so the switch
        // stays on.
        QVERIFY(m_screen->passcodeTile()->isSwitchOn());
    }

    // The same removal flow is run with the stored code and with a wrong one.
    void switchOffClearsOnlyWithTheRightPasscode_data()
    {
        QTest::addColumn<QString>("entry");
        QTest::addColumn<bool>("cleared");
        QTest::addColumn<QString>("snack");
        QTest::addColumn<bool>("red");
        QTest::newRow("right") << "2468" << true << "비밀번호가 해제되었습니다." << false;
        QTest::newRow("wrong") << "8642" << false << "기존 비밀번호가 일치하지 않습니다." << true;
    }
    void switchOffClearsOnlyWithTheRightPasscode()
    {
        QFETCH(QString, entry);
        QFETCH(bool, cleared);
        QFETCH(QString, snack);
        QFETCH(bool, red);
        // Both a passcode and a recovery question are stored, so the test can show that removal
        // leaves the question in place.
        await(security().setPasscode(QString("2468")));
        await(security().setSecurityQuestion("가장 좋아하는 음식은?", "김치"));
        open();
        // With a passcode stored, pressing the switch asks for the current code once; only the
        // right code clears it.
        QTest::mouseClick(m_screen->passcodeTile()->switchButton(), Qt::LeftButton);
        answerPin({"본인 확인", entry});
        settle();
        expectSnack(snack, red);
        QCOMPARE(await(security().hasPasscode()), !cleared);
        if (!cleared)
            QVERIFY(await(security().verifyPasscode("2468")));
        QCOMPARE(m_screen->passcodeTile()->isSwitchOn(), !cleared);
        QCOMPARE(m_screen->changeTile()->isVisible(), !cleared);
        // The recovery question outlives the passcode.
        QVERIFY(await(security().hasSecurityQuestion()));
    }

    // Tapping the tile body, not its switch button, opens setup when no passcode exists and the
    // identity check once one does.
    void tileTapSetsUpOrChanges()
    {
        open();
        QTest::mouseClick(m_screen->passcodeTile(), Qt::LeftButton, {}, QPoint(60, 30));
        answerPin({"비밀번호 설정", std::nullopt});
        settle();
        await(security().setPasscode(QString("1111")));
        // Re-reads the store so the screen learns of the passcode set behind its back; without
        // this the second tap would open setup again.
        await(m_screen->_checkStatus());
        QTest::mouseClick(m_screen->passcodeTile(), Qt::LeftButton, {}, QPoint(60, 30));
        answerPin({"본인 확인", std::nullopt});
        settle();
        // Cancelling at the identity check leaves "1111" unchanged.
        QVERIFY(await(security().verifyPasscode("1111")));
    }

    // `choice` is a combo index; index 6 is the last entry, for an own question, as the visibility
    // check against `choice == 6` shows. `stored` is the question text expected in the preference
    // afterwards.
    void recoveryQuestion_data()
    {
        QTest::addColumn<int>("choice");
        QTest::addColumn<QString>("ownQuestion");
        QTest::addColumn<QString>("answer");
        QTest::addColumn<QString>("stored"); // empty: "저장" does nothing
        QTest::newRow("listed question") << 2 << QString() << "한빛초"
                                         << "출신 초등학교의 이름은?";
        QTest::newRow("own question") << 6 << "내 첫 차는?"
                                      << "모닝"
                                      << "내 첫 차는?";
        QTest::newRow("own question left empty") << 6 << QString() << "모닝" << QString();
        QTest::newRow("no answer") << 0 << QString() << QString() << QString();
    }
    void recoveryQuestion()
    {
        QFETCH(int, choice);
        QFETCH(QString, ownQuestion);
        QFETCH(QString, answer);
        QFETCH(QString, stored);
        open();
        QTest::mouseClick(m_screen->questionTile(), Qt::LeftButton);
        SecurityQuestionDialog *dialog = nullptr;
        QTRY_VERIFY((dialog = shownWidget<SecurityQuestionDialog>("securityQuestionDialog")) != nullptr);
        QCOMPARE(dialog->title(), QString("복구 질문 설정"));
        QComboBox *box = dialog->questionBox();
        QStringList offered;
        for (int i = 0; i < box->count(); ++i)
            offered << box->itemText(i);
        // The combo lists exactly the dialog's static choices, starting with a listed question and
        // ending with the own-question entry.
        QCOMPARE(offered, SecurityQuestionDialog::choices());
        QCOMPARE(offered.first(), QString("나의 보물 1호는?"));
        QCOMPARE(offered.last(), QString("직접 입력"));
        QCOMPARE(box->currentIndex(), 0);
        QVERIFY(!dialog->ownQuestionField()->isVisible());
        QCOMPARE(dialog->answerField()->echoMode(), QLineEdit::Normal);

        // A listed entry puts its text into the own-question field; "직접 입력" empties it again.
        box->setCurrentIndex(3);
        QCOMPARE(dialog->ownQuestionField()->text(), QString("첫 번째 반려동물의 이름은?"));
        box->setCurrentIndex(choice);
        QCOMPARE(dialog->ownQuestionField()->isVisible(), choice == 6);
        // Choosing the own-question entry empties that field again, even after index 3 filled it.
        if (choice == 6)
            QCOMPARE(dialog->ownQuestionField()->text(), QString());
        // `insert` adds at the cursor; rows with an empty `ownQuestion` leave the field as the
        // choice set it.
        dialog->ownQuestionField()->insert(ownQuestion);
        dialog->answerField()->setText(answer);
        QTest::mouseClick(dialog->findChild<QPushButton *>("questionSave"), Qt::LeftButton);
        // A refused save keeps the dialog open and stores nothing. Only cancel closes it, and no
        // snack follows.
        if (stored.isEmpty()) {
            QTest::qWait(100);
            QVERIFY(dialog->isVisible());
            QVERIFY(!await(security().hasSecurityQuestion()));
            QTest::mouseClick(dialog->findChild<QPushButton *>("questionCancel"), Qt::LeftButton);
            QTRY_VERIFY(!dialog->isVisible());
            // A short pause lets a late snack appear before its absence is checked.
            QTest::qWait(50);
            expectSnack({}, false);
            QVERIFY(!await(security().hasSecurityQuestion()));
            return;
        }
        QTRY_VERIFY(!dialog->isVisible());
        expectSnack("복구 질문이 설정되었습니다.", false);
        // Reads the raw preference, so the check covers the stored question text and not only the
        // tile.
        QCOMPARE(Preferences::getString(SecurityService::QuestionKey).value_or(QString()), stored);
        QCOMPARE(m_screen->questionTile()->subtitle(), QString("이미 복구 질문이 등록되어 있습니다"));
    }

    // The biometrics tile shows only a notice: nothing is written under its key and no PIN dialog
    // opens.
    void biometricsTileOnlyTells()
    {
        open();
        QTest::mouseClick(m_screen->biometricsTile(), Qt::LeftButton);
        expectSnack("생체 인증 기능은 추후 업데이트를 통해 제공될 예정입니다.", false);
        QVERIFY(!Preferences::contains(SecurityService::BiometricsKey));
        QVERIFY(!shownWidget<PinDialog>("pinDialog"));
    }

    void screenshots()
    {
        // Runs only when `MIREL_SHOT_DIR` names an output folder; otherwise the test is skipped.
        const QString dir = qEnvironmentVariable("MIREL_SHOT_DIR");
        if (dir.isEmpty())
            QSKIP("MIREL_SHOT_DIR is not set");
        QVERIFY(QDir().mkpath(dir));
        // Each theme pass takes three shots: the empty state, the state with a passcode and
        // question, and the change flow's first dialog with two digits typed.
        for (const bool dark : {false, true}) {
            const QString look = dark ? "dark" : "light";
            open(dark);
            QTest::qWait(300);
            QVERIFY(m_nav->grab().save(QDir(dir).filePath("security_" + look + ".png")));
            await(security().setPasscode(QString("1234")));
            await(security().setSecurityQuestion("나의 보물 1호는?", "곰인형"));
            // The store was filled after `open`, so the status is re-read before the second shot.
            await(m_screen->_checkStatus());
            QTest::qWait(300);
            QVERIFY(m_nav->grab().save(QDir(dir).filePath("security_passcode_" + look + ".png")));
            QTest::mouseClick(m_screen->changeTile(), Qt::LeftButton);
            PinDialog *dialog = nullptr;
            QTRY_VERIFY((dialog = shownWidget<PinDialog>("pinDialog")) != nullptr);
            QTest::keyClicks(dialog->field(), "12");
            QTest::qWait(400);
            // The dialog is grabbed through its own window, and then cancelled with Escape.
            QVERIFY(dialog->window()->grab().save(QDir(dir).filePath("pin_dialog_" + look + ".png")));
            QTest::keyClick(dialog, Qt::Key_Escape);
            settle();
            // Navigator first, then profile; the fresh profile makes the dark pass start from an
            // empty store just like the light one.
            m_nav.reset();
            m_profile.reset();
            m_profile = std::make_unique<TestProfile>(false);
        }
    }
};

QTEST_MAIN(TestSecuritySettingsScreen)
#include "tst_security_settings_screen.moc"
