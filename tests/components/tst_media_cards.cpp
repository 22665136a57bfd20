// The file and image cards and the image viewer: file names and what a tap opens, the card sizes a
// bubble lays out, the thumbnail-first picture, the viewer pushed with its flight in and out, and
// the viewer's zoom, pan and reset.
#include "components/media/FilePreviewCard.h"
#include "components/media/HeroFlight.h"
#include "components/media/ImagePreviewCard.h"
#include "components/media/ImageViewerBrick.h"
#include "components/media/SecureImageLoader.h"
#include "components/media/ZoomableImageView.h"
#include "platform/ExternalOpener.h"
#include "platform/Haptics.h"
#include "services/ImageLoader.h"
#include "services/cloud/SupabaseClient.h"
#include "support/MediaFixtures.h"
#include "support/StorageStandIn.h"
#include "support/TestProfile.h"
#include "ui/AppBar.h"
#include "ui/Navigator.h"

#include <QLabel>
#include <QNativeGestureEvent>
#include <QPointingDevice>
#include <QToolButton>
#include <QVBoxLayout>
#include <QtTest/QtTest>
#include <memory>

using Impulses = QList<Haptics::Impulse>;
using Shown = SecureImageLoader::Shown;
// QFETCH and QTest::addColumn can carry only registered metatypes, so both enums are declared
// here.
Q_DECLARE_METATYPE(Haptics::Impulse)
Q_DECLARE_METATYPE(SecureImageLoader::Shown)

namespace {
// The thumbnail fixtures are painted red and the full images blue, so one sampled pixel shows
// which file was drawn.
const QColor kRed(220, 30, 30);
const QColor kBlue(20, 60, 220);

// Sends a purely vertical wheel event with no pixel delta. It is sent synchronously, so the view's
// scale and offset are already updated when this returns. One notch is 120.
void wheel(QWidget *target, const QPointF &at, int delta, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QWheelEvent event(at, target->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton, modifiers,
                      Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(target, &event);
}
} // namespace

class TestMediaCards : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void fileName_data();
    void fileName();
    void fileTapOpensTheFullPath_data();
    void fileTapOpensTheFullPath();
    void fileCardIsOnlyAsWideAsNeeded();

    void imageCardShowsTheThumbnailFirst_data();
    void imageCardShowsTheThumbnailFirst();
    void imageCardTapPushesTheViewer();
    void cloudOnlyImageInCardAndViewer();

    void viewerZoomLimitsAndReset();
    void viewerPanStaysOnThePicture();
    void viewerPinchGesture();
    void viewerBarAndShare();

    void screenshots();

private:
    // Provides the per-test folder behind path() and dataDir(). It is rebuilt in init() so files
    // from one test never reach the next.
    std::unique_ptr<TestProfile> m_profile;
    // Every haptic impulse fired during the test, in order, captured through the Haptics observer.
    Impulses m_impulses;
    // Every URL handed to ExternalOpener. The handler reports success without launching anything.
    QList<QUrl> m_opened;
};

// The image caches are cleared so a picture or signed address loaded by an earlier test cannot
// satisfy this one. This also lets the sign-request count in the cloud test start from nothing.
void TestMediaCards::init()
{
    qRegisterMetaType<ImageViewerBrick *>();
    m_profile = std::make_unique<TestProfile>(false);
    m_impulses.clear();
    m_opened.clear();
    Haptics::setObserver([this](Haptics::Impulse impulse) { m_impulses << impulse; });
    ExternalOpener::setHandlerForTesting([this](const QUrl &url) {
        m_opened << url;
        return true;
    });
    ImageLoader::clearMemoryCache();
    SecureImageLoader::clearUrlCacheForTesting();
}

// Removes the global hooks and resets the Supabase client that the cloud test initializes, so no
// global state outlives a test.
void TestMediaCards::cleanup()
{
    Haptics::setObserver({});
    ExternalOpener::setHandlerForTesting({});
    SupabaseClient::resetForTesting();
    m_profile.reset();
}

// The name is whatever follows the last forward slash. Backslashes are not separators, and a
// trailing slash leaves an empty name.
void TestMediaCards::fileName_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("name");
    QTest::newRow("absolute path") << QStringLiteral("/home/me/docs/report.pdf")
                                   << QStringLiteral("report.pdf");
    QTest::newRow("relative path") << QStringLiteral("docs/노트 2024.txt") << QStringLiteral("노트 2024.txt");
    QTest::newRow("bare name") << QStringLiteral("report.pdf") << QStringLiteral("report.pdf");
    QTest::newRow("windows path has no slash")
        << QStringLiteral("C:\\a\\b.pdf") << QStringLiteral("C:\\a\\b.pdf");
    QTest::newRow("trailing slash") << QStringLiteral("/docs/") << QString();
}

void TestMediaCards::fileName()
{
    QFETCH(QString, path);
    QFETCH(QString, name);
    FilePreviewCard card(path);
    QCOMPARE(card.fileName(), name);
}

void TestMediaCards::fileTapOpensTheFullPath_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("opened"); // "%DATA%" stands for the data directory
    QTest::newRow("bare name: in the documents folder")
        << QStringLiteral("계약서.pdf") << QStringLiteral("%DATA%/계약서.pdf");
    QTest::newRow("absolute path unchanged")
        << QStringLiteral("/srv/files/a.zip") << QStringLiteral("/srv/files/a.zip");
    QTest::newRow("backslash path unchanged")
        << QStringLiteral("C:\\a\\b.pdf") << QStringLiteral("C:\\a\\b.pdf");
}

// A bare name is resolved against the profile's data folder; absolute and backslash paths are
// opened as given. The click at x = 10 falls inside the box. QTRY allows the opened signal to
// arrive later, after a single light impulse.
void TestMediaCards::fileTapOpensTheFullPath()
{
    QFETCH(QString, path);
    QFETCH(QString, opened);
    opened.replace(QStringLiteral("%DATA%"), m_profile->dataDir());
    FilePreviewCard card(path);
    card.resize(card.sizeHint());
    QSignalSpy done(&card, &FilePreviewCard::opened);
    QTest::mouseClick(&card, Qt::LeftButton, Qt::NoModifier, QPoint(10, card.height() / 2));
    QTRY_COMPARE(done.size(), 1);
    QCOMPARE(m_impulses, Impulses{Haptics::Impulse::Light});
    // The file need not exist: opening it is the desktop's business.
    QCOMPARE(m_opened, QList<QUrl>{QUrl::fromLocalFile(opened)});
}

// The box is sized to its name, up to the card's width. A short name gives a box under 150 px that
// matches sizeHint, while the very long name fills the whole card. The height is the same at
// widths 300 and 120 because the name never wraps.
void TestMediaCards::fileCardIsOnlyAsWideAsNeeded()
{
    QWidget row;
    auto *layout = new QVBoxLayout(&row);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *shortName = new FilePreviewCard(QStringLiteral("/d/a.txt"));
    auto *longName = new FilePreviewCard(
        QStringLiteral("/d/") + QStringLiteral("아주긴파일이름").repeated(12) + QStringLiteral(".pdf"));
    layout->addWidget(shortName);
    layout->addWidget(longName);
    row.resize(300, 200);
    row.show();
    QVERIFY(QTest::qWaitForWindowExposed(&row));

    const QRectF shortBox = shortName->boxRect(shortName->width());
    QVERIFY(shortBox.width() < 150);
    QCOMPARE(int(shortBox.width()), shortName->sizeHint().width());
    QCOMPARE(int(longName->boxRect(longName->width()).width()), longName->width());
    // One line whatever the name: both cards are as high as the icon row and its padding.
    const int height = shortName->heightForWidth(300);
    QCOMPARE(longName->heightForWidth(120), height);
    QVERIFY(height >= FilePreviewCard::IconSize + 2 * FilePreviewCard::PaddingY);
    QCOMPARE(shortName->height(), height);

    // Beside the box there is nothing to tap.
    QTest::mouseClick(shortName, Qt::LeftButton, Qt::NoModifier, QPoint(280, height / 2));
    // The pause gives any queued open a chance to run before the test asserts that nothing
    // happened.
    QTest::qWait(20);
    QVERIFY(m_opened.isEmpty());
    QVERIFY(m_impulses.isEmpty());
}

// Each row gives which files exist and whether a thumbnail path is passed, the loader state
// expected, and the colour expected at the picture's centre.
void TestMediaCards::imageCardShowsTheThumbnailFirst_data()
{
    QTest::addColumn<bool>("thumbnailGiven");
    QTest::addColumn<bool>("thumbnailOnDisk");
    QTest::addColumn<bool>("imageOnDisk");
    QTest::addColumn<Shown>("shown");
    QTest::addColumn<QColor>("color");
    QTest::newRow("thumbnail on disk") << true << true << true << Shown::LocalFile << kRed;
    QTest::newRow("no thumbnail: the full image") << false << false << true << Shown::LocalFile << kBlue;
    // A cleared folder took the thumbnail: the picture itself, decoded small, not the error box.
    QTest::newRow("thumbnail gone: the full image") << true << false << true << Shown::LocalFile << kBlue;
    QTest::newRow("thumbnail and image gone, no cloud copy")
        << true << false << false << Shown::ErrorBox << QColor();
}

// The full image is 4000×2000 and blue; the thumbnail is 200×100 and red. The 208-wide bubble with
// a trailing stretch lets the card take its own height for that width.
void TestMediaCards::imageCardShowsTheThumbnailFirst()
{
    QFETCH(bool, thumbnailGiven);
    QFETCH(bool, thumbnailOnDisk);
    QFETCH(bool, imageOnDisk);
    QFETCH(Shown, shown);
    QFETCH(QColor, color);
    const QString image = m_profile->path(QStringLiteral("photo.png"));
    const QString thumb = m_profile->path(QStringLiteral("thumb_photo.png"));
    if (imageOnDisk)
        QVERIFY(MediaFixtures::writePng(image, kBlue, QSize(4000, 2000)));
    if (thumbnailOnDisk)
        QVERIFY(MediaFixtures::writePng(thumb, kRed, QSize(200, 100)));

    QWidget bubble;
    auto *layout = new QVBoxLayout(&bubble);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *card = new ImagePreviewCard(image, thumbnailGiven ? std::optional<QString>(thumb) : std::nullopt,
                                      std::nullopt);
    layout->addWidget(card);
    layout->addStretch(1);
    // The shadow margin surrounds the picture on every side, so each height below adds it twice.
    const int m = ImagePreviewCard::ShadowMargin;
    bubble.resize(208, 400);
    bubble.show();
    QVERIFY(QTest::qWaitForWindowExposed(&bubble));

    QTRY_COMPARE(card->loader()->shown(), shown);
    if (shown == Shown::ErrorBox) {
        // With nothing to show, the card falls back to the loader's fixed error-box height plus
        // the margins.
        QCOMPARE(card->height(), SecureImageLoader::DefaultBoxHeight + 2 * m);
        return;
    }
    // Whatever the file, the card holds a picture no larger than it needs.
    QVERIFY(qMax(card->loader()->currentImage().width(), card->loader()->currentImage().height()) <=
            ImagePreviewCard::PictureMaxSide);
    // 200 wide inside the shadow margins, a 2:1 picture: the card grows to 100 plus margins.
    QTRY_COMPARE(card->height(), 100 + 2 * m);
    // The card's heightForWidth must agree with the height the layout actually gave it.
    QCOMPARE(card->heightForWidth(208), 100 + 2 * m);
    const QImage shot = MediaFixtures::renderOf(*card);
    // x = 104 is the middle of the 208-wide card, and 50 + m is halfway down the 100-high picture.
    QVERIFY(MediaFixtures::near(shot.pixelColor(104, 50 + m), color));
    // The corners are rounded off: the picture's own corner pixel is not painted in its colour.
    QVERIFY(!MediaFixtures::near(shot.pixelColor(m, m), color));
}

// The 400×300 blue image and its 200×150 red thumbnail share one aspect, so the flight and the
// viewer frame the picture the same way.
void TestMediaCards::imageCardTapPushesTheViewer()
{
    const QString image = m_profile->path(QStringLiteral("photo.png"));
    const QString thumb = m_profile->path(QStringLiteral("thumb_photo.png"));
    QVERIFY(MediaFixtures::writePng(image, kBlue, QSize(400, 300)));
    QVERIFY(MediaFixtures::writePng(thumb, kRed, QSize(200, 150)));

    Navigator navigator;
    auto *home = new QWidget;
    auto *layout = new QVBoxLayout(home);
    auto *card = new ImagePreviewCard(image, thumb, QStringLiteral("previews/photo.png"));
    layout->addWidget(card);
    layout->addStretch(1);
    navigator.setHome(home);
    navigator.resize(400, 700);
    navigator.show();
    QVERIFY(QTest::qWaitForWindowExposed(&navigator));
    // Waits until the card shows its local picture before tapping it.
    QTRY_COMPARE(card->loader()->shown(), Shown::LocalFile);

    QSignalSpy opened(card, &ImagePreviewCard::viewerOpened);
    QTest::mouseClick(card, Qt::LeftButton, Qt::NoModifier, card->rect().center());
    QCOMPARE(m_impulses, Impulses{Haptics::Impulse::Light});
    QCOMPARE(opened.size(), 1);
    QCOMPARE(navigator.count(), 2);
    auto *viewer = qobject_cast<ImageViewerBrick *>(navigator.currentPage());
    QVERIFY(viewer);
    QCOMPARE(viewer->appBar()->title(), QStringLiteral("지식 이미지"));
    // The viewer shows the full image, not the thumbnail, and may fall back to the same cloud copy.
    QCOMPARE(viewer->loader()->localPath(), image);
    QCOMPARE(viewer->loader()->cloudPath(), std::optional<QString>(QStringLiteral("previews/photo.png")));
    QCOMPARE(viewer->loader()->fit(), SecureImageLoader::Fit::Contain);

    // The picture flies in over the page, then the viewer shows its own.
    auto *flight = navigator.findChild<HeroFlight *>();
    QVERIFY(flight);
    // During the flight the viewer's own loader stays hidden and appears only once the flight has
    // landed, within two seconds.
    QVERIFY(viewer->loader()->isHidden());
    QSignalSpy landed(flight, &HeroFlight::landed);
    QVERIFY(landed.wait(2000));
    QVERIFY(!viewer->loader()->isHidden());
    QTRY_COMPARE(viewer->loader()->shown(), Shown::LocalFile);
    // The flight widget removes itself after landing.
    QTRY_VERIFY(!navigator.findChild<HeroFlight *>());
    const QRectF picture = viewer->pictureRectIn(&navigator);
    // The viewer must place the picture exactly where the brick's own layout rule puts a 400×300
    // image in the navigator's size.
    QCOMPARE(picture, ImageViewerBrick::expectedPictureRect(navigator.size(), QSize(400, 300)));
    // Blue at the centre means the full image is drawn, not the red thumbnail.
    QVERIFY(MediaFixtures::near(navigator.grab().toImage().pixelColor(picture.center().toPoint()), kBlue));

    // Back: the viewer goes and the picture flies back to the card.
    QTest::mouseClick(viewer->backButton(), Qt::LeftButton);
    // The pop happens at once on the click. The return flight then appears over the home page and
    // is removed when it ends.
    QCOMPARE(navigator.count(), 1);
    QCOMPARE(navigator.currentPage(), home);
    QTRY_VERIFY(navigator.findChild<HeroFlight *>());
    QTRY_VERIFY(!navigator.findChild<HeroFlight *>());
}

void TestMediaCards::cloudOnlyImageInCardAndViewer()
{
    const QString key = QStringLiteral("sb_publishable_cards");
    StorageStandIn storage(key);
    storage.putObject(QStringLiteral("media_previews"), QStringLiteral("7.jpg"),
                      MediaFixtures::png(kBlue, QSize(300, 150)));
    SupabaseClient::initialize(storage.base(), key);

    Navigator navigator;
    auto *home = new QWidget;
    auto *layout = new QVBoxLayout(home);
    auto *card =
        new ImagePreviewCard(m_profile->path(QStringLiteral("gone.jpg")),
                             m_profile->path(QStringLiteral("thumb_gone.jpg")), QStringLiteral("7.jpg"));
    layout->addWidget(card);
    layout->addStretch(1);
    navigator.setHome(home);
    navigator.resize(400, 700);
    navigator.show();
    QVERIFY(QTest::qWaitForWindowExposed(&navigator));
    // The loading box is already set when the window is first shown, before any network answer
    // arrives.
    QCOMPARE(card->loader()->shown(), Shown::LoadingBox);
    QTRY_COMPARE(card->loader()->shown(), Shown::NetworkImage);

    QTest::mouseClick(card, Qt::LeftButton, Qt::NoModifier, card->rect().center());
    auto *viewer = qobject_cast<ImageViewerBrick *>(navigator.currentPage());
    QVERIFY(viewer);
    // The signed address is cached: the viewer needs no second signing.
    QCOMPARE(viewer->loader()->signedUrl(), card->loader()->signedUrl());
    QTRY_COMPARE(viewer->loader()->shown(), Shown::NetworkImage);
    // The card and the viewer together caused exactly one signing request.
    QCOMPARE(storage.signRequests(), 1);
}

// The 800×400 image fits the 400×400 view at scale 1 as 400×200, centred vertically from y = 100.
void TestMediaCards::viewerZoomLimitsAndReset()
{
    const QString image = m_profile->path(QStringLiteral("wide.png"));
    QVERIFY(MediaFixtures::writePng(image, kBlue, QSize(800, 400)));
    ImageViewerBrick viewer(image, std::nullopt, QStringLiteral("지식 이미지"));
    viewer.resize(400, 456);
    viewer.show();
    QVERIFY(QTest::qWaitForWindowExposed(&viewer));
    ZoomableImageView *view = viewer.imageView();
    QTRY_COMPARE(viewer.loader()->shown(), Shown::LocalFile);
    QCOMPARE(view->size(), QSize(400, 400));
    QCOMPARE(view->pictureRect(), QRectF(0, 100, 400, 200));

    // A negative notch zooms out, but scale 1 is the floor, so nothing changes.
    wheel(view, QPointF(200, 200), -120); // out, at the smallest already
    QCOMPARE(view->scale(), 1.0);
    wheel(view, QPointF(100, 150), 120);
    // One notch gives a scale between 1.1 and 1.3.
    QVERIFY(view->scale() > 1.1 && view->scale() < 1.3);
    // The point under the pointer stays where it was across the picture; up and down the picture
    // is still shorter than the view, so it stays centred.
    const QPointF content = (QPointF(100, 150) - view->offset()) / view->scale();
    QVERIFY(qAbs(content.x() - 100) < 0.5);
    QCOMPARE(view->pictureRect().center().y(), 200.0);
    // With Control held, one notch zooms further, pushing the scale past 1.4.
    wheel(view, QPointF(100, 150), 120, Qt::ControlModifier);
    QVERIFY(view->scale() > 1.4);
    // Thirty notches overshoot any limit, so the scale must clamp at MaxScale.
    for (int i = 0; i < 30; ++i)
        wheel(view, QPointF(100, 150), 120);
    QCOMPARE(view->scale(), ZoomableImageView::MaxScale);

    // A double click restores scale 1 and the centred fit.
    QTest::mouseDClick(view, Qt::LeftButton, Qt::NoModifier, QPoint(200, 200));
    QCOMPARE(view->scale(), 1.0);
    QCOMPARE(view->pictureRect(), QRectF(0, 100, 400, 200));
}

// The same 800×400 picture in a 400×400 view, so at rest it spans the full width from y 100 to
// 300.
void TestMediaCards::viewerPanStaysOnThePicture()
{
    const QString image = m_profile->path(QStringLiteral("wide.png"));
    QVERIFY(MediaFixtures::writePng(image, kBlue, QSize(800, 400)));
    ImageViewerBrick viewer(image, std::nullopt, QStringLiteral("지식 이미지"));
    viewer.resize(400, 456);
    viewer.show();
    QVERIFY(QTest::qWaitForWindowExposed(&viewer));
    ZoomableImageView *view = viewer.imageView();
    QTRY_COMPARE(viewer.loader()->shown(), Shown::LocalFile);

    // At rest a drag moves nothing: the whole picture is in view.
    QTest::mousePress(view, Qt::LeftButton, Qt::NoModifier, QPoint(200, 200));
    QTest::mouseMove(view, QPoint(300, 260));
    QTest::mouseRelease(view, Qt::LeftButton, Qt::NoModifier, QPoint(300, 260));
    QCOMPARE(view->pictureRect(), QRectF(0, 100, 400, 200));

    // Zooming about (200, 200) keeps that point fixed: left = 200 − 3 × (200 − 0) = −400 and top =
    // 200 − 3 × (200 − 100) = −100.
    view->zoomBy(3.0, QPointF(200, 200)); // picture 1200 × 600 around the centre
    QCOMPARE(view->pictureRect(), QRectF(-400, -100, 1200, 600));
    QTest::mousePress(view, Qt::LeftButton, Qt::NoModifier, QPoint(200, 200));
    QTest::mouseMove(view, QPoint(250, 230));
    // The picture follows the pointer during the move, before release: the drag of (50, 30) takes
    // it from (−400, −100) to (−350, −70).
    QCOMPARE(view->pictureRect().topLeft(), QPointF(-350, -70));
    QTest::mouseRelease(view, Qt::LeftButton, Qt::NoModifier, QPoint(250, 230));
    // Further than the picture reaches: it stops where its left and top edges meet the view's.
    QTest::mousePress(view, Qt::LeftButton, Qt::NoModifier, QPoint(10, 10));
    QTest::mouseMove(view, QPoint(390, 390));
    QTest::mouseRelease(view, Qt::LeftButton, Qt::NoModifier, QPoint(390, 390));
    QCOMPARE(view->scale(), 3.0);
    QCOMPARE(view->pictureRect().topLeft(), QPointF(0, 0));
    // Panning the other way clamps at the right and bottom edges, which leaves the top-left at
    // (−800, −200).
    view->panBy(QPointF(-5000, -5000));
    QCOMPARE(view->pictureRect().bottomRight(), QPointF(400, 400));
}

// A 300×300 picture fills the 300×300 view at scale 1. The pinch value of 0.5 takes it to 1.5,
// about the centre: left = 150 − 1.5 × 150 = −75, size 450.
void TestMediaCards::viewerPinchGesture()
{
    const QString image = m_profile->path(QStringLiteral("square.png"));
    QVERIFY(MediaFixtures::writePng(image, kBlue, QSize(300, 300)));
    ImageViewerBrick viewer(image, std::nullopt, QStringLiteral("지식 이미지"));
    viewer.resize(300, 356);
    viewer.show();
    QVERIFY(QTest::qWaitForWindowExposed(&viewer));
    ZoomableImageView *view = viewer.imageView();
    QTRY_COMPARE(viewer.loader()->shown(), Shown::LocalFile);

    QNativeGestureEvent pinch(Qt::ZoomNativeGesture, QPointingDevice::primaryPointingDevice(), 2,
                              QPointF(150, 150), QPointF(150, 150), view->mapToGlobal(QPointF(150, 150)), 0.5,
                              QPointF());
    QCoreApplication::sendEvent(view, &pinch);
    QCOMPARE(view->scale(), 1.5);
    QCOMPARE(view->pictureRect(), QRectF(-75, -75, 450, 450));
}

// The file does not exist, so the viewer shows its error box. The bar is still black with white
// icons.
void TestMediaCards::viewerBarAndShare()
{
    Navigator navigator;
    navigator.setHome(new QWidget);
    navigator.resize(360, 640);
    navigator.show();
    QVERIFY(QTest::qWaitForWindowExposed(&navigator));
    auto *viewer = new ImageViewerBrick(m_profile->path(QStringLiteral("none.png")), std::nullopt,
                                        QStringLiteral("지식 이미지"));
    navigator.push(viewer);
    QCOMPARE(navigator.count(), 2);
    QCOMPARE(viewer->appBar()->backgroundColor(), QColor(Qt::black));
    QCOMPARE(viewer->appBar()->foregroundColor(), QColor(Qt::white));
    QCOMPARE(viewer->backButton()->property("iconName").toString(), QStringLiteral("chevron_left"));
    QCOMPARE(viewer->shareButton()->property("iconName").toString(), QStringLiteral("share"));
    // The page is black; a missing picture's error box is only a faint grey over it.
    QVERIFY(MediaFixtures::near(viewer->grab().toImage().pixelColor(5, 600), QColor(Qt::black), 16));

    // With no picture, share neither pushes a page nor opens anything.
    QTest::mouseClick(viewer->shareButton(), Qt::LeftButton);
    QCOMPARE(navigator.count(), 2);
    QVERIFY(m_opened.isEmpty());
    QTest::mouseClick(viewer->backButton(), Qt::LeftButton);
    QCOMPARE(navigator.count(), 1);
}

// The sunset is painted in code and saved into the profile, so the shots need no fixture file.
void TestMediaCards::screenshots()
{
    if (qEnvironmentVariableIsEmpty("MIREL_SHOT_DIR"))
        QSKIP("MIREL_SHOT_DIR is not set");
    QImage photo(800, 600, QImage::Format_RGB32);
    {
        QPainter p(&photo);
        QLinearGradient sky(0, 0, 0, 600);
        sky.setColorAt(0, QColor(0x0B, 0x1D, 0x3A));
        sky.setColorAt(1, QColor(0xF5, 0x9E, 0x0B));
        p.fillRect(photo.rect(), sky);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0x1B, 0x26, 0x33));
        p.drawEllipse(QPointF(250, 700), 420, 260);
        p.setBrush(QColor(0xFF, 0xF3, 0xC4));
        p.drawEllipse(QPointF(600, 180), 60, 60);
    }
    const QString image = m_profile->path(QStringLiteral("sunset.png"));
    QVERIFY(photo.save(image));

    QWidget column;
    column.resize(320, 420);
    auto *layout = new QVBoxLayout(&column);
    layout->setContentsMargins(16, 16, 16, 16);
    layout->setSpacing(12);
    auto *card = new ImagePreviewCard(image, std::nullopt, std::nullopt);
    layout->addWidget(card);
    layout->addWidget(new FilePreviewCard(QStringLiteral("/문서/2024 사업 계획서 최종.pdf")));
    layout->addWidget(new FilePreviewCard(QStringLiteral("C:\\Users\\me\\notes.txt")));
    auto *loading =
        new SecureImageLoader(QString(), QStringLiteral("never/answered.png"), SecureImageLoader::Fit::Cover);
    layout->addWidget(loading); // no cloud configured here: the error box
    layout->addStretch(1);
    column.show();
    QVERIFY(QTest::qWaitForWindowExposed(&column));
    QTRY_COMPARE(card->loader()->shown(), Shown::LocalFile);
    QVERIFY(MediaFixtures::saveShot(column, QStringLiteral("media_cards.png")));

    ImageViewerBrick viewer(image, std::nullopt, QStringLiteral("지식 이미지"));
    viewer.resize(360, 640);
    viewer.show();
    QVERIFY(QTest::qWaitForWindowExposed(&viewer));
    QTRY_COMPARE(viewer.loader()->shown(), Shown::LocalFile);
    QVERIFY(MediaFixtures::saveShot(viewer, QStringLiteral("image_viewer.png")));
    // A 2× zoom about (240, 200) shows the zoomed state in the last shot.
    viewer.imageView()->zoomBy(2.0, QPointF(240, 200));
    QVERIFY(MediaFixtures::saveShot(viewer, QStringLiteral("image_viewer_zoomed.png")));
}

QTEST_MAIN(TestMediaCards)
#include "tst_media_cards.moc"
