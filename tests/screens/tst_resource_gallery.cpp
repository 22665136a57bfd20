// The resource gallery for every opener: titles, where the entries come from, the three bodies
// (picture grid, link cards, file rows), opening a file, and the empty and failed states.
#include "components/ResourceFileList.h"
#include "components/ResourceImageGrid.h"
#include "components/media/ImagePreviewCard.h"
#include "components/media/ImageViewerBrick.h"
#include "components/media/LinkPreviewCard.h"
#include "components/media/SecureImageLoader.h"
#include "core/AppPaths.h"
#include "core/MirelTheme.h"
#include "database/MirelDatabase.h"
#include "platform/ExternalOpener.h"
#include "platform/Haptics.h"
#include "screens/ResourceGalleryScreen.h"
#include "services/ImageLoader.h"
#include "services/RoomProvider.h"
#include "support/Await.h"
#include "support/MediaFixtures.h"
#include "support/StoreFixtures.h"
#include "support/TestProfile.h"
#include "ui/AppBar.h"
#include "ui/Navigator.h"
#include "ui/SnackBar.h"
#include "ui/ThemeStyle.h"

#include <QDir>
#include <QLabel>
#include <QtTest>

using StoreFixtures::db;
using Body = ResourceGalleryScreen::Body;
// Makes Body known to the meta-type system, so that values of this enum can be stored in a
// QVariant.
Q_DECLARE_METATYPE(ResourceGalleryScreen::Body)

namespace {
// Builds an insert for the room and content, sets the item type and creation time, and waits for
// the store; the timestamp is what the tests use to fix the order of entries.
qint64 addItem(qint64 roomId, const QString &content, const QString &type, const QDateTime &at)
{
    MemoItemsCompanion c = MemoItemsCompanion::insert(roomId, content);
    c.type = type;
    c.createdAt = at;
    return await(db().addItemCompanion(c));
}
} // namespace

class TestResourceGallery : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<TestProfile> m_profile;
    std::unique_ptr<RoomProvider> m_rooms;
    std::unique_ptr<Navigator> m_nav;
    QPointer<ResourceGalleryScreen> m_screen;
    // Every URL given to ExternalOpener during a test, in order, recorded by the fake handler set
    // in init.
    QList<QUrl> m_opened;
    // The value the fake handler returns, so a test can make opening a file fail.
    bool m_openSucceeds = true;

    // Builds a new RoomProvider and waits up to 10 seconds for it to be ready; several tests then
    // use rooms().first() as the room that is already there.
    void startRooms()
    {
        m_rooms = std::make_unique<RoomProvider>();
        QVERIFY(QTest::qWaitFor([this]() { return m_rooms->isReady(); }, 10000));
    }
    // Each call builds a new navigator, which destroys the previous one and its pages; the theme
    // is applied before showing, and the gallery is pushed only after the window is exposed.
    void open(const QString &type, std::optional<qint64> room = std::nullopt, bool dark = false)
    {
        m_nav = std::make_unique<Navigator>();
        m_nav->setHome(new QWidget);
        m_nav->resize(430, 860);
        ThemeStyle::apply(m_nav.get(), dark ? MirelTheme::darkTheme() : MirelTheme::lightTheme());
        m_nav->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_nav.get()));
        // m_screen is a QPointer; once pushed, the screen belongs to the navigator, and the
        // pointer goes null when the navigator is reset.
        m_screen = new ResourceGalleryScreen(m_rooms.get(), type, room);
        m_nav->push(m_screen);
        // A quick store may answer before the constructor returns, so the state is what counts.
        QTRY_VERIFY_WITH_TIMEOUT(!m_screen->isLoading(), 10000);
    }
    QString dataDir() const { return AppPaths::dataDir(); }

private Q_SLOTS:
    void init()
    {
        m_profile = std::make_unique<TestProfile>();
        m_opened.clear();
        m_openSucceeds = true;
        // The fake handler records each URL and returns m_openSucceeds, so no real application is
        // launched.
        ExternalOpener::setHandlerForTesting([this](const QUrl &url) {
            m_opened << url;
            return m_openSucceeds;
        });
        // Emptying the image cache keeps a picture decoded in an earlier test from satisfying a
        // later one.
        ImageLoader::clearMemoryCache();
    }
    void cleanup()
    {
        // The navigator is reset before the rooms, because the gallery was built with the
        // RoomProvider pointer; the theme is reset and the profile is dropped last.
        m_nav.reset();
        m_rooms.reset();
        ExternalOpener::setHandlerForTesting({});
        ThemeStyle::apply(nullptr, MirelTheme::lightTheme());
        m_profile.reset();
    }

    // Each row gives the opener type, whether a room is passed, and the title expected; the menu's
    // "all" shares the title of the menu's file gallery.
    void titlesPerOpener_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<bool>("forRoom");
        QTest::addColumn<QString>("title");
        QTest::newRow("menu images") << "image" << false << "이미지 저장소";
        QTest::newRow("menu links") << "link" << false << "전체 링크 아카이브";
        QTest::newRow("menu files") << "file" << false << "문서 및 파일";
        QTest::newRow("menu all") << "all" << false << "문서 및 파일";
        QTest::newRow("room images") << "image" << true << "서재 미디어";
        QTest::newRow("room links") << "link" << true << "서재 링크";
        QTest::newRow("room files") << "file" << true << "서재 문서";
    }
    void titlesPerOpener()
    {
        QFETCH(QString, type);
        QFETCH(bool, forRoom);
        QFETCH(QString, title);
        startRooms();
        // A room is created in every row but only passed for the room rows, and each room title
        // begins with that room's name.
        const qint64 room = await(m_rooms->createRoom(QStringLiteral("서재")));
        open(type, forRoom ? std::optional<qint64>(room) : std::nullopt);
        QCOMPARE(m_screen->title(), title);
        QCOMPARE(m_screen->appBar()->title(), title);
    }

    void aGoneRoomIsTitledWithThePlaceholder()
    {
        startRooms();
        // Room id 987654 was never created, so the title falls back to a placeholder name and the
        // body is empty.
        open("file", 987654);
        QCOMPARE(m_screen->title(), QString("성전 문서"));
        QCOMPARE(m_screen->body(), Body::Empty);
    }

    void allRoomPicturesAreTheKeptFiles()
    {
        startRooms();
        // These pictures are written straight into the data folder, without any store item, yet
        // they still appear in the menu's image gallery.
        const QString kept = QDir(dataDir()).filePath("kept.png");
        QVERIFY(MediaFixtures::writePng(kept, Qt::red, {40, 50}));
        QVERIFY(MediaFixtures::writePng(QDir(dataDir()).filePath("second.jpg"), Qt::blue, {60, 30}));
        // Capital endings are not among the kept pictures, nor is a picture elsewhere.
        QVERIFY(MediaFixtures::writePng(QDir(dataDir()).filePath("SHOUT.PNG"), Qt::green, {10, 10}));
        // A picture outside the data folder is added as a real Image item and must still be left
        // out, so the menu's pictures come from the folder, not from the items.
        QTemporaryDir elsewhere;
        const QString outside = QDir(elsewhere.path()).filePath("outside.png");
        QVERIFY(MediaFixtures::writePng(outside, Qt::yellow, {10, 10}));
        addItem(m_rooms->rooms().first().id, outside, ItemType::Image, QDateTime::currentDateTime());

        open("image");
        QCOMPARE(m_screen->body(), Body::Images);
        QStringList names;
        for (const QString &p : m_screen->imagePaths())
            names << QFileInfo(p).fileName();
        // Sorted because only which entries appear is checked here, not their order.
        names.sort();
        QCOMPARE(names, QStringList({"kept.png", "second.jpg"}));
        ResourceImageGrid *grid = m_screen->imageGrid();
        QCOMPARE(grid->entries().size(), 2);
        // Two columns, 12 apart, 0.8 as wide as tall.
        const QRect a = grid->cellRect(0), b = grid->cellRect(1);
        QCOMPARE(a.top(), b.top());
        // QRect::right() is left() + width() - 1, so this is the gap in pixels; for example, a
        // ending at 208 and b starting at 221 gives 221 - 208 - 1 = 12.
        QCOMPARE(b.left() - a.right() - 1, 12);
        // Width divided by height must be within 0.01 of 0.8.
        QVERIFY(qAbs(double(a.width()) / a.height() - 0.8) < 0.01);

        // A tap opens the viewer with that picture.
        ImagePreviewCard *card = grid->cardAt(0);
        QVERIFY(card);
        // Waits until the card actually shows the local file before tapping it.
        QTRY_COMPARE(card->loader()->shown(), SecureImageLoader::Shown::LocalFile);
        QTest::mouseClick(card, Qt::LeftButton, {}, card->rect().center());
        // Three pages: the home widget, the gallery and the new viewer.
        QTRY_COMPARE(m_nav->count(), 3);
        auto *viewer = qobject_cast<ImageViewerBrick *>(m_nav->currentPage());
        QVERIFY(viewer);
        QCOMPARE(viewer->imagePath(), grid->entries().first().path);
    }

    void aPictureThatCannotBeDecodedShowsTheErrorTile()
    {
        startRooms();
        QFile broken(QDir(dataDir()).filePath("broken.png"));
        QVERIFY(broken.open(QIODevice::WriteOnly));
        // Bytes that no image decoder can read, under a .png name, so the file still counts as a
        // picture but fails to load.
        broken.write("this is not a picture");
        broken.close();
        open("image");
        ImagePreviewCard *card = m_screen->imageGrid()->cardAt(0);
        QVERIFY(card);
        QTRY_COMPARE(card->loader()->shown(), SecureImageLoader::Shown::ErrorBox);
    }

    // A room's pictures come from its Image items; the other room's picture and the Text item are
    // left out, and the newer item, r1 at -100 s, comes before r0 at -300 s.
    void roomPicturesAreThatRoomsNewestFirst()
    {
        startRooms();
        const qint64 mine = await(m_rooms->createRoom(QStringLiteral("내 방")));
        const qint64 other = await(m_rooms->createRoom(QStringLiteral("남의 방")));
        const QDateTime now = QDateTime::currentDateTime();
        QStringList paths;
        for (int i = 0; i < 3; ++i) {
            const QString p = QDir(dataDir()).filePath(QString("r%1.png").arg(i));
            QVERIFY(MediaFixtures::writePng(p, QColor::fromHsv(i * 100, 200, 200), {30, 30}));
            paths << p;
        }
        addItem(mine, paths[0], ItemType::Image, now.addSecs(-300));
        addItem(mine, paths[1], ItemType::Image, now.addSecs(-100));
        addItem(other, paths[2], ItemType::Image, now);
        addItem(mine, "not a picture", ItemType::Text, now);
        open("image", mine);
        QCOMPARE(m_screen->body(), Body::Images);
        const QList<ResourceImageGrid::Entry> entries = m_screen->imageGrid()->entries();
        QCOMPARE(entries.size(), 2);
        QCOMPARE(entries[0].path, paths[1]);
        QCOMPARE(entries[1].path, paths[0]);
    }

    void linksAreCards()
    {
        startRooms();
        const qint64 room = m_rooms->rooms().first().id;
        const QDateTime now = QDateTime::currentDateTime();
        // Loopback addresses that refuse: the cards fall back to their address box.
        addItem(room, "http://127.0.0.1:9/older", ItemType::Link, now.addSecs(-60));
        addItem(room, "http://127.0.0.1:9/newer", ItemType::Link, now);
        open("link");
        QCOMPARE(m_screen->body(), Body::Links);
        const QList<LinkPreviewCard *> cards = m_screen->linkList()->findChildren<LinkPreviewCard *>();
        QCOMPARE(cards.size(), 2);
        QStringList texts;
        for (LinkPreviewCard *c : cards)
            texts << c->text();
        // Newest first; this relies on findChildren returning the cards in the order they were
        // created.
        QCOMPARE(texts, QStringList({"http://127.0.0.1:9/newer", "http://127.0.0.1:9/older"}));
    }

    // The shown name is whatever follows the last slash or backslash, whichever separator the path
    // uses.
    void fileRowsShowNamesAndOpenTheFile_data()
    {
        QTest::addColumn<QString>("content");
        QTest::addColumn<QString>("name");
        QTest::newRow("unix path") << "/home/me/docs/report.pdf"
                                   << "report.pdf";
        QTest::newRow("windows path") << "C:\\Users\\me\\Documents\\plan.docx"
                                      << "plan.docx";
        QTest::newRow("mixed") << "D:/share\\notes\\todo.txt"
                               << "todo.txt";
        QTest::newRow("bare name") << "memo.txt"
                                   << "memo.txt";
    }
    void fileRowsShowNamesAndOpenTheFile()
    {
        QFETCH(QString, content);
        QFETCH(QString, name);
        // The static helper is checked on its own first, with no screen built.
        QCOMPARE(ResourceFileList::fileNameOf(content), name);

        startRooms();
        // A fixed local time lets the row's time text be compared exactly, with zero-padded
        // fields.
        const QDateTime at(QDate(2026, 3, 4), QTime(5, 6), Qt::LocalTime);
        addItem(m_rooms->rooms().first().id, content, ItemType::File, at);
        open("file");
        QCOMPARE(m_screen->body(), Body::Files);
        ResourceFileList *list = m_screen->fileList();
        QCOMPARE(list->items().size(), 1);
        QCOMPARE(ResourceFileList::timeTextOf(list->items().first()), QString("2026. 03. 04 05:06"));
        QSignalSpy opened(m_screen.data(), &ResourceGalleryScreen::fileOpened);
        // rowRect gives a floating-point rectangle in viewport coordinates, so its centre is
        // rounded to a point for the click.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->rowRect(0).center().toPoint());
        QTRY_COMPARE(opened.count(), 1);
        // A bare name is a file in the documents folder.
        const QString full =
            content.contains('/') || content.contains('\\') ? content : QDir(dataDir()).filePath(content);
        QCOMPARE(m_opened, QList<QUrl>({QUrl::fromLocalFile(full)}));
        // A successful open shows no snack.
        QVERIFY(!SnackBar::current(m_screen));
    }

    void aFileNothingCanOpenIsReported()
    {
        startRooms();
        // With the handler returning false, the tap has to produce the OpenFailedText snack.
        m_openSucceeds = false;
        addItem(m_rooms->rooms().first().id, "/nowhere/x.bin", ItemType::File, QDateTime::currentDateTime());
        open("file");
        ResourceFileList *list = m_screen->fileList();
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->rowRect(0).center().toPoint());
        QTRY_VERIFY(SnackBar::current(m_screen));
        QCOMPARE(SnackBar::current(m_screen)->text(), ResourceGalleryScreen::OpenFailedText);
    }

    void imageRowsInAMixedListShowTheirPicture()
    {
        startRooms();
        const QString good = QDir(dataDir()).filePath("row.png");
        QVERIFY(MediaFixtures::writePng(good, Qt::red, {80, 40}));
        // The list is used on its own, with no screen around it, to check how each row loads its
        // thumbnail.
        ResourceFileList list;
        list.resize(400, 400);
        MemoItem picture, missing, document;
        picture.id = 1, picture.type = ItemType::Image, picture.content = good;
        missing.id = 2, missing.type = ItemType::Image, missing.content = "/nowhere/gone.png";
        document.id = 3, document.type = ItemType::File, document.content = "/a/b.pdf";
        list.setItems({picture, missing, document});
        list.show();
        QVERIFY(QTest::qWaitForWindowExposed(&list));
        QTRY_VERIFY(!list.thumbnailOf(0).isNull());
        QTRY_VERIFY(list.thumbnailFailed(1));
        // A File row neither loads a thumbnail nor counts as failed.
        QVERIFY(list.thumbnailOf(2).isNull() && !list.thumbnailFailed(2));
    }

    void allShowsTheEmptyState()
    {
        startRooms();
        // A File item exists, yet "all" still shows the empty state.
        addItem(m_rooms->rooms().first().id, "/a/b.pdf", ItemType::File, QDateTime::currentDateTime());
        open("all");
        QCOMPARE(m_screen->title(), QString("문서 및 파일"));
        QCOMPARE(m_screen->body(), Body::Empty);
        QCOMPARE(m_screen->findChild<QLabel *>("galleryEmptyText")->text(),
                 QString("수확된 자원이 없습니다."));
        QCOMPARE(m_screen->findChild<QLabel *>("galleryEmptyIcon")->property("iconName").toString(),
                 QString("description"));
    }

    void aRoomChangeLoadsAgain()
    {
        startRooms();
        const qint64 room = await(m_rooms->createRoom(QStringLiteral("처음 이름")));
        open("link", room);
        QCOMPARE(m_screen->body(), Body::Empty);
        // The link is added after the gallery has loaded, so only a reload can show it.
        addItem(room, "http://127.0.0.1:9/late", ItemType::Link, QDateTime::currentDateTime());
        // The spy is attached before the rename so that a reload started during the rename is not
        // missed.
        QSignalSpy loaded(m_screen.data(), &ResourceGalleryScreen::loaded);
        // Renaming the room is what triggers the reload; the new title then also shows up in the
        // app bar.
        await(m_rooms->updateRoomTitle(room, QStringLiteral("새 이름")));
        QTRY_VERIFY(loaded.count() > 0);
        QTRY_COMPARE(m_screen->body(), Body::Links);
        QCOMPARE(m_screen->appBar()->title(), QString("새 이름 링크"));
    }

    void screenshots()
    {
        if (qEnvironmentVariableIsEmpty("MIREL_SHOT_DIR"))
            QSKIP("MIREL_SHOT_DIR is not set");
        startRooms();
        const qint64 room = m_rooms->rooms().first().id;
        const QDateTime now = QDateTime::currentDateTime();
        // Five pictures, one hour apart, so the grid has a fixed newest-first order.
        for (int i = 0; i < 5; ++i) {
            const QString p = QDir(dataDir()).filePath(QString("shot%1.png").arg(i));
            QImage image(300, 400, QImage::Format_RGB32);
            image.fill(QColor::fromHsv(i * 60, 120, 230));
            QVERIFY(image.save(p));
            addItem(room, p, ItemType::Image, now.addSecs(-i * 3600));
        }
        addItem(room, "http://127.0.0.1:9/article", ItemType::Link, now);
        addItem(room, "/home/me/문서/회의록.pdf", ItemType::File, now);
        // 90000 seconds is 25 hours earlier, so the two file rows get different times.
        addItem(room, "C:\\Users\\me\\plan.xlsx", ItemType::File, now.addSecs(-90000));
        for (bool dark : {false, true}) {
            const QString suffix = dark ? "_dark.png" : "_light.png";
            for (const QString &type : {QString("image"), QString("link"), QString("file")}) {
                // Only the image gallery is opened for the room; the link and file galleries are
                // opened from the menu, in light and then dark theme.
                open(type, type == "image" ? std::optional<qint64>(room) : std::nullopt, dark);
                // The link gallery gets a longer wait so its cards can fall back to the address
                // box before the grab.
                QTest::qWait(type == "link" ? 600 : 300);
                QVERIFY(MediaFixtures::saveShot(*m_nav, "gallery_" + type + suffix));
                // Resetting the navigator after each shot destroys that gallery before the next
                // one is opened.
                m_nav.reset();
            }
        }
    }
};

QTEST_MAIN(TestResourceGallery)
#include "tst_resource_gallery.moc"
