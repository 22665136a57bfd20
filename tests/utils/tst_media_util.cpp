/*
 * Checks MediaUtil's copying of picked files into the profile, its picture previews, its video
 * preview without a frame tool, and its file metadata as JSON. Source files go into a fresh
 * temporary folder, one subfolder per key, so several distinct files can share a name; copies and
 * previews land in a fresh profile. Both are made in init and dropped in cleanup, and results come
 * back through await. Failures are checked by exception type: MediaFileError for a missing file or
 * a folder, MediaToolUnavailable for the video frame tool.
 */
#include "support/Await.h"
#include "support/TestProfile.h"
#include "utils/MediaFileError.h"
#include "utils/MediaToolUnavailable.h"
#include "utils/MediaUtil.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <QtTest>
#include <ctime>
#include <memory>

namespace {

// Encodes image in the given format into memory, giving the bytes of a source file.
QByteArray encoded(const QImage &image, const char *format)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

// A picture whose left half is red and right half blue, so a preview that is blank, mirrored or
// taken from another file shows it.
QImage twoColourPicture(QSize size)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::red);
    QPainter painter(&image);
    painter.fillRect(size.width() / 2, 0, size.width() - size.width() / 2, size.height(), Qt::blue);
    return image;
}

QImage solidPicture(QColor colour)
{
    QImage image(64, 48, QImage::Format_RGB32);
    image.fill(colour);
    return image;
}

// A missing or unreadable file reads as empty bytes, which then fails the content comparison.
QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Parent folders are made first, so a path such as key/name can be written directly.
void writeFile(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(bytes), bytes.size());
}

// Lists a folder's entries, hidden ones included, sorted so the comparison does not depend on
// listing order.
QStringList entriesOf(const QString &dir)
{
    QStringList names = QDir(dir).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    names.sort();
    return names;
}

} // namespace

class TestMediaUtil : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void persistFile_keepsEveryDistinctFile_data();
    void persistFile_keepsEveryDistinctFile();
    void persistFile_returnsAKeptFileItsOwnPath();
    void persistFile_raisesWithoutARegularFile_data();
    void persistFile_raisesWithoutARegularFile();

    void generateImageThumbnail_writesReducedJpeg_data();
    void generateImageThumbnail_writesReducedJpeg();
    void generateImageThumbnail_putsTransparencyOnWhite();
    void generateImageThumbnail_givesNothingForANonPicture();
    void generateImageThumbnail_raisesForAMissingPicture();

    void extractVideoThumbnail_reportsTheMissingTool();

    void extractMetadata_json_data();
    void extractMetadata_json();
    void extractMetadata_withoutAFile();

private:
    // The path of a source file: key is its subfolder and name its file name.
    QString source(const QString &key, const QString &name) const;

    std::unique_ptr<TestProfile> m_profile;
    // Holds the picked source files; it is deleted with its contents in cleanup.
    std::unique_ptr<QTemporaryDir> m_sources;
};

void TestMediaUtil::initTestCase()
{
    // A fixed zone with no daylight saving, so local times in the metadata are known texts.
    qputenv("TZ", "KST-9");
    // tzset makes the C runtime reread TZ, so local times follow the zone just set, nine hours
    // ahead of UTC.
    tzset();
}

void TestMediaUtil::init()
{
    m_profile = std::make_unique<TestProfile>(false);
    // A new folder per test, so files from one row never clash with the next.
    m_sources = std::make_unique<QTemporaryDir>();
    QVERIFY(m_sources->isValid());
}

void TestMediaUtil::cleanup()
{
    m_sources.reset();
    m_profile.reset();
}

QString TestMediaUtil::source(const QString &key, const QString &name) const
{
    return m_sources->filePath(key + u'/' + name);
}

void TestMediaUtil::persistFile_keepsEveryDistinctFile_data()
{
    QTest::addColumn<QString>("name");
    // Each key is one picked source file (same key, same file on disk).
    QTest::addColumn<QStringList>("picks");
    QTest::addColumn<QStringList>("keptNames");

    // Distinct content under a taken name gets a number before the extension: photo.jpg, then
    // photo (1).jpg.
    QTest::newRow("two different photos")
        << "photo.jpg" << QStringList{"red", "blue"} << QStringList{"photo.jpg", "photo (1).jpg"};
    // Picking the same file again returns the copy already kept rather than making a new one.
    QTest::newRow("same file twice") << "photo.jpg" << QStringList{"red", "red"}
                                     << QStringList{"photo.jpg", "photo.jpg"};
    // The content decides, not the source folder: a byte-identical file from elsewhere reuses
    // photo.jpg.
    QTest::newRow("identical copy from elsewhere")
        << "photo.jpg" << QStringList{"red", "redCopy"} << QStringList{"photo.jpg", "photo.jpg"};
    // Equal size is not enough: a file differing in one byte gets its own numbered copy.
    QTest::newRow("same size, one byte differs")
        << "photo.jpg" << QStringList{"red", "redAltered"} << QStringList{"photo.jpg", "photo (1).jpg"};
    QTest::newRow("three different photos") << "photo.jpg" << QStringList{"red", "blue", "green"}
                                            << QStringList{"photo.jpg", "photo (1).jpg", "photo (2).jpg"};
    // The fourth pick matches the second copy, so it returns photo (1).jpg and no fourth file is
    // made.
    QTest::newRow("second photo picked again")
        << "photo.jpg" << QStringList{"red", "blue", "green", "blue"}
        << QStringList{"photo.jpg", "photo (1).jpg", "photo (2).jpg", "photo (1).jpg"};
    QTest::newRow("no extension") << "notes" << QStringList{"red", "blue"}
                                  << QStringList{"notes", "notes (1)"};
    // The number goes before the last extension only, giving archive.tar (1).gz.
    QTest::newRow("number before the last extension") << "archive.tar.gz" << QStringList{"red", "blue"}
                                                      << QStringList{"archive.tar.gz", "archive.tar (1).gz"};
    // A name starting with a dot counts as having no extension, so the number goes at the end.
    QTest::newRow("hidden file") << ".profile" << QStringList{"red", "blue"}
                                 << QStringList{".profile", ".profile (1)"};
}

void TestMediaUtil::persistFile_keepsEveryDistinctFile()
{
    QFETCH(QString, name);
    QFETCH(QStringList, picks);
    QFETCH(QStringList, keptNames);

    // Flips bits of the middle byte, keeping the size of the red file while changing its content.
    QByteArray altered = encoded(solidPicture(Qt::red), "jpeg");
    altered[altered.size() / 2] = char(altered[altered.size() / 2] ^ 0x5a);
    const QHash<QString, QByteArray> contents = {
        {"red", encoded(solidPicture(Qt::red), "jpeg")},
        {"redCopy", encoded(solidPicture(Qt::red), "jpeg")},
        {"redAltered", altered},
        {"blue", encoded(solidPicture(Qt::blue), "jpeg")},
        {"green", encoded(solidPicture(Qt::green), "jpeg")},
    };
    // Every key's file is written under the same name, each in its own subfolder.
    for (auto it = contents.cbegin(); it != contents.cend(); ++it)
        writeFile(source(it.key(), name), it.value());

    QStringList kept;
    for (const QString &key : picks)
        kept << await(MediaUtil::persistFile(source(key, name)));

    for (int i = 0; i < picks.size(); ++i) {
        QCOMPARE(kept[i], m_profile->path(keptNames[i]));
        // Checked after all picks: a later pick must not have changed an earlier copy.
        QCOMPARE(readAll(kept[i]), contents.value(picks[i]));
    }
    // Repeated picks of one copy leave one file, so the data folder must hold each distinct kept
    // name once and nothing else.
    QStringList expectedEntries(keptNames.cbegin(), keptNames.cend());
    expectedEntries.removeDuplicates();
    expectedEntries.sort();
    QCOMPARE(entriesOf(m_profile->dataDir()), expectedEntries);
}

void TestMediaUtil::persistFile_returnsAKeptFileItsOwnPath()
{
    writeFile(source("red", "photo.jpg"), encoded(solidPicture(Qt::red), "jpeg"));
    const QString kept = await(MediaUtil::persistFile(source("red", "photo.jpg")));

    // Persisting an already kept file gives back its own path and makes no copy: the folder still
    // holds just two files at the end.
    QCOMPARE(await(MediaUtil::persistFile(kept)), kept);
    // A numbered copy handed back keeps its own name too.
    writeFile(source("blue", "photo.jpg"), encoded(solidPicture(Qt::blue), "jpeg"));
    const QString second = await(MediaUtil::persistFile(source("blue", "photo.jpg")));
    QCOMPARE(await(MediaUtil::persistFile(second)), second);

    QCOMPARE(entriesOf(m_profile->dataDir()), (QStringList{"photo (1).jpg", "photo.jpg"}));
}

void TestMediaUtil::persistFile_raisesWithoutARegularFile_data()
{
    QTest::addColumn<QString>("key");
    QTest::newRow("missing file") << "missing";
    QTest::newRow("directory") << "directory";
}

void TestMediaUtil::persistFile_raisesWithoutARegularFile()
{
    QFETCH(QString, key);
    const QString path = source(key, "photo.jpg");
    // Only the directory row creates something, a folder named photo.jpg; the missing row leaves
    // the path absent.
    if (key == "directory")
        QVERIFY(QDir().mkpath(path));

    QVERIFY_THROWS_EXCEPTION(MediaFileError, await(MediaUtil::persistFile(path)));
    // A failed copy leaves nothing behind in the data folder.
    QVERIFY(entriesOf(m_profile->dataDir()).isEmpty());
}

void TestMediaUtil::generateImageThumbnail_writesReducedJpeg_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QByteArray>("format");

    QTest::newRow("large landscape jpeg") << "holiday.jpg" << QSize(1600, 1200) << QByteArray("jpeg");
    QTest::newRow("tall png") << "scan.png" << QSize(300, 2000) << QByteArray("png");
    QTest::newRow("small picture keeps its size") << "icon.png" << QSize(100, 80) << QByteArray("png");
}

void TestMediaUtil::generateImageThumbnail_writesReducedJpeg()
{
    QFETCH(QString, name);
    QFETCH(QSize, size);
    QFETCH(QByteArray, format);
    const QString picture = source("picked", name);
    writeFile(picture, encoded(twoColourPicture(size), format.constData()));

    const std::optional<QString> thumbnail = await(MediaUtil::generateImageThumbnail(picture));

    QVERIFY(thumbnail.has_value());
    // The preview path keeps the source's full name after "thumb_", even for a PNG, while its
    // bytes are JPEG, so the leading bytes are checked instead of the ending.
    QCOMPARE(*thumbnail, QDir(m_profile->dataDir()).filePath("thumbnails/thumb_" + name));
    const QByteArray bytes = readAll(*thumbnail);
    QVERIFY2(bytes.startsWith("\xFF\xD8\xFF"), "not a JPEG file");
    QImage preview;
    QVERIFY(preview.loadFromData(bytes, "jpeg"));

    const int edge = MediaUtil::ThumbnailMaxEdge;
    // Pictures within the limit keep their exact size; larger ones have their longer side set to
    // the limit.
    if (size.width() <= edge && size.height() <= edge) {
        QCOMPARE(preview.size(), size);
    } else {
        // The shape check cross-multiplies to avoid division: one pixel of error in the preview's
        // width moves width times picture height by the picture height, so allowing max(w, h)
        // tolerates one pixel of rounding; a 1600 by 1200 picture keeps a 4 to 3 preview.
        QCOMPARE(qMax(preview.width(), preview.height()), edge);
        // Same shape as the picture, within the rounding of one pixel.
        QVERIFY(qAbs(qint64(preview.width()) * size.height() - qint64(preview.height()) * size.width()) <=
                qMax(size.width(), size.height()));
    }
    // Samples the middle of each half: red left and blue right show the preview is neither blank
    // nor mirrored, with loose limits for JPEG loss.
    const QColor left = preview.pixelColor(preview.width() / 4, preview.height() / 2);
    const QColor right = preview.pixelColor(preview.width() * 3 / 4, preview.height() / 2);
    QVERIFY2(left.red() > 200 && left.blue() < 60, qPrintable(left.name()));
    QVERIFY2(right.blue() > 200 && right.red() < 60, qPrintable(right.name()));
}

void TestMediaUtil::generateImageThumbnail_putsTransparencyOnWhite()
{
    // A fully transparent picture: JPEG has no alpha, so the preview must show white at its
    // centre.
    QImage image(800, 600, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    const QString picture = source("picked", "sticker.png");
    writeFile(picture, encoded(image, "png"));

    const std::optional<QString> thumbnail = await(MediaUtil::generateImageThumbnail(picture));

    QVERIFY(thumbnail.has_value());
    QImage preview;
    QVERIFY(preview.load(*thumbnail, "jpeg"));
    const QColor centre = preview.pixelColor(preview.width() / 2, preview.height() / 2);
    QVERIFY2(centre.red() > 240 && centre.green() > 240 && centre.blue() > 240, qPrintable(centre.name()));
}

void TestMediaUtil::generateImageThumbnail_givesNothingForANonPicture()
{
    const QString notPicture = source("picked", "notes.jpg");
    writeFile(notPicture, "these are words, not pixels\n");

    // Text under a picture name gives no preview rather than an exception, and leaves the
    // temporary folder empty.
    QCOMPARE(await(MediaUtil::generateImageThumbnail(notPicture)), std::optional<QString>());
    QVERIFY(entriesOf(m_profile->tempDir()).isEmpty());
}

void TestMediaUtil::generateImageThumbnail_raisesForAMissingPicture()
{
    // A missing file raises, unlike the unreadable one above, which only gives no preview.
    QVERIFY_THROWS_EXCEPTION(MediaFileError,
                             await(MediaUtil::generateImageThumbnail(source("picked", "gone.jpg"))));
}

void TestMediaUtil::extractVideoThumbnail_reportsTheMissingTool()
{
    const QString video = source("picked", "clip.mp4");
    // The file only needs to exist; its bytes are 1024 zeros.
    writeFile(video, QByteArray(1024, '\0'));

    // Any returned preview fails the test; the tool exception's message must name the missing
    // tool, and other exception types are not caught by this block.
    try {
        await(MediaUtil::extractVideoThumbnail(video));
        QFAIL("a video preview was reported although no frame tool exists");
    } catch (const MediaToolUnavailable &e) {
        QVERIFY2(QString::fromUtf8(e.what()).contains("video frame tool is not available"), e.what());
    }
}

void TestMediaUtil::extractMetadata_json_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QDateTime>("modified");
    QTest::addColumn<QString>("json");

    // 00:30:05.123 UTC is 09:30:05.123 in the zone set in initTestCase, the local time the JSON
    // shows with no zone suffix.
    const QDateTime morning(QDate(2026, 4, 14), QTime(0, 30, 5, 123), Qt::UTC);
    QTest::newRow("picture")
        << "photo.jpg" << QByteArray(1234, 'x') << morning
        << R"({"name":"photo.jpg","size":1234,"extension":".jpg","updatedAt":"2026-04-14T09:30:05.123"})";
    // Only the last extension counts, with its dot: ".gz".
    QTest::newRow("only the last extension")
        << "archive.tar.gz" << QByteArray() << morning
        << R"({"name":"archive.tar.gz","size":0,"extension":".gz","updatedAt":"2026-04-14T09:30:05.123"})";
    QTest::newRow("no extension")
        << "README" << QByteArray("hi") << morning
        << R"({"name":"README","size":2,"extension":"","updatedAt":"2026-04-14T09:30:05.123"})";
    QTest::newRow("hidden file has no extension")
        << ".bashrc" << QByteArray("x") << morning
        << R"({"name":".bashrc","size":1,"extension":"","updatedAt":"2026-04-14T09:30:05.123"})";
    // 20:00 UTC plus nine hours is 05:00 the next day, which here is also the next year.
    QTest::newRow("local time crosses into the new year")
        << "memo.txt" << QByteArray("abc") << QDateTime(QDate(2026, 12, 31), QTime(20, 0), Qt::UTC)
        << R"({"name":"memo.txt","size":3,"extension":".txt","updatedAt":"2027-01-01T05:00:00.000"})";
    // Quotes are escaped with a backslash, while Hangul is written as is.
    QTest::newRow("quotes and Hangul escaped as JSON")
        << QString::fromUtf8("사진 \"1\".png") << QByteArray(10, 'p') << morning
        << QString::fromUtf8(
               R"({"name":"사진 \"1\".png","size":10,"extension":".png","updatedAt":"2026-04-14T09:30:05.123"})");
}

void TestMediaUtil::extractMetadata_json()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, content);
    QFETCH(QDateTime, modified);
    QFETCH(QString, json);
    const QString path = m_profile->path(name);
    writeFile(path, content);
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadWrite));
    // Sets the modification time that the metadata reports; the file must be open for writing for
    // this.
    QVERIFY(file.setFileTime(modified, QFileDevice::FileModificationTime));
    file.close();

    // The JSON is compared as text, so key order, number format and escaping are all checked.
    QCOMPARE(MediaUtil::extractMetadata(path).toJson(), json);
}

void TestMediaUtil::extractMetadata_withoutAFile()
{
    // A missing file still yields name and extension from its path, with size -1 and the epoch as
    // its time, shown in local time as 09:00.
    const MediaUtil::FileMetadata meta = MediaUtil::extractMetadata(m_profile->path("voice/gone.m4a"));

    QCOMPARE(meta.size, qint64(-1));
    QCOMPARE(
        meta.toJson(),
        QString(R"({"name":"gone.m4a","size":-1,"extension":".m4a","updatedAt":"1970-01-01T09:00:00.000"})"));
}

QTEST_MAIN(TestMediaUtil)
#include "tst_media_util.moc"
