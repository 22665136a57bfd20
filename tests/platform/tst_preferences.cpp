// The preference file of a profile: a file that cannot be parsed is set aside whole, never
// written over, and the profile goes on from defaults.
#include "core/ConsoleLog.h"
#include "platform/Preferences.h"
#include "support/TestProfile.h"

#include <QDir>
#include <QFile>
#include <QtTest>

namespace {
// Returns an empty array when the file cannot be opened, so a missing file compares as empty
// content instead of stopping the test here.
QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}
} // namespace

class TestPreferences : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<TestProfile> m_profile;

    QString iniPath() const { return m_profile->path(QStringLiteral("preferences.ini")); }
    // Lists only plain files in the profile's data directory whose names start with the set-aside
    // prefix. It returns bare names, which the tests turn back into paths through m_profile->path.
    QStringList brokenCopies() const
    {
        return QDir(m_profile->dataDir())
            .entryList({QStringLiteral("preferences.ini.broken-*")}, QDir::Files);
    }

private Q_SLOTS:
    // QtTest calls this before every test function and every data row, so each row starts from a
    // profile with no preference file and no set-aside copies.
    void init() { m_profile = std::make_unique<TestProfile>(false); }
    void cleanup() { m_profile.reset(); }

    void unparsableFileIsSetAsideNotOverwritten_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<bool>("writeFirst"); // the first touch is a setting change, not a read
        QTest::newRow("prose, then a write") << QByteArray("my notes\nnot an ini file at all\n") << true;
        // The length is passed explicitly so the embedded zero bytes stay in the content; built
        // from the literal alone, the array would end at the first zero.
        QTest::newRow("binary, then a write") << QByteArray("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16) << true;
        QTest::newRow("prose, then a read") << QByteArray("my notes\nnot an ini file at all\n") << false;
    }
    void unparsableFileIsSetAsideNotOverwritten()
    {
        QFETCH(QByteArray, content);
        QFETCH(bool, writeFirst);
        {
            QFile f(iniPath());
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(content);
        }
        // Capture records only from here on, so only what the Preferences calls below print is
        // counted.
        ConsoleLog::Capture console;
        if (writeFirst)
            Preferences::setBool(QStringLiteral("is_dark_mode"), true);
        else
            QCOMPARE(Preferences::getBool(QStringLiteral("is_dark_mode")), std::nullopt);
        // A second write after the first touch must neither set the file aside again nor lose the
        // value written before it.
        Preferences::setString(QStringLiteral("profile"), QStringLiteral("x"));
        QCOMPARE(Preferences::getString(QStringLiteral("profile")),
                 std::optional<QString>(QStringLiteral("x")));

        // The old content survives byte for byte under one dated name; the new file holds only
        // what was written since.
        const QStringList aside = brokenCopies();
        // There must be one copy, although several Preferences calls ran after the broken file was
        // found.
        QCOMPARE(aside.size(), 1);
        QVERIFY2(QRegularExpression(QStringLiteral("^preferences\\.ini\\.broken-\\d{8}-\\d{6}$"))
                     .match(aside.first())
                     .hasMatch(),
                 qPrintable(aside.first()));
        QCOMPARE(readAll(m_profile->path(aside.first())), content);
        // Only the write rows ever stored is_dark_mode. In the read row it stays empty, which
        // shows the new file took nothing from the old bytes.
        QCOMPARE(Preferences::getBool(QStringLiteral("is_dark_mode")),
                 writeFirst ? std::optional<bool>(true) : std::nullopt);
        // For the prose rows the first eight bytes are "my notes", which must not reappear in the
        // rebuilt file.
        QVERIFY(!readAll(iniPath()).contains(content.left(8)));

        // Said once, however many calls followed.
        const QStringList said = console.lines().filter(QStringLiteral("[PREFERENCES]"));
        QCOMPARE(said.size(), 1);
        QVERIFY2(said.first().contains(aside.first()), qPrintable(said.first()));
    }

    void readableFileIsKept()
    {
        Preferences::setBool(QStringLiteral("is_dark_mode"), true);
        Preferences::setString(QStringLiteral("profile"), QStringLiteral("x"));
        QCOMPARE(Preferences::getBool(QStringLiteral("is_dark_mode")), std::optional<bool>(true));
        QCOMPARE(brokenCopies(), QStringList());
    }

    void secondBrokenFileInTheSameSecondGetsItsOwnName()
    {
        // Round 1 overwrites the file Preferences rebuilt in round 0. The second set-aside
        // therefore happens only if Preferences looks at the file on disk again rather than
        // keeping what it had already loaded.
        for (int round = 0; round < 2; ++round) {
            QFile f(iniPath());
            QVERIFY(f.open(QIODevice::WriteOnly));
            // Each round's content differs, so the contents, not the names, tell the two copies
            // apart.
            f.write("broken " + QByteArray::number(round));
            f.close();
            Preferences::setBool(QStringLiteral("is_dark_mode"), true);
        }
        const QStringList aside = brokenCopies();
        QCOMPARE(aside.size(), 2);
        QSet<QByteArray> contents;
        for (const QString &name : aside)
            contents.insert(readAll(m_profile->path(name)));
        // A set ignores the order in which the directory lists the copies. Only the count and the
        // contents are checked here, not the form of the names.
        QCOMPARE(contents, (QSet<QByteArray>{"broken 0", "broken 1"}));
    }
};

// No widgets are needed, so the test runs under a core application.
QTEST_GUILESS_MAIN(TestPreferences)
#include "tst_preferences.moc"
