// The owner check behind sealed items, asked of polkit over D-Bus: a stand-in authority on a
// private bus answers the way polkit does, and the seal of a bubble follows its answers.
#include "components/chat/ChatBubble.h"
#include "components/chat/SealOverlay.h"
#include "core/ConsoleLog.h"
#include "platform/DeviceAuth.h"
#include "platform/Haptics.h"
#include "platform/dbus/PolkitAuthority.h"
#include "support/Await.h"
#include "support/dbus/PolkitStandIn.h"
#include "support/dbus/PrivateBus.h"

#include <QFile>
#include <QTemporaryDir>
#include <QXmlStreamReader>
#include <QtTest>
#include <memory>
#include <unistd.h>

// Registers the answer enum so it can be a column type in the data tables.
Q_DECLARE_METATYPE(PolkitStandIn::Answer)

namespace {
// A locked item, so a bubble built from it starts sealed; the creation time is fixed in local
// time.
MemoItem lockedItem()
{
    MemoItem item;
    item.id = 41;
    item.roomId = 1;
    item.content = QStringLiteral("봉인된 메모");
    item.type = QStringLiteral("text");
    item.isLocked = true;
    item.createdAt = QDateTime(QDate(2024, 5, 6), QTime(9, 30), Qt::LocalTime);
    return item;
}

// What authenticate() ends with: "yes", "no", or the error text.
QString outcome()
{
    // A thrown DeviceAuthError becomes "error: " followed by its message, so each data row
    // compares one string.
    try {
        return await(DeviceAuth::authenticate(QStringLiteral("봉인된 지식을 해제합니다.")))
                   ? QStringLiteral("yes")
                   : QStringLiteral("no");
    } catch (const DeviceAuthError &e) {
        return QStringLiteral("error: ") + QString::fromUtf8(e.what());
    }
}
} // namespace

class TestDeviceAuth : public QObject
{
    Q_OBJECT

private:
    // The PolkitStandIn object registers on this private bus; cleanup resets it before the bus.
    std::unique_ptr<PrivateBus> m_bus;
    std::unique_ptr<PolkitStandIn> m_polkit;

    // Opens a private bus, registers the PolkitStandIn object on it and points DeviceAuth at that
    // bus address.
    void startAuthority()
    {
        m_bus = std::make_unique<PrivateBus>();
        QVERIFY2(!m_bus->address().isEmpty(), qPrintable(m_bus->error()));
        m_polkit = std::make_unique<PolkitStandIn>(m_bus->address());
        QVERIFY(m_polkit->isRegistered());
        DeviceAuth::setPolkitBusForTesting(m_bus->address());
    }

private Q_SLOTS:
    // Runs after each test function and clears every override, so the next test starts with the
    // default bus, handler and haptics observer.
    void cleanup()
    {
        DeviceAuth::setPolkitBusForTesting({});
        DeviceAuth::setHandlerForTesting({});
        Haptics::setObserver({});
        m_polkit.reset();
        m_bus.reset();
    }

    // A dismissed prompt ends as "no", like a wrong password; a missing agent and a refused caller
    // end as errors carrying their text.
    void answersOfTheAuthority_data()
    {
        QTest::addColumn<PolkitStandIn::Answer>("answer");
        QTest::addColumn<QString>("expected");
        QTest::newRow("authorised") << PolkitStandIn::Answer::Yes << "yes";
        QTest::newRow("wrong password") << PolkitStandIn::Answer::No << "no";
        QTest::newRow("prompt dismissed") << PolkitStandIn::Answer::Dismissed << "no";
        QTest::newRow("no agent to ask")
            << PolkitStandIn::Answer::NoAgent
            << "error: no polkit authentication agent is running to ask for the password";
        QTest::newRow("not authorised to ask")
            << PolkitStandIn::Answer::NotAuthorised
            << "error: Only trusted callers (e.g. uid 0 or an action owner) "
               "can use CheckAuthorization() for subjects belonging to other "
               "identities (org.freedesktop.PolicyKit1.Error.NotAuthorized)";
    }
    void answersOfTheAuthority()
    {
        QFETCH(PolkitStandIn::Answer, answer);
        QFETCH(QString, expected);
        startAuthority();
        m_polkit->setAnswer(answer);
        QCOMPARE(outcome(), expected);

        // What was asked: this process, the app's unseal action, with the user allowed to answer.
        QCOMPARE(m_polkit->requests().size(), 1);
        const PolkitStandIn::Request request = m_polkit->requests().first();
        QCOMPARE(request.actionId, QString::fromLatin1(PolkitAuthority::UnsealAction));
        QCOMPARE(request.flags, uint(PolkitAuthority::AllowUserInteraction));
        QCOMPARE(request.subject.kind, QStringLiteral("unix-process"));
        QCOMPARE(request.subject.details.value(QStringLiteral("pid")).toUInt(), uint(::getpid()));
        QCOMPARE(request.subject.details.value(QStringLiteral("uid")).toInt(), int(::getuid()));
        // A non-zero start time ties the subject to this process instance, not only to its pid.
        QVERIFY(request.subject.details.value(QStringLiteral("start-time")).toULongLong() > 0);
        // Unprivileged callers must not send details; the prompt's text comes from the policy file.
        QVERIFY(request.details.isEmpty());
        QVERIFY(!request.cancellationId.isEmpty());
    }

    // With the bus up but nothing registered on it, isAvailable reports false and the call fails
    // with ServiceUnknown.
    void missingPolkitOrBusIsAnError()
    {
        // A bus without the authority on it.
        m_bus = std::make_unique<PrivateBus>();
        QVERIFY2(!m_bus->address().isEmpty(), qPrintable(m_bus->error()));
        DeviceAuth::setPolkitBusForTesting(m_bus->address());
        QVERIFY(!DeviceAuth::isAvailable());
        const QString noService = outcome();
        QVERIFY2(noService.startsWith(QStringLiteral("error: ")), qPrintable(noService));
        QVERIFY2(noService.contains(QStringLiteral("org.freedesktop.DBus.Error.ServiceUnknown")),
                 qPrintable(noService));

        // No bus at all.
        QTemporaryDir empty;
        // A socket path inside a fresh empty directory, where nothing listens.
        DeviceAuth::setPolkitBusForTesting(QStringLiteral("unix:path=") + empty.path() +
                                           QStringLiteral("/no-bus"));
        const QString noBus = outcome();
        QVERIFY2(noBus.startsWith(QStringLiteral("error: the system D-Bus is not reachable")),
                 qPrintable(noBus));
    }

    // A console line is expected only when the authority answers with an error, prefixed "Auth
    // error: ".
    void sealFollowsTheAuthority_data()
    {
        QTest::addColumn<PolkitStandIn::Answer>("answer");
        QTest::addColumn<bool>("lifted");
        QTest::addColumn<QString>("console");
        QTest::newRow("authorised") << PolkitStandIn::Answer::Yes << true << QString();
        QTest::newRow("refused") << PolkitStandIn::Answer::No << false << QString();
        QTest::newRow("not authorised to ask")
            << PolkitStandIn::Answer::NotAuthorised << false
            << "Auth error: Only trusted callers (e.g. uid 0 or an action owner) can use "
               "CheckAuthorization() for "
               "subjects belonging to other identities (org.freedesktop.PolicyKit1.Error.NotAuthorized)";
    }
    void sealFollowsTheAuthority()
    {
        QFETCH(PolkitStandIn::Answer, answer);
        QFETCH(bool, lifted);
        QFETCH(QString, console);
        startAuthority();
        m_polkit->setAnswer(answer);
        QWidget window;
        window.resize(400, 300);
        // The bubble gets the height it asks for at 400 px width before the window is shown.
        auto *bubble = new ChatBubble(lockedItem(), QString(), {}, &window);
        bubble->setGeometry(0, 0, 400, bubble->heightForWidth(400));
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QVERIFY(bubble->isSealed());
        // Capture starts before the click so the console line written during authentication is
        // caught.
        ConsoleLog::Capture capture;
        SealOverlay *seal = bubble->sealOverlay();
        QTest::mouseClick(seal, Qt::LeftButton, {}, seal->rect().center());
        // The answer arrives asynchronously, so both checks wait with retries.
        QTRY_COMPARE(m_polkit->requests().size(), 1);
        QTRY_COMPARE(bubble->isSealed(), !lifted);
        // Waiting 50 ms and checking again makes sure the seal does not flip back after the
        // answer.
        QTest::qWait(50);
        QCOMPARE(bubble->isSealed(), !lifted);
        QCOMPARE(capture.lines(), console.isEmpty() ? QStringList() : QStringList{console});
    }

    // Reads the packaged policy file and collects the action id, the message without an xml:lang
    // attribute and the texts of every allow_ element.
    void policyFileDeclaresTheAction()
    {
        QFile file(QStringLiteral(MIREL_SOURCE_DIR "/packaging/linux/org.mirelmemo.memo.policy"));
        QVERIFY(file.open(QIODevice::ReadOnly));
        QXmlStreamReader xml(&file);
        QString actionId;
        QString defaultMessage;
        QStringList defaults;
        while (!xml.atEnd()) {
            xml.readNext();
            if (!xml.isStartElement())
                continue;
            if (xml.name() == QLatin1String("action")) {
                actionId = xml.attributes().value(QStringLiteral("id")).toString();
            } else if (xml.name() == QLatin1String("message") &&
                       !xml.attributes().hasAttribute(QStringLiteral("xml:lang"))) {
                defaultMessage = xml.readElementText();
            } else if (xml.name().startsWith(QLatin1String("allow_"))) {
                defaults << xml.readElementText();
            }
        }
        QVERIFY2(!xml.hasError(), qPrintable(xml.errorString()));
        QCOMPARE(actionId, QString::fromLatin1(PolkitAuthority::UnsealAction));
        QCOMPARE(defaultMessage, QStringLiteral("봉인된 지식을 해제합니다."));
        // The user's own password every time: never kept, never an administrator's.
        QCOMPARE(defaults, QStringList({"auth_self", "auth_self", "auth_self"}));
    }
};

// Runs the test slots with a widget application, which the bubble and its window need.
QTEST_MAIN(TestDeviceAuth)
#include "tst_device_auth.moc"
