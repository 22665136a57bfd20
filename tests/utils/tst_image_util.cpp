/*
 * Checks how ImageUtil resolves picture names and lists kept pictures, each test against a fresh
 * profile made in init and dropped in cleanup. A bare name resolves to the profile's path for it,
 * while anything holding a slash or backslash comes back as given. Listing returns only top-level
 * files with a lower-case jpg, jpeg or png ending, hidden ones included. Both calls raise
 * MediaFileError when the documents directory cannot be made, except when resolving a full path.
 */
#include "core/AppPaths.h"
#include "support/Await.h"
#include "support/TestProfile.h"
#include "utils/ImageUtil.h"
#include "utils/MediaFileError.h"

#include <QDir>
#include <QFile>
#include <QtTest>
#include <memory>

class TestImageUtil : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void getFullPath_data();
    void getFullPath();
    void getLocalImages_listsOnlyKeptPictures();
    void raisesWithoutADocumentsDirectory();

private:
    void touch(const QString &name);

    std::unique_ptr<TestProfile> m_profile;
};

void TestImageUtil::init()
{
    m_profile = std::make_unique<TestProfile>(false);
}

void TestImageUtil::cleanup()
{
    m_profile.reset();
}

// Writes one byte to name under the profile, making its parent folders first, so nested names such
// as "sub/inner.png" can be created.
void TestImageUtil::touch(const QString &name)
{
    const QString path = m_profile->path(name);
    QVERIFY(QDir().mkpath(QFileInfo(path).path()));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("x");
}

void TestImageUtil::getFullPath_data()
{
    QTest::addColumn<QString>("input");
    QTest::addColumn<bool>("inDocuments");

    QTest::newRow("bare name") << "photo.jpg" << true;
    QTest::newRow("bare name with spaces") << "my photo (1).jpg" << true;
    QTest::newRow("absolute path") << "/somewhere/else/photo.jpg" << false;
    QTest::newRow("relative path") << "sub/photo.jpg" << false;
    QTest::newRow("windows path") << "C:\\Users\\me\\photo.jpg" << false;
    QTest::newRow("backslash only") << "folder\\photo.jpg" << false;
}

void TestImageUtil::getFullPath()
{
    QFETCH(QString, input);
    QFETCH(bool, inDocuments);

    QCOMPARE(await(ImageUtil::getFullPath(input)), inDocuments ? m_profile->path(input) : input);
}

void TestImageUtil::getLocalImages_listsOnlyKeptPictures()
{
    const QStringList pictures = {"a.jpg", "b.png", "c.jpeg", ".hidden.jpg"};
    for (const QString &name : pictures)
        touch(name);
    // None of these may be listed: upper-case endings, other endings, files in subfolders, and the
    // folder named "folder.jpg" made below.
    for (const char *name : {"UPPER.JPG", "Mixed.Png", "shout.JPEG", "notes.txt", "photo.jpg.bak", "jpg",
                             "mirel_vault.sqlite", "sub/inner.png", "sub/deeper/inner.jpg"})
        touch(name);
    QVERIFY(QDir().mkpath(m_profile->path("folder.jpg")));

    QStringList found = await(ImageUtil::getLocalImages());

    QStringList expected;
    for (const QString &name : pictures)
        expected << m_profile->path(name);
    // Both lists are sorted, so the order of the listing is not part of the check.
    found.sort();
    expected.sort();
    QCOMPARE(found, expected);
}

void TestImageUtil::raisesWithoutADocumentsDirectory()
{
    // A regular file where a parent directory should be: the documents directory cannot be made.
    touch("blocker");
    // The data directory now lies under the regular file "blocker", so no folder can be created
    // there.
    AppPaths::setDataDir(m_profile->path("blocker/documents"));

    QVERIFY_THROWS_EXCEPTION(MediaFileError, await(ImageUtil::getLocalImages()));
    QVERIFY_THROWS_EXCEPTION(MediaFileError, await(ImageUtil::getFullPath("photo.jpg")));
    // A full path needs no documents directory.
    QCOMPARE(await(ImageUtil::getFullPath("/elsewhere/photo.jpg")), QString("/elsewhere/photo.jpg"));
}

QTEST_MAIN(TestImageUtil)
#include "tst_image_util.moc"
