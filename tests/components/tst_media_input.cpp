// The room page's media flows: pickers, permission and data warnings, voice, drop and paste, each
// ending in a real ChatProvider send into a real store.
#include "components/media/CameraCaptureDialog.h"
#include "components/media/MediaInput.h"
#include "components/media/MediaPicker.h"
#include "core/AppPaths.h"
#include "core/MirelTheme.h"
#include "database/MirelDatabase.h"
#include "platform/Haptics.h"
#include "platform/NetworkMedium.h"
#include "services/ChatProvider.h"
#include "services/RoomProvider.h"
#include "services/db/DatabaseService.h"
#include "support/Await.h"
#include "support/TestProfile.h"
#include "ui/MirelDialog.h"
#include "ui/SnackBar.h"
#include "ui/ThemeStyle.h"
#include "utils/PermissionService.h"

#include <QCameraDevice>
#include <QFileDialog>
#include <QImage>
#include <QLabel>
#include <QMediaDevices>
#include <QMimeData>
#include <QPushButton>
#include <QTemporaryDir>
#include <QVBoxLayout>
#include <QtTest>
#include <memory>

namespace {
// The four routes by which a file reaches MediaInput in sendsKeptCopy. Gallery and FilePicker
// consume the answer queued on MediaPicker. Drop calls sendFiles directly. PasteUrl must pass
// canPaste before pasteFrom gets a local file URL.
enum class Flow
{
    Gallery,
    FilePicker,
    Drop,
    PasteUrl
};

// Lets a test hold a plain Task<> while it drives the dialog that the pick opened, then await it
// and read the result. The optional must outlive the task because it is written only when the pick
// completes. In the camera booth test it starts non-empty, so an empty value afterwards shows the
// pick really finished with nothing.
QCoro::Task<> keepPick(QCoro::Task<std::optional<QString>> pick, std::optional<QString> *out)
{
    *out = co_await pick;
}

// Used to compare a kept copy with its source byte for byte. A path that cannot be opened gives an
// empty array instead of failing.
QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}
} // namespace

// These declarations let the data rows carry Flow and NetworkMedium::Medium values through
// QTest::addColumn and QFETCH.
Q_DECLARE_METATYPE(Flow)
Q_DECLARE_METATYPE(NetworkMedium::Medium)

class TestMediaInput : public QObject
{
    Q_OBJECT

private:
    // Rebuilt in init and reset last in cleanup. Its dataDir is where kept copies, thumbnails and
    // pasted pictures are expected to land.
    std::unique_ptr<TestProfile> m_profile;
    // Fixture files are written here, outside the profile, so a kept copy can be told apart from
    // its source by path.
    std::unique_ptr<QTemporaryDir> m_sources;
    std::unique_ptr<RoomProvider> m_rooms;
    std::unique_ptr<QWidget> m_window;
    // A QPointer because closedPageSendsNothing deletes the page mid-flow. warningDialog and other
    // lookups must then see null rather than a dangling widget.
    QPointer<QWidget> m_page;
    // The ChatProvider is created as a child of m_page, so deleting the page also destroys it and
    // this pointer turns null.
    QPointer<ChatProvider> m_chat;
    std::unique_ptr<MediaInput> m_input;
    qint64 m_room = 0;
    // Every distinct pending content the provider has shown during one test, in first-seen order.
    // It is filled by the changed connection in init.
    QStringList m_pendingSeen;
    // The haptic impulses recorded in order by the observer that init installs.
    QList<Haptics::Impulse> m_impulses;

    MirelDatabase &db() { return DatabaseService::instance().database(); }
    // Reads the real store for the test room, not the provider's view. An assertion here proves
    // that a send was actually persisted.
    QList<MemoItem> storedItems() { return await(db().getItemsForRoom(m_room)); }

    // A file outside the data directory, as a picker or a drop would hand it over.
    QString source(const QString &name, const QByteArray &bytes = QByteArrayLiteral("plain words\n"))
    {
        // A failed open or a short write aborts the whole run with qFatal, because every caller
        // goes on to compare against these exact bytes.
        const QString path = QDir(m_sources->path()).filePath(name);
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
            qFatal("cannot write fixture %s", qPrintable(path));
        return path;
    }
    QString picture(const QString &name, QSize size = QSize(64, 48))
    {
        // The pixel values form a gradient so the image is not uniform. For the default 64x48
        // size, red goes up to 63*4 = 252 and green up to 47*5 = 235, both within 0–255.
        QImage image(size, QImage::Format_RGB32);
        for (int y = 0; y < size.height(); ++y)
            for (int x = 0; x < size.width(); ++x)
                image.setPixel(x, y, qRgb(x * 4, y * 5, 128));
        const QString path = QDir(m_sources->path()).filePath(name);
        if (!image.save(path, "PNG"))
            qFatal("cannot write picture %s", qPrintable(path));
        return path;
    }

    MirelDialog *warningDialog()
    {
        // The lookup is by object name under the page. It yields null when no such child exists or
        // when the page has already been deleted.
        return m_page ? m_page->findChild<MirelDialog *>("dataWarningDialog") : nullptr;
    }

    // All three checks together catch a send that began and was then dropped. The store would be
    // empty, but a placeholder would still have been recorded in m_pendingSeen.
    void checkNothingSent()
    {
        QCOMPARE(storedItems().size(), 0);
        QVERIFY(m_chat->pendingItems().isEmpty());
        QVERIFY(m_pendingSeen.isEmpty());
    }

private Q_SLOTS:
    // Each test gets a fresh profile, a new room named in Hangul, and a 430x800 light-themed
    // window holding the page. The provider must finish loading before MediaInput is built, so
    // every test starts from an empty timeline.
    void init()
    {
        m_profile = std::make_unique<TestProfile>();
        m_sources = std::make_unique<QTemporaryDir>();
        m_rooms = std::make_unique<RoomProvider>();
        // createRoom below needs a ready RoomProvider. The wait is bounded at 10 seconds so a
        // stuck store fails the test instead of hanging.
        QVERIFY(QTest::qWaitFor([this]() { return m_rooms->isReady(); }, 10000));
        m_room = await(m_rooms->createRoom(QStringLiteral("미디어")));

        m_window = std::make_unique<QWidget>();
        m_window->setPalette(ThemeStyle::palette(MirelTheme::lightTheme()));
        auto *layout = new QVBoxLayout(m_window.get());
        layout->setContentsMargins(0, 0, 0, 0);
        m_page = new QWidget;
        m_page->setObjectName(QStringLiteral("roomPage"));
        layout->addWidget(m_page);
        m_chat = new ChatProvider(m_room, m_page);
        m_window->resize(430, 800);
        m_window->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
        QVERIFY(QTest::qWaitFor([this]() { return !m_chat->isLoading(); }, 5000));

        m_input = std::make_unique<MediaInput>(m_page, m_chat, QPointer<RoomProvider>(m_rooms.get()));
        m_pendingSeen.clear();
        // Records each pending content only once, however many changed signals repeat it. That
        // lets a whole flow be compared against a single expected placeholder.
        connect(m_chat, &ChatProvider::changed, this, [this]() {
            for (const MemoItem &item : m_chat->pendingItems())
                if (!m_pendingSeen.contains(item.content))
                    m_pendingSeen << item.content;
        });
        m_impulses.clear();
        Haptics::setObserver([this](Haptics::Impulse impulse) { m_impulses << impulse; });
        // The medium is forced to Ethernet so that no test meets the mobile data warning unless it
        // sets Cellular itself.
        NetworkMedium::setForTesting(NetworkMedium::Medium::Ethernet);
    }

    void cleanup()
    {
        // The global test hooks are cleared first, so the next test does not inherit a haptic
        // observer, camera count, forced medium or queued pick. The objects are then released,
        // with the profile last.
        Haptics::setObserver({});
        PermissionService::setVideoInputCountForTesting({});
        NetworkMedium::setForTesting(std::nullopt);
        MediaPicker::clearNextPickForTesting();
        m_input.reset();
        m_window.reset();
        m_rooms.reset();
        m_sources.reset();
        m_profile.reset();
    }

    // ---- The kept copy ----------------------------------------------------------------------------

    void sendsKeptCopy_data()
    {
        // type is the stored item type, placeholder is the pending text expected while sending,
        // and mediumImpulse says whether one Medium haptic is expected. Of these rows, only the
        // gallery row expects no impulse.
        QTest::addColumn<Flow>("flow");
        QTest::addColumn<QString>("fileName");
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("placeholder");
        QTest::addColumn<bool>("mediumImpulse");

        const QString image = MediaInput::ImagePlaceholder;
        const QString file = MediaInput::FilePlaceholder;
        QTest::newRow("gallery picture") << Flow::Gallery << "photo.png"
                                         << "image" << image << false;
        QTest::newRow("file picker text") << Flow::FilePicker << "notes.txt"
                                          << "file" << file << true;
        // The file picker keeps whatever it is given as a file, pictures included.
        QTest::newRow("file picker picture") << Flow::FilePicker << "photo.png"
                                             << "file" << file << true;
        QTest::newRow("dropped text") << Flow::Drop << "notes.txt"
                                      << "file" << file << true;
        QTest::newRow("dropped picture") << Flow::Drop << "photo.png"
                                         << "image" << image << true;
        QTest::newRow("pasted file address") << Flow::PasteUrl << "report.txt"
                                             << "file" << file << true;
    }
    // Worked case "file picker picture": photo.png is written as a real PNG in the source folder.
    // The expected item has type "file", content dataDir/photo.png, no thumbnail, a single
    // FilePlaceholder pending entry and one Medium impulse.
    void sendsKeptCopy()
    {
        QFETCH(Flow, flow);
        QFETCH(QString, fileName);
        QFETCH(QString, type);
        QFETCH(QString, placeholder);
        QFETCH(bool, mediumImpulse);

        // Names ending in .png get a real picture so that image rows can produce a thumbnail.
        // Every other name gets the default text bytes.
        const QString path = fileName.endsWith(".png") ? picture(fileName) : source(fileName);
        QSignalSpy sent(m_input.get(), &MediaInput::sent);
        switch (flow) {
        case Flow::Gallery:
            // The queued answer is consumed by the picker in place of a real dialog.
            MediaPicker::setNextPickForTesting(path);
            await(m_input->pickImage(ImageSource::Gallery));
            break;
        case Flow::FilePicker:
            MediaPicker::setNextPickForTesting(path);
            await(m_input->pickFile());
            break;
        case Flow::Drop:
            await(m_input->sendFiles({path}));
            break;
        // The braces give the local QMimeData its own scope inside the switch.
        case Flow::PasteUrl: {
            QMimeData mime;
            mime.setUrls({QUrl::fromLocalFile(path)});
            QVERIFY(MediaInput::canPaste(&mime));
            await(m_input->pasteFrom(&mime));
            break;
        }
        }

        const QList<MemoItem> items = storedItems();
        QCOMPARE(items.size(), 1);
        const MemoItem &item = items.first();
        QCOMPARE(item.type, type);
        // The kept copy keeps the source's file name and sits directly in the profile's data
        // directory.
        const QString kept = QDir(m_profile->dataDir()).filePath(fileName);
        QCOMPARE(item.content, kept);
        QCOMPARE(readAll(kept), readAll(path));
        QVERIFY(QFile::exists(path)); // a copy, the source stays
        // Only image items carry a thumbnail. It must be inside the profile's thumbnails folder,
        // exist, and load as an image.
        QCOMPARE(item.thumbnailPath.has_value(), type == "image");
        if (type == "image") {
            // Inside the profile, where clearing the temporary folder cannot take it.
            QCOMPARE(QFileInfo(*item.thumbnailPath).absolutePath(),
                     QDir(m_profile->dataDir()).filePath(QStringLiteral("thumbnails")));
            QVERIFY(QFile::exists(*item.thumbnailPath));
            QVERIFY(!QImage(*item.thumbnailPath).isNull());
        }
        // Exactly one entry means the placeholder appeared once during the send and was never
        // duplicated.
        QCOMPARE(m_pendingSeen, QStringList{placeholder});
        QCOMPARE(m_impulses.count(Haptics::Impulse::Medium), mediumImpulse ? 1 : 0);
        QCOMPARE(sent.size(), 1);
        // The first argument of the sent signal carries the stored MemoItem. Matching ids ties the
        // signal to the persisted row.
        QCOMPARE(sent.first().first().value<MemoItem>().id, item.id);
    }

    // Four paths go in: a folder, a.txt, a file that was never written, and b.png. Only the two
    // real files may be stored, so the test expects two items.
    void droppedFilesGoInOrderAndSkipWhatIsNoFile()
    {
        const QString dir = QDir(m_sources->path()).filePath("folder");
        QVERIFY(QDir().mkpath(dir));
        const QString text = source("a.txt");
        const QString image = picture("b.png");
        await(m_input->sendFiles({dir, text, QDir(m_sources->path()).filePath("gone.txt"), image}));

        QList<MemoItem> items = storedItems();
        QCOMPARE(items.size(), 2);
        // Items are sorted by id because ids follow insertion order. This checks that a.txt was
        // stored before b.png, as given.
        std::sort(items.begin(), items.end(),
                  [](const MemoItem &a, const MemoItem &b) { return a.id < b.id; });
        QCOMPARE(items[0].type, QStringLiteral("file"));
        QCOMPARE(QFileInfo(items[0].content).fileName(), QStringLiteral("a.txt"));
        QCOMPARE(items[1].type, QStringLiteral("image"));
        QCOMPARE(QFileInfo(items[1].content).fileName(), QStringLiteral("b.png"));
        // The two stored files together produce one Medium impulse, not one per file.
        QCOMPARE(m_impulses.count(Haptics::Impulse::Medium), 1);
    }

    void pastedPictureIsWrittenAndKept()
    {
        // The picture has image data only and no file URL. MediaInput must write it out itself
        // before it can keep it.
        QImage image(40, 30, QImage::Format_ARGB32);
        image.fill(QColor(0x42, 0x85, 0xF4));
        QMimeData mime;
        mime.setImageData(image);
        QVERIFY(MediaInput::canPaste(&mime));
        await(m_input->pasteFrom(&mime));

        const QList<MemoItem> items = storedItems();
        QCOMPARE(items.size(), 1);
        QCOMPARE(items.first().type, QStringLiteral("image"));
        const QFileInfo kept(items.first().content);
        QCOMPARE(kept.absolutePath(), QDir(m_profile->dataDir()).absolutePath());
        // A pasted picture is named with the pasted_ prefix and saved as PNG straight into the
        // data directory.
        QVERIFY(kept.fileName().startsWith("pasted_"));
        QCOMPARE(kept.suffix(), QStringLiteral("png"));
        const QImage read(kept.filePath());
        QCOMPARE(read.size(), image.size());
        // The pixel check at (10,10) shows the pasted pixels survived writing and reading back.
        QCOMPARE(read.pixelColor(10, 10), QColor(0x42, 0x85, 0xF4));
        QVERIFY(items.first().thumbnailPath.has_value());
        QCOMPARE(m_pendingSeen, QStringList{MediaInput::ImagePlaceholder});
    }

    void pasteOfTextOnlySendsNothing()
    {
        QMimeData mime;
        mime.setText(QStringLiteral("그냥 글"));
        // Text plus a remote https URL offers no local file or image. canPaste refuses it, and
        // calling pasteFrom anyway must not send anything.
        mime.setUrls({QUrl(QStringLiteral("https://example.com/a.png"))});
        QVERIFY(!MediaInput::canPaste(&mime));
        await(m_input->pasteFrom(&mime));
        checkNothingSent();
    }

    // ---- Voice ------------------------------------------------------------------------------------

    void voiceKeepsItsPath_data()
    {
        QTest::addColumn<bool>("recorded");
        QTest::newRow("recorded file") << true;
        QTest::newRow("path without a file") << false;
    }
    // Either a 2048-byte file is written under dataDir/audio, or only the path is used with no
    // file behind it. In both rows the item is stored as audio with that exact path and no
    // thumbnail.
    void voiceKeepsItsPath()
    {
        QFETCH(bool, recorded);
        const QString path = QDir(m_profile->dataDir()).filePath("audio/voice_20250101_120000_000.mp3");
        if (recorded) {
            QVERIFY(QDir().mkpath(QFileInfo(path).absolutePath()));
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(QByteArray(2048, '\x55'));
        }
        await(m_input->sendVoice(path));

        const QList<MemoItem> items = storedItems();
        QCOMPARE(items.size(), 1);
        QCOMPARE(items.first().type, QStringLiteral("audio"));
        QCOMPARE(items.first().content, path);
        QVERIFY(!items.first().thumbnailPath.has_value());
        // Not copied next to the store.
        QVERIFY(!QFile::exists(QDir(m_profile->dataDir()).filePath(QFileInfo(path).fileName())));
        // The pending list must hold exactly one voice placeholder, given here as UTF-8 bytes.
        QCOMPARE(m_pendingSeen,
                 QStringList{QString::fromUtf8("\xF0\x9F\x8E\x99\xEF\xB8\x8F \xEC\x9D\x8C\xEC\x84\xB1 "
                                               "\xEC\xA7\x80\xEC\x8B\x9D \xEC\xA0\x80\xEC\x9E\xA5"
                                               "\xEB\x90\xA8")});
        // A voice send gives exactly one Medium impulse.
        QCOMPARE(m_impulses, QList<Haptics::Impulse>{Haptics::Impulse::Medium});
    }

    // ---- Cancelled and refused -------------------------------------------------------------------

    void cancelledPickSendsNothing_data()
    {
        QTest::addColumn<Flow>("flow");
        QTest::newRow("gallery") << Flow::Gallery;
        QTest::newRow("file") << Flow::FilePicker;
    }
    void cancelledPickSendsNothing()
    {
        QFETCH(Flow, flow);
        // A queued empty answer acts as a cancelled picker.
        MediaPicker::setNextPickForTesting(std::nullopt);
        if (flow == Flow::Gallery)
            await(m_input->pickImage(ImageSource::Gallery));
        else
            await(m_input->pickFile());
        // An empty queue afterwards proves the picker was asked and took the cancel, rather than
        // never being reached.
        QVERIFY(!MediaPicker::hasNextPickForTesting());
        checkNothingSent();
        QVERIFY(m_impulses.isEmpty());
        // Cancelling is silent: no store row, no pending item, no haptic and no snack bar.
        QVERIFY(!SnackBar::current(m_page));
    }

    void cameraWithoutDeviceShowsSnack()
    {
        // The camera count is forced to zero, so the permission check fails before any picker
        // opens.
        PermissionService::setVideoInputCountForTesting([]() { return 0; });
        // Would be picked if the camera were asked; it must not be.
        MediaPicker::setNextPickForTesting(picture("shot.png"));
        await(m_input->pickImage(ImageSource::Camera));

        SnackBar *snack = SnackBar::current(m_page);
        QVERIFY(snack);
        QCOMPARE(snack->text(), QStringLiteral("지식 획득을 위해 카메라 권한이 필요합니다."));
        // The snack shows a fixed text for 4000 ms. The queued picture still being there shows the
        // camera picker was never asked.
        QCOMPARE(snack->durationMs(), 4000);
        QVERIFY(MediaPicker::hasNextPickForTesting());
        checkNothingSent();
    }

    // Reached only when a camera exists; this machine has none, so the booth shows why it cannot
    // take a photo and can only be cancelled, which picks nothing.
    void cameraBoothWithoutCameraPicksNothing()
    {
        // The booth is opened directly through MediaPicker::pick, not through MediaInput, so
        // nothing here can reach the store.
        if (!QMediaDevices::videoInputs().isEmpty())
            QSKIP("this machine has a camera");
        std::optional<QString> picked = QStringLiteral("not asked yet");
        QCoro::Task<> task = keepPick(MediaPicker::pick(MediaPicker::Kind::Camera, m_page), &picked);
        auto *booth = m_page->findChild<CameraCaptureDialog *>("cameraCaptureDialog");
        QVERIFY(booth);
        QTRY_VERIFY(booth->isVisible());
        QVERIFY(!booth->hasCamera());
        QCOMPARE(booth->noteText(), QStringLiteral("카메라를 찾을 수 없습니다."));
        QVERIFY(!booth->findChild<QPushButton *>("cameraShoot")->isEnabled());
        // The image of the booth is saved only when MIREL_SHOT_DIR is set. Otherwise the test only
        // clicks cancel.
        if (const QString dir = qEnvironmentVariable("MIREL_SHOT_DIR"); !dir.isEmpty())
            QVERIFY(booth->grab().save(QDir(dir).filePath("camera_booth_no_camera.png")));
        QTest::mouseClick(booth->findChild<QPushButton *>("cameraCancel"), Qt::LeftButton);
        await(std::move(task));
        QVERIFY(!picked.has_value());
    }

    // ---- Mobile data warning ----------------------------------------------------------------------

    void warningOnlyOnMobileData_data()
    {
        QTest::addColumn<NetworkMedium::Medium>("medium");
        QTest::addColumn<bool>("warns");
        QTest::newRow("cellular") << NetworkMedium::Medium::Cellular << true;
        QTest::newRow("wifi") << NetworkMedium::Medium::WiFi << false;
        QTest::newRow("ethernet") << NetworkMedium::Medium::Ethernet << false;
        QTest::newRow("unknown") << NetworkMedium::Medium::Unknown << false;
    }
    // Only the Cellular row must show the warning. The dialog is looked up right after pickImage
    // returns, so it must already exist when the eagerly started task first suspends.
    void warningOnlyOnMobileData()
    {
        QFETCH(NetworkMedium::Medium, medium);
        QFETCH(bool, warns);
        NetworkMedium::setForTesting(medium);
        MediaPicker::setNextPickForTesting(picture("photo.png"));
        QCoro::Task<> task = m_input->pickImage(ImageSource::Gallery);
        QCOMPARE(warningDialog() != nullptr, warns);
        if (MirelDialog *dialog = warningDialog()) {
            QCOMPARE(dialog->title(), QStringLiteral("데이터 사용 경고"));
            auto *message = dialog->findChild<QLabel *>("dialogMessage");
            QVERIFY(message);
            QCOMPARE(message->text(), QStringLiteral("WIFI가 아닌 모바일 데이터 환경입니다. 미디어 전송 시 "
                                                     "데이터 요금이 발생할 수 있습니다."));
            // The card colour is fixed and does not depend on the light palette set in init.
            QCOMPARE(dialog->cardColor(), QColor(0x1A, 0x1A, 0x1A));
            QStringList actions;
            for (QPushButton *b : dialog->actions())
                actions << b->text();
            QCOMPARE(actions, (QStringList{"취소", "계속"}));
            // The picker waits for the answer.
            QVERIFY(MediaPicker::hasNextPickForTesting());
            // Action buttons are found by the dialogAction_ prefix followed by their label.
            // Clicking the second one lets the pick go ahead.
            QTest::mouseClick(dialog->findChild<QPushButton *>("dialogAction_계속"), Qt::LeftButton);
        }
        // Without a warning the task goes straight to the queued picture. In either case exactly
        // one image must be stored.
        await(std::move(task));
        QCOMPARE(storedItems().size(), 1);
        QCOMPARE(storedItems().first().type, QStringLiteral("image"));
    }

    void refusedWarningSendsNothing_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("취소") << "cancel";
        QTest::newRow("escape") << "escape";
        QTest::newRow("click outside") << "outside";
    }
    // Three ways of refusing are tried: the first action button, the Escape key, and a press and
    // release at (4,4). The test checks that point is outside the card, so it lands on the
    // surrounding area.
    void refusedWarningSendsNothing()
    {
        QFETCH(QString, how);
        NetworkMedium::setForTesting(NetworkMedium::Medium::Cellular);
        MediaPicker::setNextPickForTesting(picture("photo.png"));
        QCoro::Task<> task = m_input->pickImage(ImageSource::Gallery);
        MirelDialog *dialog = warningDialog();
        QVERIFY(dialog);
        QTRY_VERIFY(dialog->isVisible());
        if (how == "cancel") {
            QTest::mouseClick(dialog->findChild<QPushButton *>("dialogAction_취소"), Qt::LeftButton);
        } else if (how == "escape") {
            QTest::keyClick(dialog, Qt::Key_Escape);
        } else {
            const QPoint corner(4, 4);
            QVERIFY(!dialog->card()->geometry().contains(corner));
            QTest::mousePress(dialog, Qt::LeftButton, {}, corner);
            QTest::mouseRelease(dialog, Qt::LeftButton, {}, corner);
        }
        await(std::move(task));
        // An unconsumed queued answer shows that refusing the warning stops the flow before the
        // picker opens.
        QVERIFY(MediaPicker::hasNextPickForTesting()); // the picker never opened
        checkNothingSent();
    }

    // ---- The page goes away -----------------------------------------------------------------------

    void closedPageSendsNothing_data()
    {
        QTest::addColumn<QString>("openWhat");
        QTest::newRow("warning dialog") << "warning";
        QTest::newRow("gallery dialog") << "gallery";
        QTest::newRow("file dialog") << "file";
    }
    // The lambda opens one of three dialogs. The warning row uses Cellular plus a queued pick. The
    // gallery and file rows have no queued answer, so a real QFileDialog opens as a child of the
    // page.
    void closedPageSendsNothing()
    {
        QFETCH(QString, openWhat);
        QCoro::Task<> task = [&]() {
            if (openWhat == "warning") {
                NetworkMedium::setForTesting(NetworkMedium::Medium::Cellular);
                MediaPicker::setNextPickForTesting(picture("photo.png"));
                return m_input->pickImage(ImageSource::Gallery);
            }
            // No test answer: the real file dialog opens.
            return openWhat == "gallery" ? m_input->pickImage(ImageSource::Gallery) : m_input->pickFile();
        }();
        // The cast gives both branches of the conditional a common QDialog pointer type.
        QDialog *open = openWhat == "warning" ? static_cast<QDialog *>(warningDialog())
                                              : m_page->findChild<QFileDialog *>();
        QVERIFY(open);
        QTRY_VERIFY(open->isVisible());
        // Deleting the page while its dialog is open must end the task. The provider, as the
        // page's child, is gone, and nothing is stored.
        delete m_page;
        await(std::move(task));
        QVERIFY(!m_chat);
        QCOMPARE(storedItems().size(), 0);
    }

    // This drives the real file dialog named filePicker. It must allow only an existing file, and
    // the chosen file's bytes must come back from the stored item's content path.
    void realFileDialogSendsChosenFile()
    {
        const QString path = source("letter.txt", QByteArrayLiteral("dear diary"));
        QCoro::Task<> task = m_input->pickFile();
        auto *dialog = m_page->findChild<QFileDialog *>("filePicker");
        QVERIFY(dialog);
        QTRY_VERIFY(dialog->isVisible());
        QCOMPARE(dialog->fileMode(), QFileDialog::ExistingFile);
        dialog->setDirectory(m_sources->path());
        dialog->selectFile(path);
        static_cast<QDialog *>(dialog)->accept(); // the "Open" button
        await(std::move(task));
        const QList<MemoItem> items = storedItems();
        QCOMPARE(items.size(), 1);
        QCOMPARE(items.first().type, QStringLiteral("file"));
        QCOMPARE(readAll(items.first().content), QByteArrayLiteral("dear diary"));
    }

    // The gallery dialog's first name filter must offer png and jpg but not txt. Rejecting it must
    // send nothing.
    void galleryDialogFiltersPictures()
    {
        QCoro::Task<> task = m_input->pickImage(ImageSource::Gallery);
        auto *dialog = m_page->findChild<QFileDialog *>("galleryPicker");
        QVERIFY(dialog);
        const QString filter = dialog->nameFilters().value(0);
        QVERIFY2(filter.contains("*.png") && filter.contains("*.jpg") && !filter.contains("*.txt"),
                 qPrintable(filter));
        dialog->reject();
        await(std::move(task));
        checkNothingSent();
    }

    // ---- For review -------------------------------------------------------------------------------

    void screenshots()
    {
        // Runs only when MIREL_SHOT_DIR is set. The warning is shown on Cellular with a cancel
        // queued, left 400 ms to fade in, saved, and then rejected so the task can end.
        const QString dir = qEnvironmentVariable("MIREL_SHOT_DIR");
        if (dir.isEmpty())
            QSKIP("MIREL_SHOT_DIR is not set");
        QVERIFY(QDir().mkpath(dir));
        NetworkMedium::setForTesting(NetworkMedium::Medium::Cellular);
        MediaPicker::setNextPickForTesting(std::nullopt);
        QCoro::Task<> task = m_input->pickImage(ImageSource::Gallery);
        MirelDialog *dialog = warningDialog();
        QVERIFY(dialog);
        QTest::qWait(400); // let it fade in
        QVERIFY(dialog->grab().save(QDir(dir).filePath("media_data_warning.png")));
        dialog->reject();
        await(std::move(task));
    }
};

QTEST_MAIN(TestMediaInput)
#include "tst_media_input.moc"
