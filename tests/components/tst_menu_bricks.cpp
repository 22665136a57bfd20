// The building blocks of the side menu and the room drawer: the header (app icon or room picture,
// edit button only when asked for), entries that run their action on a click or a key, captions in
// upper case, and theme colours taken from the palette.
#include "components/MenuDividerBrick.h"
#include "components/MenuHeaderBrick.h"
#include "components/MenuItemBrick.h"
#include "components/MenuSectionLabelBrick.h"
#include "components/RoomProfileWidget.h"
#include "ui/ThemeStyle.h"

#include <QDir>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>
#include <QtTest>

namespace {
// Renders into a transparent image of the widget's size. Areas the widget does not paint stay
// transparent, so a pixel read shows only what the widget itself draws.
QImage renderOf(QWidget &widget)
{
    QImage image(widget.size(), QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    widget.render(&image);
    return image;
}

// The caller takes ownership. Autofill paints the chosen theme's palette, which children such as
// the bricks inherit for their colours.
QWidget *board(bool dark)
{
    auto *w = new QWidget;
    w->setPalette(ThemeStyle::palette(dark ? MirelTheme::darkTheme() : MirelTheme::lightTheme()));
    w->setAutoFillBackground(true);
    return w;
}
} // namespace

class TestMenuBricks : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void sectionLabelIsUpperCase_data()
    {
        // The Hangul row stays unchanged, while the Latin letters in the other rows become upper
        // case.
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("shown");
        QTest::newRow("hangul") << QStringLiteral("내 지식 저장소") << QStringLiteral("내 지식 저장소");
        QTest::newRow("latin") << QStringLiteral("Backup & sync") << QStringLiteral("BACKUP & SYNC");
        QTest::newRow("mixed") << QStringLiteral("PC 연결 beta") << QStringLiteral("PC 연결 BETA");
    }
    void sectionLabelIsUpperCase()
    {
        QFETCH(QString, label);
        QFETCH(QString, shown);
        MenuSectionLabelBrick brick(label);
        // label() keeps the text exactly as given. Only shownText is changed to upper case.
        QCOMPARE(brick.label(), label);
        QCOMPARE(brick.shownText(), shown);
        // 12 above and 4 below the line of text.
        QVERIFY(brick.sizeHint().height() >
                MenuSectionLabelBrick::PaddingTop + MenuSectionLabelBrick::PaddingBottom);
    }

    // In a 300-wide row, (150,20) is inside the row. One left click makes one tap and one tapped
    // signal. Releasing at y 200, off the row, makes none, and a right click makes none. Return
    // and Space add one each, so the count goes 1 + 2 = 3.
    void itemRunsItsActionOnClickAndKeys()
    {
        int taps = 0;
        MenuItemBrick item(QStringLiteral("photo_library"), QStringLiteral("사진 모음"),
                           [&taps]() { ++taps; });
        item.resize(300, MenuItemBrick::Height);
        item.show();
        QVERIFY(QTest::qWaitForWindowExposed(&item));
        QSignalSpy tapped(&item, &MenuItemBrick::tapped);

        QTest::mouseClick(&item, Qt::LeftButton, {}, QPoint(150, 20));
        QCOMPARE(taps, 1);
        QCOMPARE(tapped.count(), 1);

        // A press that is dragged off the row and released outside does nothing.
        QTest::mousePress(&item, Qt::LeftButton, {}, QPoint(150, 20));
        QTest::mouseRelease(&item, Qt::LeftButton, {}, QPoint(150, 200));
        QCOMPARE(taps, 1);

        // A right click is not a tap.
        QTest::mouseClick(&item, Qt::RightButton, {}, QPoint(150, 20));
        QCOMPARE(taps, 1);

        item.setFocus();
        QTest::keyClick(&item, Qt::Key_Return);
        QTest::keyClick(&item, Qt::Key_Space);
        QCOMPARE(taps, 3);
    }

    void itemColours()
    {
        std::unique_ptr<QWidget> light(board(false));
        std::unique_ptr<QWidget> dark(board(true));
        // Both bricks are given no colour. They sit on the light and the dark board so their
        // labels can take bodyLarge from each theme's palette.
        auto *plainLight =
            new MenuItemBrick(QStringLiteral("lock"), QStringLiteral("잠금"), {}, {}, light.get());
        auto *plainDark =
            new MenuItemBrick(QStringLiteral("lock"), QStringLiteral("잠금"), {}, {}, dark.get());
        auto *red = new MenuItemBrick(QStringLiteral("delete"), QStringLiteral("삭제"), {}, QColor(Qt::red),
                                      dark.get());
        // Without a given colour, the icon uses DefaultIconColor. A given colour, as on the red
        // brick, replaces both the icon colour and the label colour.
        QCOMPARE(plainLight->iconColor(), QColor::fromRgba(MenuItemBrick::DefaultIconColor));
        QCOMPARE(plainLight->labelColor(), MirelTheme::lightTheme().bodyLarge);
        QCOMPARE(plainDark->labelColor(), MirelTheme::darkTheme().bodyLarge);
        QCOMPARE(red->iconColor(), QColor(Qt::red));
        QCOMPARE(red->labelColor(), QColor(Qt::red));
    }

    void headerWithAppIcon()
    {
        // The last argument set to true asks for the app icon. With no picture and no edit
        // callback, neither a room picture nor an edit button is created.
        MenuHeaderBrick header(QStringLiteral("미렐메모 (MIREL MEMO)"),
                               QStringLiteral("당신의 일상을 기록하세요"), {}, {}, true);
        QVERIFY(header.showsAppIcon());
        QVERIFY(!header.roomPicture());
        QVERIFY(!header.editButton());
        // heightForWidth is used when it reports a positive height, and sizeHint otherwise. Either
        // way the height must fit the top padding, the picture and the bottom padding.
        header.resize(320, header.heightForWidth(320) > 0 ? header.heightForWidth(320)
                                                          : header.sizeHint().height());
        QVERIFY(header.height() >=
                MenuHeaderBrick::PaddingTop + MenuHeaderBrick::PictureSize + MenuHeaderBrick::PaddingBottom);
        QCOMPARE(header.titleLabel()->text(), QStringLiteral("미렐메모 (MIREL MEMO)"));
        QCOMPARE(header.subtitleLabel()->text(), QStringLiteral("당신의 일상을 기록하세요"));
        const QImage image = renderOf(header);
        // The circle holds the icon's pixels, not the header's background.
        const QColor centre =
            image.pixelColor(MenuHeaderBrick::PaddingH + 30, MenuHeaderBrick::PaddingTop + 30);
        QVERIFY(centre != MenuHeaderBrick::backgroundFor(false));
        QCOMPARE(image.pixelColor(2, 2), MenuHeaderBrick::backgroundFor(false));
    }

    void headerWithRoomPictureAndEdit()
    {
        int edits = 0;
        // A profile string and an edit callback are given, with an empty subtitle. So the header
        // shows a room picture and an edit button, and has no subtitle label.
        MenuHeaderBrick header(
            QStringLiteral("독서 노트"), {}, QStringLiteral("waves:FF4CAF50"), [&edits]() { ++edits; },
            false);
        header.resize(320, header.sizeHint().height());
        header.show();
        QVERIFY(QTest::qWaitForWindowExposed(&header));
        QVERIFY(header.roomPicture());
        QCOMPARE(header.roomPicture()->profile(), QStringLiteral("waves:FF4CAF50"));
        QCOMPARE(header.roomPicture()->title(), QStringLiteral("독서 노트"));
        // The picture gets the profile and title unchanged, has PictureSize as its diameter, and
        // starts at the left padding.
        QCOMPARE(header.roomPicture()->diameter(), qreal(MenuHeaderBrick::PictureSize));
        QCOMPARE(header.roomPicture()->geometry().left(), MenuHeaderBrick::PaddingH);
        QVERIFY(header.editButton());
        QVERIFY(!header.subtitleLabel());
        // The edit button sits at the end of the title line, inside the right padding.
        QVERIFY(header.editButton()->geometry().right() <= header.width() - MenuHeaderBrick::PaddingH);
        QTest::mouseClick(header.editButton(), Qt::LeftButton);
        QCOMPARE(edits, 1);
    }

    // Only the host's palette is changed, not the header. The corner pixel must still follow the
    // theme: dark lightness below 30, light lightness above 240.
    void headerFollowsTheme()
    {
        std::unique_ptr<QWidget> host(board(false));
        auto *layout = new QVBoxLayout(host.get());
        auto *header = new MenuHeaderBrick(QStringLiteral("제목"), QStringLiteral("부제"), {}, {}, true);
        layout->addWidget(header);
        host->resize(320, 200);
        host->show();
        QVERIFY(QTest::qWaitForWindowExposed(host.get()));
        QCOMPARE(renderOf(*header).pixelColor(2, 2), MenuHeaderBrick::backgroundFor(false));
        host->setPalette(ThemeStyle::palette(MirelTheme::darkTheme()));
        QCOMPARE(renderOf(*header).pixelColor(2, 2), MenuHeaderBrick::backgroundFor(true));
        QVERIFY(MenuHeaderBrick::backgroundFor(true).lightness() < 30);
        QVERIFY(MenuHeaderBrick::backgroundFor(false).lightness() > 240);
    }

    void screenshots()
    {
        const QString dir = qEnvironmentVariable("MIREL_SHOT_DIR");
        if (dir.isEmpty())
            QSKIP("MIREL_SHOT_DIR is not set");
        QVERIFY(QDir().mkpath(dir));
        // One host is built for each theme and destroyed at the end of its loop pass. Each is
        // saved to its own file under MIREL_SHOT_DIR.
        for (const bool dark : {false, true}) {
            std::unique_ptr<QWidget> host(board(dark));
            auto *layout = new QVBoxLayout(host.get());
            layout->setContentsMargins(0, 0, 0, 0);
            layout->setSpacing(0);
            layout->addWidget(new MenuHeaderBrick(QStringLiteral("미렐메모 (MIREL MEMO)"),
                                                  QStringLiteral("당신의 일상을 기록하세요"), {}, {}, true));
            layout->addWidget(new MenuHeaderBrick(
                QStringLiteral("독서 노트"), {}, QStringLiteral("waves:FF4CAF50"), []() {}, false));
            layout->addWidget(new MenuSectionLabelBrick(QStringLiteral("내 지식 저장소 (vault)")));
            layout->addWidget(
                new MenuItemBrick(QStringLiteral("photo_library"), QStringLiteral("사진 모음"), {}));
            layout->addWidget(new MenuItemBrick(QStringLiteral("link"), QStringLiteral("링크 모음"), {}));
            layout->addWidget(new MenuDividerBrick(16));
            layout->addWidget(new MenuItemBrick(QStringLiteral("delete_outline"),
                                                QStringLiteral("보관소 삭제"), {}, QColor(0xE5, 0x39, 0x35)));
            layout->addStretch(1);
            host->resize(304, 520);
            host->show();
            QVERIFY(QTest::qWaitForWindowExposed(host.get()));
            QVERIFY(host->grab().save(dir + (dark ? "/menu_bricks_dark.png" : "/menu_bricks_light.png")));
        }
    }
};

QTEST_MAIN(TestMenuBricks)
#include "tst_menu_bricks.moc"
