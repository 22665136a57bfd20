// The open room's state: watch, pending items, classification, media sends, actions and undo.
#include "core/AppPaths.h"
#include "core/Clock.h"
#include "core/ConsoleLog.h"
#include "database/MirelDatabase.h"
#include "services/ChatProvider.h"
#include "services/RoomProvider.h"
#include "services/db/DatabaseService.h"
#include "support/Await.h"
#include "support/TestProfile.h"
#include "utils/MediaUtil.h"

#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>
#include <QtTest>

namespace {
QCoro::Task<QString> keepCopy(QString path)
{
    co_return co_await MediaUtil::persistFile(path);
}

QCoro::Task<QString> failingProducer()
{
    throw std::runtime_error("picker gave nothing");
    co_return QString();
}

QCoro::Task<QString> givenPath(QString path)
{
    co_return path;
}
} // namespace

class TestChatProvider : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<TestProfile> m_profile;
    std::unique_ptr<RoomProvider> m_rooms;
    qint64 m_room = 0;
    MirelDatabase &db() { return DatabaseService::instance().database(); }

    static bool settled(ChatProvider &chat, int stored)
    {
        return QTest::qWaitFor([&]() { return !chat.isLoading() && chat.storedItems().size() == stored; },
                               5000);
    }

private Q_SLOTS:
    void init()
    {
        m_profile = std::make_unique<TestProfile>();
        m_rooms = std::make_unique<RoomProvider>();
        QVERIFY(QTest::qWaitFor([this]() { return m_rooms->isReady(); }, 10000));
        m_room = await(m_rooms->createRoom("테스트"));
    }
    void cleanup()
    {
        m_rooms.reset();
        m_profile.reset();
    }

    void aLargeRoomShowsItsNewestPageBeforeTheWholeList()
    {
        const int total = ChatProvider::FirstPageSize + 50;
        const QDateTime start(QDate(2026, 1, 1), QTime(8, 0));
        // Pairs of items share a second: the page must keep the store's order for ties too.
        for (int i = 0; i < total; ++i)
            await(db().insertItemRaw(1000 + i, m_room, QString::number(i), QStringLiteral("text"),
                                     start.addSecs(i / 2), false, std::nullopt));
        ChatProvider chat(m_room);
        QList<QList<MemoItem>> seen;
        // The page can be read before the constructor returns (the worker was that quick).
        if (!chat.isLoading())
            seen.append(chat.messages());
        connect(&chat, &ChatProvider::changed, this, [&]() {
            if (!chat.isLoading())
                seen.append(chat.messages());
        });
        QVERIFY(settled(chat, total));
        QVERIFY(seen.size() >= 2);
        const QList<MemoItem> whole = seen.last();
        QCOMPARE(whole.first().content, QString::number(total - 1));
        QCOMPARE(seen.first().size(), ChatProvider::FirstPageSize);
        QCOMPARE(seen.first(), whole.mid(0, ChatProvider::FirstPageSize));
    }

    void aSmallRoomIsDeliveredOnceWhole()
    {
        for (int i = 0; i < 3; ++i)
            await(db().addItem(m_room, QString::number(i)));
        ChatProvider chat(m_room);
        int loadedDeliveries = 0;
        connect(&chat, &ChatProvider::changed, this, [&]() { loadedDeliveries += chat.isLoading() ? 0 : 1; });
        QVERIFY(settled(chat, 3));
        QTest::qWait(50);
        QCOMPARE(loadedDeliveries, 1);
    }

    void textIsClassifiedAsTyped_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("type");
        QTest::newRow("plain") << "그냥 메모"
                               << "그냥 메모"
                               << "text";
        QTest::newRow("www at start") << "www.example.com 보기"
                                      << "https://www.example.com 보기"
                                      << "link";
        QTest::newRow("www in middle") << "see www.example.com"
                                       << "see www.example.com"
                                       << "link";
        QTest::newRow("http") << "메모 http://a.io/x"
                              << "메모 http://a.io/x"
                              << "link";
        QTest::newRow("upper-case scheme") << "HTTPS://EXAMPLE.COM"
                                           << "HTTPS://EXAMPLE.COM"
                                           << "text";
        QTest::newRow("checklist") << "[ ] 우유\n[x] 빵"
                                   << "[ ] 우유\n[x] 빵"
                                   << "text";
    }
    void textIsClassifiedAsTyped()
    {
        QFETCH(QString, typed);
        QFETCH(QString, stored);
        QFETCH(QString, type);
        ChatProvider chat(m_room);
        const std::optional<MemoItem> item = await(chat.sendMessage(typed, m_rooms.get()));
        QVERIFY(item.has_value());
        QCOMPARE(item->content, stored);
        QCOMPARE(item->type, type);
        QCOMPARE(item->metadata, std::nullopt);
        QCOMPARE(item->thumbnailPath, std::nullopt);
    }

    void sentTextShowsPendingThenStored()
    {
        ChatProvider chat(m_room);
        QVERIFY(settled(chat, 0));
        const int xpBefore = m_rooms->xp();
        auto send = chat.sendMessage("안녕", m_rooms.get());
        QCOMPARE(chat.messages().size(), 1);
        const MemoItem pending = chat.messages().first();
        QCOMPARE(pending.content, QString("안녕"));
        QVERIFY(pending.id > 1000000000000LL);
        QCOMPARE(chat.pendingItems().size(), 1);
        const std::optional<MemoItem> stored = await(std::move(send));
        QVERIFY(stored.has_value());
        QVERIFY(settled(chat, 1));
        QCOMPARE(chat.pendingItems().size(), 0);
        QCOMPARE(chat.messages().first().id, stored->id);
        QCOMPARE(chat.messages().first().content, QString("안녕"));
        QCOMPARE(m_rooms->xp(), xpBefore + 10);
    }

    void messagesArePendingFirstThenNewestStored()
    {
        const QDateTime base = QDateTime::fromString("2026-01-01T00:00:00", Qt::ISODate);
        int minute = 0;
        Clock::setSourceForTesting([&]() { return base.addSecs(60 * minute++); });
        await(db().addItem(m_room, "old"));
        await(db().addItem(m_room, "new"));
        Clock::resetForTesting();
        ChatProvider chat(m_room);
        QVERIFY(settled(chat, 2));
        auto send = chat.sendMessage("pending", m_rooms.get());
        QStringList contents;
        for (const MemoItem &i : chat.messages())
            contents << i.content;
        QCOMPARE(contents, QStringList({"pending", "new", "old"}));
        await(std::move(send));
    }

    void failedSendRemovesPendingAndLogs()
    {
        ChatProvider chat(m_room);
        QVERIFY(settled(chat, 0));
        await(db().deleteRoom(m_room));
        const int xpBefore = m_rooms->xp();
        ConsoleLog::Capture log;
        const std::optional<MemoItem> result = await(chat.sendMessage("into the void", m_rooms.get()));
        QVERIFY(!result.has_value());
        QCOMPARE(chat.pendingItems().size(), 0);
        QCOMPARE(log.lines().size(), 1);
        QVERIFY(log.lines().first().startsWith("Message send failed: "));
        QCOMPARE(m_rooms->xp(), xpBefore);
    }

    void pictureSendStoresKeptCopyPreviewAndMetadata()
    {
        const QString source = m_profile->tempDir() + "/picked/photo.jpg";
        QDir().mkpath(m_profile->tempDir() + "/picked");
        QImage picture(1600, 1200, QImage::Format_RGB32);
        picture.fill(QColor(30, 120, 200));
        QVERIFY(picture.save(source, "JPG"));

        ChatProvider chat(m_room);
        QVERIFY(settled(chat, 0));
        const int xpBefore = m_rooms->xp();
        auto send = chat.sendMediaMessage(
            "이미지 수확 중...", [source]() { return keepCopy(source); }, m_rooms.get(), "image");
        QCOMPARE(chat.messages().first().content, QString("이미지 수확 중..."));
        QCOMPARE(chat.messages().first().type, QString("image"));
        const std::optional<MemoItem> item = await(std::move(send));
        QVERIFY(item.has_value());
        QCOMPARE(item->content, QDir(AppPaths::dataDir()).filePath("photo.jpg"));
        QVERIFY(QFile::exists(item->content));
        QVERIFY(item->thumbnailPath.has_value());
        QImage thumb(*item->thumbnailPath);
        QVERIFY(!thumb.isNull());
        QVERIFY(thumb.width() < picture.width());
        QVERIFY(item->metadata.has_value());
        QVERIFY(item->metadata->startsWith("{\"name\":\"photo.jpg\",\"size\":"));
        const QJsonObject meta = QJsonDocument::fromJson(item->metadata->toUtf8()).object();
        QCOMPARE(meta.keys().size(), 4);
        QCOMPARE(qint64(meta.value("size").toDouble()), QFileInfo(item->content).size());
        QCOMPARE(meta.value("extension").toString(), QString(".jpg"));
        QCOMPARE(m_rooms->xp(), xpBefore + 25);
        QVERIFY(settled(chat, 1));
        QCOMPARE(chat.pendingItems().size(), 0);
    }

    void videoWithoutFrameToolIsStoredWithoutPreview()
    {
        const QString clip = m_profile->path("clip.mp4");
        QFile f(clip);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("not really a video");
        f.close();
        ChatProvider chat(m_room);
        ConsoleLog::Capture log;
        const std::optional<MemoItem> item = await(chat.sendMediaMessage(
            "동영상", [clip]() { return givenPath(clip); }, m_rooms.get(), "video"));
        QVERIFY(item.has_value());
        QCOMPARE(item->content, clip);
        QCOMPARE(item->thumbnailPath, std::nullopt);
        QCOMPARE(item->metadata, std::nullopt);
        QCOMPARE(log.lines().size(), 1);
        QVERIFY(log.lines().first().startsWith("--- [CHAT PROVIDER] Preview gen failed: "));
        QVERIFY(log.lines().first().endsWith(" ---"));
    }

    void voiceItemWithoutFileGetsMetadataOfNoFile()
    {
        ChatProvider chat(m_room);
        const QString missing = m_profile->path("voice_123.m4a");
        const std::optional<MemoItem> item = await(chat.sendMediaMessage(
            "음성", [missing]() { return givenPath(missing); }, m_rooms.get(), "audio"));
        QVERIFY(item.has_value());
        QCOMPARE(item->thumbnailPath, std::nullopt);
        const QJsonObject meta = QJsonDocument::fromJson(item->metadata.value_or("").toUtf8()).object();
        QCOMPARE(meta.value("size").toInt(), -1);
        QCOMPARE(meta.value("name").toString(), QString("voice_123.m4a"));
    }

    void failedProducerStoresNothing()
    {
        ChatProvider chat(m_room);
        QVERIFY(settled(chat, 0));
        ConsoleLog::Capture log;
        const std::optional<MemoItem> item = await(chat.sendMediaMessage(
            "파일", []() { return failingProducer(); }, m_rooms.get(), "file"));
        QVERIFY(!item.has_value());
        QCOMPARE(log.lines(), QStringList({"Media harvest failed: picker gave nothing"}));
        QCOMPARE(chat.pendingItems().size(), 0);
        QCOMPARE(await(db().getItemsForRoom(m_room)).size(), 0);
    }

    void deleteAndUndoRestoresInPlace()
    {
        const QDateTime base = QDateTime::fromString("2026-02-01T00:00:00", Qt::ISODate);
        int minute = 0;
        Clock::setSourceForTesting([&]() { return base.addSecs(60 * minute++); });
        for (const char *c : {"a", "b", "c"})
            await(db().addItem(m_room, c));
        Clock::resetForTesting();
        ChatProvider chat(m_room);
        QVERIFY(settled(chat, 3));
        const MemoItem middle = chat.storedItems()[1];
        await(db().updateItemCloudUrl(middle.id, QString("previews/thumb_x.jpg")));
        QVERIFY(settled(chat, 3));
        const MemoItem withCloud = chat.storedItems()[1];
        bool offered = false;
        await(chat.deleteMessage(withCloud, [&offered]() { offered = true; }));
        QVERIFY(offered);
        QVERIFY(settled(chat, 2));
        await(chat.undoDelete(withCloud));
        QVERIFY(settled(chat, 3));
        const MemoItem back = chat.storedItems()[1];
        QCOMPARE(back.id, middle.id);
        QCOMPARE(back.content, QString("b"));
        QCOMPARE(back.createdAt, middle.createdAt);
        QCOMPARE(back.cloudThumbnailUrl, std::nullopt);
    }

    void checklistReactionCopyAndMove()
    {
        const qint64 other = await(m_rooms->createRoom("다른 방"));
        const qint64 id = await(db().addItem(m_room, "[ ] 우유"));
        ChatProvider chat(m_room);
        QVERIFY(settled(chat, 1));
        await(chat.updateMessageContent(id, "[x] 우유"));
        QTRY_COMPARE(chat.storedItems().first().content, QString("[x] 우유"));
        QSignalSpy changed(&chat, &ChatProvider::changed);
        await(chat.addReaction(id, "👍"));
        QVERIFY(changed.count() >= 1);
        QTRY_COMPARE(chat.storedItems().first().reactions, std::optional<QString>("👍"));

        await(chat.copyMessageToRoom(chat.storedItems().first(), other, m_rooms.get()));
        QCOMPARE(await(db().getItemsForRoom(other)).size(), 1);
        const QDateTime tomorrow = QDateTime::currentDateTime().addDays(1);
        Clock::setSourceForTesting([tomorrow]() { return tomorrow; });
        await(chat.transferMessage(chat.storedItems().first(), other, m_rooms.get()));
        QVERIFY(settled(chat, 0));
        QCOMPARE(await(db().getItemsForRoom(other)).size(), 2);
        // The room list was re-read: both rooms carry the move's time and lead the list.
        const QDateTime moved = Clock::fromUnixSeconds(Clock::toUnixSeconds(tomorrow));
        QList<qint64> top = {m_rooms->rooms()[0].id, m_rooms->rooms()[1].id};
        std::sort(top.begin(), top.end());
        QCOMPARE(top, QList<qint64>({m_room, other}));
        QCOMPARE(m_rooms->rooms()[0].updatedAt, moved);
        QCOMPARE(m_rooms->rooms()[1].updatedAt, moved);
    }

    void disposeEndsTheWatch()
    {
        ChatProvider chat(m_room);
        QVERIFY(settled(chat, 0));
        QSignalSpy changed(&chat, &ChatProvider::changed);
        chat.dispose();
        await(db().addItem(m_room, "unseen"));
        QTest::qWait(100);
        QCOMPARE(chat.storedItems().size(), 0);
        QCOMPARE(changed.count(), 0);
    }

    void sendOutlivesItsPage()
    {
        auto chat = std::make_unique<ChatProvider>(m_room);
        QVERIFY(settled(*chat, 0));
        auto send = chat->sendMessage("page closed", m_rooms.get());
        chat.reset();
        const std::optional<MemoItem> stored = await(std::move(send));
        QVERIFY(stored.has_value());
        QCOMPARE(await(db().getItemsForRoom(m_room)).size(), 1);
    }
};

QTEST_GUILESS_MAIN(TestChatProvider)
#include "tst_chat_provider.moc"
