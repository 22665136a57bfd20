// The whole store as JSON written straight from the rows: byte for byte what the records write,
// for every kind of value a row can hold (nulls, flags, Hangul and emoji, control characters,
// broken UTF-8), and well-formed JSON either way.
#include "database/MirelDatabase.h"
#include "database/StoreJson.h"
#include "database/connection/SqliteWorker.h"
#include "services/bridge/BridgeSyncJson.h"
#include "support/Await.h"
#include "support/StoreFixtures.h"
#include "support/TestProfile.h"

#include <QJsonDocument>
#include <QtTest>

using StoreFixtures::db;
using StoreFixtures::makeRoom;

class TestStoreJson : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestProfile> m_profile;

    QByteArray throughRecords()
    {
        return BridgeSyncJson::build(await(db().getAllRooms()), await(db().getAllItems()));
    }

    // A row written with raw bytes, as an older build or another tool may have left it.
    void insertRaw(qint64 room, const QByteArray &content, const QByteArray &metadata)
    {
        await(db().worker().run<void>([=](SqliteWorker &w) {
            SQLite::Statement s(w.db(),
                                "INSERT INTO memo_items (room_id, content, type, created_at, metadata) "
                                "VALUES (?, ?, 'text', 1700000000, ?);");
            s.bind(1, static_cast<int64_t>(room));
            s.bind(2, content.constData(), int(content.size()));
            s.bind(3, metadata.constData(), int(metadata.size()));
            s.exec();
        }));
    }

private Q_SLOTS:
    void init() { m_profile = std::make_unique<TestProfile>(); }
    void cleanup() { m_profile.reset(); }

    void anEmptyStoreIsTwoEmptyLists()
    {
        // The seeded rooms of a first start, if any, are rooms too; only items are absent.
        const QByteArray json = await(db().getAllAsJson());
        QCOMPARE(json, throughRecords());
        QVERIFY(json.endsWith("\"items\":[]}"));
    }

    void rowsWriteWhatTheRecordsWrite()
    {
        const qint64 room = makeRoom(QStringLiteral("독서 노트 📚"));
        await(db().updateRoom(room, std::nullopt, QStringLiteral("공지\n둘째 줄"), std::nullopt,
                              QStringLiteral("circle:ff009688")));
        await(db().addItem(room, QStringLiteral("한글 텍스트 \"인용\" \\ 끝")));
        MemoItemsCompanion rich = MemoItemsCompanion::insert(room, QStringLiteral("/data/images/a.jpg"));
        rich.type = ItemType::Image;
        rich.senderId = std::optional<QString>(QStringLiteral("PC_PORTAL"));
        rich.isAnnotation = true;
        rich.isLocked = true;
        rich.reactions = std::optional<QString>(QStringLiteral("👍"));
        rich.thumbnailPath = std::optional<QString>(QStringLiteral("/data/thumbnails/a.jpg"));
        rich.cloudThumbnailUrl = std::optional<QString>(QStringLiteral("https://cdn.example/a.jpg"));
        rich.metadata = std::optional<QString>(QStringLiteral("{\"w\":640}"));
        await(db().addItemCompanion(rich));
        insertRaw(room, QByteArray("tab\there\x01 bell\x07", 16), "{}");
        // Broken UTF-8: a lone continuation byte, a cut three-byte sequence, an encoded surrogate.
        insertRaw(room, QByteArray("a\x80z \xED\x95 \xED\xA0\x80"), QByteArray("\xF5\x80\x80\x80"));

        const QByteArray json = await(db().getAllAsJson());
        QCOMPARE(json, throughRecords());
        QJsonParseError error;
        QJsonDocument::fromJson(json, &error);
        QCOMPARE(error.error, QJsonParseError::NoError);
    }

    void utf8Validation_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("valid");
        QTest::newRow("ascii") << QByteArray("plain") << true;
        QTest::newRow("hangul") << QStringLiteral("한글").toUtf8() << true;
        QTest::newRow("emoji") << QStringLiteral("😀").toUtf8() << true;
        QTest::newRow("max code point") << QByteArray("\xF4\x8F\xBF\xBF") << true;
        QTest::newRow("past max") << QByteArray("\xF4\x90\x80\x80") << false;
        QTest::newRow("overlong slash") << QByteArray("\xC0\xAF") << false;
        QTest::newRow("overlong three") << QByteArray("\xE0\x80\xAF") << false;
        QTest::newRow("surrogate") << QByteArray("\xED\xA0\x80") << false;
        QTest::newRow("cut at end") << QByteArray("ab\xE2\x82") << false;
        QTest::newRow("lone continuation") << QByteArray("\x80") << false;
        QTest::newRow("bad continuation") << QByteArray("\xE2\x28\xA1") << false;
    }

    void utf8Validation()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, valid);
        QCOMPARE(StoreJson::isValidUtf8(bytes.constData(), size_t(bytes.size())), valid);
    }
};

QTEST_MAIN(TestStoreJson)
#include "tst_store_json.moc"
