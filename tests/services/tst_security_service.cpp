/*
 * Checks the passcode and recovery-answer handling of SecurityService and the PasswordHash helpers
 * it stores through. The hash text has the form "pbkdf2-sha256$count$salt$key"; the tests check
 * the derivation against known answers, check that any spoiled part of the text fails to verify,
 * and read values back from Preferences to see what the service wrote. Clear-text passcodes and
 * answers stored directly are expected to be upgraded to hashes. Each test function and data row
 * starts from a fresh TestProfile created in init.
 */
#include "platform/Preferences.h"
#include "services/PasswordHash.h"
#include "services/SecurityService.h"
#include "support/Await.h"
#include "support/TestProfile.h"

#include <QDir>
#include <QRegularExpression>
#include <QtTest/QtTest>
#include <memory>

namespace {
// The keys come from the service's own constants, so the tests read and write the same preference
// entries the service uses.
const QString kPasscode = QString::fromLatin1(SecurityService::PasscodeKey);
const QString kQuestion = QString::fromLatin1(SecurityService::QuestionKey);
const QString kAnswer = QString::fromLatin1(SecurityService::AnswerKey);
const QString kBiometrics = QString::fromLatin1(SecurityService::BiometricsKey);

// Made with an independent PBKDF2 implementation (Python's hashlib.pbkdf2_hmac):
// password "1234", salt "0123456789abcdef", 100,000 iterations, 32 bytes.
const QString kHashOf1234 = QStringLiteral(
    "pbkdf2-sha256$100000$MDEyMzQ1Njc4OWFiY2RlZg==$Y65F0S28u7G6wJePuY/16CZuBPw9WwAMAZ1WJ556FG8=");
// Password "passwd", salt "salt", one iteration: the first 32 bytes of the RFC 7914 vector.
const QString kHashOfPasswdOneRound =
    QStringLiteral("pbkdf2-sha256$1$c2FsdA==$VawEblbjCJ/sFpHCJUS2BflBhSFt3gRl5oudV8INrLw=");

SecurityService &security()
{
    return SecurityService::instance();
}

// A missing key reads as "<absent>", so it compares unequal to any stored value, an empty one
// included.
QString stored(const QString &key)
{
    return Preferences::getString(key).value_or(QStringLiteral("<absent>"));
}
} // namespace

class TestSecurityService : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init() { m_profile = std::make_unique<TestProfile>(false); }
    void cleanup() { m_profile.reset(); }

    // The derivation itself, against published and independently computed values.
    void pbkdf2KnownAnswer();
    void hashTextCarriesItsParameters();
    void verifiesHashesMadeElsewhere_data();
    void verifiesHashesMadeElsewhere();
    void malformedHashNeverMatches_data();
    void malformedHashNeverMatches();

    // Passcode.
    void noPasscodeRejectsEverything_data();
    void noPasscodeRejectsEverything();
    void setPasscodeStoresOnlyAHash_data();
    void setPasscodeStoresOnlyAHash();
    void samePasscodeTwiceGivesDifferentHashes();
    void clearingRemovesOnlyThePasscode_data();
    void clearingRemovesOnlyThePasscode();
    void clearTextPasscodeFromEarlierVersion_data();
    void clearTextPasscodeFromEarlierVersion();
    void damagedHashIsNotTakenForClearText();

    // Recovery question and answer.
    void answerIsNormalisedBeforeHashing_data();
    void answerIsNormalisedBeforeHashing();
    void clearTextAnswerUpgradedByAnyOperation_data();
    void clearTextAnswerUpgradedByAnyOperation();

    void biometricFlag_data();
    void biometricFlag();

    void unreadableStoreFailsTheOperation();

private:
    std::unique_ptr<TestProfile> m_profile;
};

void TestSecurityService::pbkdf2KnownAnswer()
{
    // RFC 7914, section 11: PBKDF2-HMAC-SHA256 (P="passwd", S="salt", c=1, dkLen=64).
    const QByteArray expected =
        QByteArray::fromHex("55ac046e56e3089fec1691c22544b605f94185216dde0465e68b9d57c20dacbc"
                            "49ca9cccf179b645991664b39d77ef317c71b845b1e30bd509112041d3a19783");
    // All 64 derived bytes are compared as hex, so a mismatch prints readably.
    QCOMPARE(PasswordHash::derive("passwd", "salt", 1, 64).toHex(), expected.toHex());
}

void TestSecurityService::hashTextCarriesItsParameters()
{
    const QString text = PasswordHash::hash(QStringLiteral("4821"));
    // A 16-byte salt is 24 base64 characters (22 plus "=="), and a 32-byte key is 44 (43 plus
    // "="). The iteration count must be exactly 100000.
    static const QRegularExpression shape(
        QStringLiteral("^pbkdf2-sha256\\$100000\\$([A-Za-z0-9+/]{22}==)\\$([A-Za-z0-9+/]{43}=)$"));
    const auto match = shape.match(text);
    QVERIFY2(match.hasMatch(), qPrintable(text));

    // The stored key must be exactly the derivation of the text with the stored salt and count.
    const QByteArray salt = QByteArray::fromBase64(match.captured(1).toLatin1());
    QCOMPARE(salt.size(), 16);
    // The key is recomputed from the captured salt and count and must equal the stored key byte
    // for byte.
    QCOMPARE(QByteArray::fromBase64(match.captured(2).toLatin1()),
             PasswordHash::derive("4821", salt, 100000, 32));
    QVERIFY(PasswordHash::isHashed(text));
}

void TestSecurityService::verifiesHashesMadeElsewhere_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("input");
    QTest::addColumn<bool>("matches");

    QTest::newRow("right passcode") << kHashOf1234 << "1234" << true;
    QTest::newRow("one digit off") << kHashOf1234 << "1235" << false;
    QTest::newRow("trailing space") << kHashOf1234 << "1234 " << false;
    QTest::newRow("empty input") << kHashOf1234 << "" << false;
    // This row passes only if verify takes the iteration count from the text, which is 1 here,
    // instead of a fixed count.
    QTest::newRow("iteration count read from the text") << kHashOfPasswdOneRound << "passwd" << true;
    QTest::newRow("wrong text, one round") << kHashOfPasswdOneRound << "password" << false;
}

void TestSecurityService::verifiesHashesMadeElsewhere()
{
    QFETCH(QString, stored);
    QFETCH(QString, input);
    QFETCH(bool, matches);
    // verify(input, stored) takes the typed text first and the stored hash text second.
    QCOMPARE(PasswordHash::verify(input, stored), matches);
}

void TestSecurityService::malformedHashNeverMatches_data()
{
    QTest::addColumn<QString>("stored");

    // Each row spoils one part of a hash of "1234" that verifies when intact, so a lenient reader
    // that still derives something would accept "1234".
    const QString salt = QStringLiteral("MDEyMzQ1Njc4OWFiY2RlZg==");
    const QString key = QStringLiteral("Y65F0S28u7G6wJePuY/16CZuBPw9WwAMAZ1WJ556FG8=");
    // Joins tag, count, salt and key with '$' into one hash text.
    const auto make = [](const QString &tag, const QString &count, const QString &s, const QString &k) {
        return QStringList{tag, count, s, k}.join(QLatin1Char('$'));
    };
    const QString tag = QStringLiteral("pbkdf2-sha256");

    // The three-part text lacks the key. The five-part text ends with an empty fifth part.
    QTest::newRow("three parts") << QStringList{tag, QStringLiteral("100000"), salt}.join(QLatin1Char('$'));
    QTest::newRow("five parts") << make(tag, QStringLiteral("100000"), salt, key) + QStringLiteral("$");
    QTest::newRow("other scheme") << make(QStringLiteral("pbkdf2-sha1"), QStringLiteral("100000"), salt, key);
    QTest::newRow("zero iterations") << make(tag, QStringLiteral("0"), salt, key);
    QTest::newRow("negative iterations") << make(tag, QStringLiteral("-100000"), salt, key);
    QTest::newRow("iterations not a number") << make(tag, QStringLiteral("lots"), salt, key);
    QTest::newRow("iterations empty") << make(tag, QString(), salt, key);
    // Twenty nines exceed the largest 64-bit signed value, which has 19 digits.
    QTest::newRow("iterations overflow") << make(tag, QStringLiteral("99999999999999999999"), salt, key);
    // A lenient decoder skips stray characters and would read these back as the intact values.
    QTest::newRow("salt with a stray character")
        << make(tag, QStringLiteral("100000"), QStringLiteral("MDEy*MzQ1Njc4OWFiY2RlZg=="), key);
    QTest::newRow("key with a stray space")
        << make(tag, QStringLiteral("100000"), salt, QString(key).insert(10, QLatin1Char(' ')));
    QTest::newRow("salt empty") << make(tag, QStringLiteral("100000"), QString(), key);
    QTest::newRow("key in url-safe base64") << make(tag, QStringLiteral("100000"), salt,
                                                    QString(key).replace(QLatin1Char('/'), QLatin1Char('_')));
    QTest::newRow("key empty") << make(tag, QStringLiteral("100000"), salt, QString());
    // The decoded 32-byte key cut to 31 bytes and re-encoded is valid base64, but one byte short.
    QTest::newRow("key too short") << make(
        tag, QStringLiteral("100000"), salt,
        QString::fromLatin1(QByteArray::fromBase64(key.toLatin1()).left(31).toBase64()));
    // A clear stored value equal to the input must not match: verify only accepts hash texts.
    QTest::newRow("clear text") << QStringLiteral("1234");
}

void TestSecurityService::malformedHashNeverMatches()
{
    QFETCH(QString, stored);
    // The intact hash is checked first, so each row's failure can only come from its spoiled part.
    QVERIFY(PasswordHash::verify(QStringLiteral("1234"), kHashOf1234)); // the intact original does
    QVERIFY(!PasswordHash::verify(QStringLiteral("1234"), stored));
}

void TestSecurityService::noPasscodeRejectsEverything_data()
{
    QTest::addColumn<QString>("input");
    QTest::newRow("empty") << "";
    QTest::newRow("four digits") << "1234";
    QTest::newRow("zeros") << "0000";
}

void TestSecurityService::noPasscodeRejectsEverything()
{
    QFETCH(QString, input);
    QVERIFY(!await(security().hasPasscode()));
    QVERIFY(!await(security().verifyPasscode(input)));
    // A failed verify with no passcode must not create the passcode key.
    QVERIFY(!Preferences::contains(kPasscode));
}

void TestSecurityService::setPasscodeStoresOnlyAHash_data()
{
    QTest::addColumn<QString>("input");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("same digits") << "2580" << true;
    QTest::newRow("other digits") << "2581" << false;
    QTest::newRow("surrounding spaces are not trimmed") << " 2580 " << false;
    QTest::newRow("empty") << "" << false;
}

void TestSecurityService::setPasscodeStoresOnlyAHash()
{
    QFETCH(QString, input);
    QFETCH(bool, accepted);

    await(security().setPasscode(QStringLiteral("2580")));
    const QString text = stored(kPasscode);
    QVERIFY2(PasswordHash::isHashed(text), qPrintable(text));
    // The stored text must not contain the digits themselves anywhere.
    QVERIFY(!text.contains(QStringLiteral("2580")));
    QVERIFY(await(security().hasPasscode()));

    QCOMPARE(await(security().verifyPasscode(input)), accepted);
    QCOMPARE(stored(kPasscode), text); // checking never rewrites a hashed passcode
}

void TestSecurityService::samePasscodeTwiceGivesDifferentHashes()
{
    // Setting the same passcode twice gives two different texts, which both verify.
    await(security().setPasscode(QStringLiteral("7777")));
    const QString first = stored(kPasscode);
    await(security().setPasscode(QStringLiteral("7777")));
    const QString second = stored(kPasscode);

    QVERIFY(first != second);
    QVERIFY(PasswordHash::verify(QStringLiteral("7777"), first));
    QVERIFY(PasswordHash::verify(QStringLiteral("7777"), second));
    QVERIFY(await(security().verifyPasscode(QStringLiteral("7777"))));
}

void TestSecurityService::clearingRemovesOnlyThePasscode_data()
{
    QTest::addColumn<bool>("viaClear");
    QTest::newRow("clearPasscode") << true;
    QTest::newRow("setPasscode without a value") << false;
}

void TestSecurityService::clearingRemovesOnlyThePasscode()
{
    QFETCH(bool, viaClear);
    // A passcode and a question with its answer are stored first, so clearing can be checked to
    // touch only the passcode.
    await(security().setPasscode(QStringLiteral("1357")));
    await(security().setSecurityQuestion(QStringLiteral("첫 반려동물 이름은?"), QStringLiteral("Bori")));
    const QString answer = stored(kAnswer);

    if (viaClear)
        await(security().clearPasscode());
    else
        await(security().setPasscode(std::nullopt));

    QVERIFY(!Preferences::contains(kPasscode));
    QVERIFY(!await(security().hasPasscode()));
    QVERIFY(!await(security().verifyPasscode(QStringLiteral("1357"))));
    QVERIFY(await(security().hasSecurityQuestion()));
    QCOMPARE(stored(kQuestion), QStringLiteral("첫 반려동물 이름은?"));
    QCOMPARE(stored(kAnswer), answer);
}

void TestSecurityService::clearTextPasscodeFromEarlierVersion_data()
{
    QTest::addColumn<QString>("input");
    QTest::addColumn<bool>("matches");
    QTest::newRow("right passcode") << "1234" << true;
    QTest::newRow("wrong passcode") << "4321" << false;
    QTest::newRow("right digits with a space") << "1234 " << false;
    QTest::newRow("empty") << "" << false;
}

void TestSecurityService::clearTextPasscodeFromEarlierVersion()
{
    QFETCH(QString, input);
    QFETCH(bool, matches);
    // The passcode is stored directly as clear text, bypassing setPasscode.
    Preferences::setString(kPasscode, QStringLiteral("1234"));

    QCOMPARE(await(security().verifyPasscode(input)), matches);
    // A wrong input leaves the clear-text value exactly as it was.
    if (!matches) {
        QCOMPARE(stored(kPasscode), QStringLiteral("1234"));
        return;
    }
    // A right input rewrites the value as a hash of the same passcode.
    const QString upgraded = stored(kPasscode);
    QVERIFY2(PasswordHash::isHashed(upgraded), qPrintable(upgraded));
    QVERIFY(PasswordHash::verify(QStringLiteral("1234"), upgraded));
    // Still the same passcode for the user, and the hash is now what gets checked.
    QVERIFY(await(security().verifyPasscode(QStringLiteral("1234"))));
    QVERIFY(!await(security().verifyPasscode(QStringLiteral("4321"))));
    // Verifying the hashed value does not rewrite it again.
    QCOMPARE(stored(kPasscode), upgraded);
}

void TestSecurityService::damagedHashIsNotTakenForClearText()
{
    // A value with the scheme tag is never compared as clear text, even when typed back verbatim.
    const QString damaged = QStringLiteral("pbkdf2-sha256$100000$broken");
    Preferences::setString(kPasscode, damaged);
    QVERIFY(!await(security().verifyPasscode(damaged)));
    // The damaged value still counts as a passcode and stays stored unchanged.
    QVERIFY(await(security().hasPasscode()));
    QCOMPARE(stored(kPasscode), damaged);
}

void TestSecurityService::answerIsNormalisedBeforeHashing_data()
{
    QTest::addColumn<QString>("answer");
    QTest::addColumn<QString>("normalised");
    // Each row pairs a typed answer with the form expected to be hashed. Surrounding whitespace,
    // tabs and newlines included, is trimmed, and letters are lowercased, non-ASCII ones included.
    const auto row = [](const char *name, const char *answer, const char *normalised) {
        QTest::newRow(name) << QString::fromUtf8(answer) << QString::fromUtf8(normalised);
    };
    row("spaces and capitals", "  SeOuL  ", "seoul");
    row("tabs, newline, accented capitals", "\tÄRGER Über\n", "ärger über");
    row("hangul with a trailing space", "서울 ", "서울");
}

void TestSecurityService::answerIsNormalisedBeforeHashing()
{
    QFETCH(QString, answer);
    QFETCH(QString, normalised);
    // The question has surrounding spaces, to show it is stored as given.
    const QString question = QStringLiteral("  태어난 도시는?  ");

    await(security().setSecurityQuestion(question, answer));

    QCOMPARE(stored(kQuestion), question); // the question is kept exactly as given
    QVERIFY(await(security().hasSecurityQuestion()));
    const QString hashed = stored(kAnswer);
    QVERIFY2(PasswordHash::isHashed(hashed), qPrintable(hashed));
    QVERIFY(PasswordHash::verify(normalised, hashed));
    // When the typed form differs from the normalised one, the typed form itself must not verify.
    if (answer != normalised)
        QVERIFY(!PasswordHash::verify(answer, hashed));

    // Typing the normalised form gives a hash that verifies the same answers.
    await(security().setSecurityQuestion(question, normalised));
    // The new hash gets a new salt, so its text differs even though it verifies the same answer.
    QVERIFY(stored(kAnswer) != hashed);
    QVERIFY(PasswordHash::verify(normalised, stored(kAnswer)));
}

void TestSecurityService::clearTextAnswerUpgradedByAnyOperation_data()
{
    QTest::addColumn<QString>("operation");
    // Each of the six operations reads the store, and each must trigger the upgrade of the answer.
    for (const char *op : {"hasPasscode", "verifyPasscode", "setPasscode", "clearPasscode",
                           "isBiometricEnabled", "hasSecurityQuestion"})
        QTest::newRow(op) << QString::fromLatin1(op);
}

void TestSecurityService::clearTextAnswerUpgradedByAnyOperation()
{
    QFETCH(QString, operation);
    // Runs one named operation and discards its result; only its effect on the stored answer
    // matters.
    const auto run = [&operation]() {
        SecurityService &s = security();
        if (operation == QLatin1String("hasPasscode"))
            await(s.hasPasscode());
        else if (operation == QLatin1String("verifyPasscode"))
            await(s.verifyPasscode(QStringLiteral("9999")));
        else if (operation == QLatin1String("setPasscode"))
            await(s.setPasscode(QStringLiteral("9999")));
        else if (operation == QLatin1String("clearPasscode"))
            await(s.clearPasscode());
        else if (operation == QLatin1String("isBiometricEnabled"))
            await(s.isBiometricEnabled());
        else if (operation == QLatin1String("hasSecurityQuestion"))
            await(s.hasSecurityQuestion());
        else
            QFAIL("unknown operation");
    };

    Preferences::setString(kQuestion, QStringLiteral("Favourite city?"));
    // A clear-text answer with spaces is stored directly, bypassing setSecurityQuestion.
    Preferences::setString(kAnswer, QStringLiteral(" Busan "));
    run();
    const QString upgraded = stored(kAnswer);
    QVERIFY2(PasswordHash::isHashed(upgraded), qPrintable(upgraded));
    // The upgrade hashes the normalised answer "busan", not the stored text with its spaces and
    // capital.
    QVERIFY(PasswordHash::verify(QStringLiteral("busan"), upgraded));
    // The question is left as it was.
    QCOMPARE(stored(kQuestion), QStringLiteral("Favourite city?"));

    // A hash already in place is left alone: hashing it again would lose the answer.
    run();
    QCOMPARE(stored(kAnswer), upgraded);
}

void TestSecurityService::biometricFlag_data()
{
    QTest::addColumn<int>("flag"); // -1: absent
    QTest::addColumn<bool>("enabled");
    QTest::newRow("absent") << -1 << false;
    QTest::newRow("false") << 0 << false;
    QTest::newRow("true") << 1 << true;
}

void TestSecurityService::biometricFlag()
{
    QFETCH(int, flag);
    QFETCH(bool, enabled);
    if (flag >= 0)
        Preferences::setBool(kBiometrics, flag == 1);
    QCOMPARE(await(security().isBiometricEnabled()), enabled);
}

void TestSecurityService::unreadableStoreFailsTheOperation()
{
    // A directory where the preference file should be makes every read of the store fail.
    QVERIFY(QDir().mkpath(m_profile->path(QStringLiteral("preferences.ini"))));
    // PreferenceError comes out through await for a passcode check, a passcode write and a
    // question check alike.
    QVERIFY_THROWS_EXCEPTION(PreferenceError, await(security().verifyPasscode(QStringLiteral("1234"))));
    QVERIFY_THROWS_EXCEPTION(PreferenceError, await(security().setPasscode(QStringLiteral("1234"))));
    QVERIFY_THROWS_EXCEPTION(PreferenceError, await(security().hasSecurityQuestion()));
}

QTEST_MAIN(TestSecurityService)
#include "tst_security_service.moc"
