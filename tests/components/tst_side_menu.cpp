// The side menu: its entries and captions in order, the theme switch in the footer, pages pushed
// over the drawer, entries whose views are not in this build, and the backup export and import flows
// with their snacks, the reload and the closing drawer.
#include "components/BackupFilePicker.h"
#include "components/MenuHeaderBrick.h"
#include "components/MenuItemBrick.h"
#include "components/MenuSectionLabelBrick.h"
#include "components/SideMenu.h"
#include "components/SideMenuFooter.h"
#include "core/BuildSettings.h"
#include "core/Clock.h"
#include "core/GlobalConfig.h"
#include "database/MirelDatabase.h"
#include "platform/ShareSheet.h"
#include "screens/NotificationSettingsScreen.h"
#include "screens/PrivacyPolicyScreen.h"
#include "screens/ResourceGalleryScreen.h"
#include "services/RoomProvider.h"
#include "services/ThemeProvider.h"
#include "services/db/DatabaseService.h"
#include "support/Await.h"
#include "support/TestProfile.h"
#include "ui/EndDrawer.h"
#include "ui/Navigator.h"
#include "ui/SnackBar.h"
#include "ui/ThemeStyle.h"

#include <QFile>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>
#include <QtTest>

// Each test gets a window holding a Navigator. The navigator's home page carries an EndDrawer
// whose content is the SideMenu, built over the room and theme providers.
class TestSideMenu : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<TestProfile> m_profile;
    std::unique_ptr<QWidget> m_window;
    Navigator *m_navigator = nullptr;
    QWidget *m_home = nullptr;
    EndDrawer *m_drawer = nullptr;
    SideMenu *m_menu = nullptr;
    RoomProvider *m_rooms = nullptr;
    ThemeProvider *m_theme = nullptr;

    // Looks up an entry by object name and gives null when none matches, so tests that tap one
    // depend on the name being right.
    MenuItemBrick *entry(const QString &name) { return m_menu->findChild<MenuItemBrick *>(name); }
    // Clicks the widget's centre with the left button and no modifiers.
    void tap(QWidget *w) { QTest::mouseClick(w, Qt::LeftButton, {}, w->rect().center()); }
    // Writes into the test profile and returns the path even when opening fails. A failed write
    // then surfaces as a failed import or read later on.
    QString writeFile(const QString &name, const QByteArray &bytes)
    {
        const QString path = m_profile->path(name);
        QFile f(path);
        if (f.open(QIODevice::WriteOnly))
            f.write(bytes);
        return path;
    }

private Q_SLOTS:
    // The version and build number are fixed for the whole run, so the footer reads "MIREL MEMO
    // v1.2.6 (Build 1 - Release)".
    void initTestCase() { GlobalConfig::setForTesting(QStringLiteral("1.2.6"), QStringLiteral("1")); }

    void init()
    {
        // A fresh profile per test keeps rooms imported by one test out of the next.
        m_profile = std::make_unique<TestProfile>();
        m_window = std::make_unique<QWidget>();
        m_window->resize(430, 800);
        auto *layout = new QVBoxLayout(m_window.get());
        layout->setContentsMargins(0, 0, 0, 0);
        // The layout reparents the navigator to the window, so it is deleted with m_window in
        // cleanup.
        m_navigator = new Navigator;
        layout->addWidget(m_navigator);
        m_home = new QWidget;
        m_navigator->setHome(m_home);
        // Both providers are children of the window and load asynchronously. Rooms get up to 10 s
        // to be ready before the menu is built from them.
        m_rooms = new RoomProvider(m_window.get());
        QTRY_VERIFY_WITH_TIMEOUT(m_rooms->isReady(), 10000);
        m_theme = new ThemeProvider(m_window.get());
        QTRY_VERIFY(m_theme->hasLoaded());
        // The drawer is a child of the home page, so it is still there, and open, when a pushed
        // page is popped.
        m_drawer = new EndDrawer(m_home);
        m_menu = new SideMenu(m_rooms, m_theme);
        m_drawer->setContent(m_menu);
        m_window->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
        // Every test starts with the drawer open. Visibility is polled because it may not follow
        // within the same turn.
        m_drawer->open();
        QTRY_VERIFY(m_menu->isVisible());
    }

    void cleanup()
    {
        // Clears a queued picker result and the share handler so neither reaches the next test.
        // Deleting the window then frees every widget and provider, so the raw pointers are only
        // valid again after init.
        BackupFilePicker::clearNextPickForTesting();
        ShareSheet::setHandlerForTesting({});
        m_window.reset();
        m_profile.reset();
    }

    void entriesInOrder()
    {
        QCOMPARE(m_menu->header()->titleLabel()->text(), QStringLiteral("미렐메모 (MIREL MEMO)"));
        QVERIFY(m_menu->header()->showsAppIcon());
        QVERIFY(!m_menu->header()->editButton());
        QStringList shown;
        // children() keeps insertion order, so walking it follows the menu's layout order.
        QWidget *list = m_menu->findChild<QWidget *>(QStringLiteral("sideMenuEntryList"));
        QVERIFY(list);
        // Only captions, items and dividers are recorded. Layouts and other children are skipped.
        for (QObject *child : list->children()) {
            if (auto *caption = qobject_cast<MenuSectionLabelBrick *>(child))
                shown << QStringLiteral("# ") + caption->shownText();
            else if (auto *item = qobject_cast<MenuItemBrick *>(child))
                shown << item->label() + QStringLiteral(" (") + item->iconName() + QStringLiteral(")");
            else if (child->objectName() == QStringLiteral("menuDividerBrick"))
                shown << QStringLiteral("---");
        }
        // Captions appear as "# text", items as "label (icon)" and dividers as "---". The privacy
        // entry comes last, after a divider, with no caption of its own.
        const QStringList expected = {"# 내 지식 저장소",
                                      "사진 모음 (photo_library)",
                                      "링크 모음 (link)",
                                      "파일 모음 (description)",
                                      "모든 지식 갤러리 (perm_media)",
                                      "지식 갤럭시 뷰 (public)",
                                      "지식 캘린더 (event_available)",
                                      "---",
                                      "# 시스템 설정 및 보안",
                                      "보안 및 잠금 설정 (shield)",
                                      "알림 설정 (notifications)",
                                      "---",
                                      "# 데이터 관리 및 백업",
                                      "데이터 백업 (upload_file)",
                                      "데이터 복구 (file_download)",
                                      "---",
                                      "개인정보 처리방침 (info_outline)"};
        QCOMPARE(shown, expected);
        // The version and build come from initTestCase; the build type reads Release.
        QCOMPARE(m_menu->footer()->versionText(), QStringLiteral("MIREL MEMO v1.2.6 (Build 1 - Release)"));
    }

    void themeSwitchRedrawsTheMenuAtOnce()
    {
        // Starts in light mode; the probe sits 4 px below the header, so it samples the menu
        // background rather than the header.
        QVERIFY(!m_theme->isDarkMode());
        QCOMPARE(m_menu->footer()->switchIconName(), QStringLiteral("light_mode"));
        const QPoint probe(4, m_menu->header()->height() + 4);
        QCOMPARE(m_menu->grab().toImage().pixelColor(probe), SideMenu::backgroundFor(false));
        tap(m_menu->footer()->themeSwitch());
        QVERIFY(m_theme->isDarkMode());
        // No wait: the menu follows the setting in the same turn.
        QCOMPARE(m_menu->footer()->switchIconName(), QStringLiteral("dark_mode"));
        // Both the menu and footer backgrounds change with no wait between the tap and the grab.
        QCOMPARE(m_menu->grab().toImage().pixelColor(probe), SideMenu::backgroundFor(true));
        QCOMPARE(m_menu->footer()->grab().toImage().pixelColor(10, 10), SideMenuFooter::backgroundFor(true));
        // Switching back restores the light icon.
        tap(m_menu->footer()->themeSwitch());
        QCOMPARE(m_menu->footer()->switchIconName(), QStringLiteral("light_mode"));
    }

    void pagesOpenOverTheOpenDrawer()
    {
        // The notification page is pushed over the open drawer, and the drawer stays open beneath
        // it.
        tap(entry(QStringLiteral("menuNotifications")));
        QVERIFY(qobject_cast<NotificationSettingsScreen *>(m_navigator->currentPage()));
        QVERIFY(m_drawer->isOpen());
        m_navigator->pop();
        // The settings are set before the tap, so the privacy page built by that tap shows these
        // values.
        BuildSettings::setForTesting(PrivacyPolicyScreen::EffectiveDateSetting,
                                     QStringLiteral("2030년 5월 6일"));
        BuildSettings::setForTesting(PrivacyPolicyScreen::OfficerContactSetting,
                                     QStringLiteral("dpo@example.test"));
        BuildSettings::setForTesting(PrivacyPolicyScreen::OperatorSetting, QStringLiteral("테스트 운영사"));
        tap(entry(QStringLiteral("menuPrivacy")));
        auto *privacy = qobject_cast<PrivacyPolicyScreen *>(m_navigator->currentPage());
        QVERIFY(privacy);
        QStringList headings;
        // Seven section headings, named privacySectionHeading_0 to privacySectionHeading_6.
        for (int i = 0; i < 7; ++i)
            headings
                << privacy->findChild<QLabel *>(QStringLiteral("privacySectionHeading_%1").arg(i))->text();
        QCOMPARE(headings,
                 (QStringList{"1. 개인정보의 처리 목적", "2. 처리하는 개인정보의 항목",
                              "3. 개인정보의 처리 및 보유 기간", "4. 개인정보의 제3자 제공 및 위탁",
                              "5. 개인정보의 안전성 확보 조치",
                              "6. 정보주체와 법정대리인의 권리·의무 및 행사방법", "7. 개인정보 보호책임자"}));
        QCOMPARE(privacy->findChild<QLabel *>(QStringLiteral("privacyHeading"))->text(),
                 QStringLiteral("미렐메모 개인정보 처리방침"));
        QVERIFY(privacy->findChild<QLabel *>(QStringLiteral("privacyEffectiveDate"))
                    ->text()
                    .contains("2030년 5월 6일"));
        // The contact set above appears in section body 6, the seventh section.
        QVERIFY(privacy->findChild<QLabel *>(QStringLiteral("privacySectionBody_6"))
                    ->text()
                    .contains("dpo@example.test"));
        QCOMPARE(privacy->findChild<QLabel *>(QStringLiteral("privacyClosing"))->text(),
                 QStringLiteral("테스트 운영사"));
        // Nothing is claimed that this build does not do.
        const QString security = privacy->findChild<QLabel *>(QStringLiteral("privacySectionBody_4"))->text();
        QVERIFY(security.contains(QStringLiteral("암호화되지 않으며")));
        const QString sharing = privacy->findChild<QLabel *>(QStringLiteral("privacySectionBody_3"))->text();
        QVERIFY(sharing.contains(QStringLiteral("광고 서비스도 사용하지 않습니다")));
        // Saves a screenshot only when MIREL_SHOT_DIR is set.
        const QString dir = qEnvironmentVariable("MIREL_SHOT_DIR");
        if (!dir.isEmpty())
            m_window->grab().save(dir + QStringLiteral("/privacy_policy.png"));
        // Popping returns to home with the drawer still open.
        m_navigator->pop();
        QCOMPARE(m_navigator->currentPage(), m_home);
        QVERIFY(m_drawer->isOpen());
    }

    // galleryType is empty for non-gallery pages and is checked only when the page is a
    // ResourceGalleryScreen.
    void viewEntriesOpenTheirPages_data()
    {
        QTest::addColumn<QString>("entryName");
        QTest::addColumn<QString>("pageClass");
        QTest::addColumn<QString>("galleryType");
        QTest::newRow("pictures") << "menuImageGallery"
                                  << "ResourceGalleryScreen"
                                  << "image";
        QTest::newRow("links") << "menuLinkGallery"
                               << "ResourceGalleryScreen"
                               << "link";
        QTest::newRow("files") << "menuFileGallery"
                               << "ResourceGalleryScreen"
                               << "file";
        QTest::newRow("everything") << "menuAllGallery"
                                    << "ResourceGalleryScreen"
                                    << "all";
        QTest::newRow("galaxy") << "menuGalaxy"
                                << "GalaxyViewScreen"
                                << "";
        QTest::newRow("calendar") << "menuCalendar"
                                  << "KnowledgeCalendarScreen"
                                  << "";
        QTest::newRow("security") << "menuSecurity"
                                  << "SecuritySettingsScreen"
                                  << "";
    }

    void viewEntriesOpenTheirPages()
    {
        QFETCH(QString, entryName);
        QFETCH(QString, pageClass);
        QFETCH(QString, galleryType);
        MenuItemBrick *item = entry(entryName);
        QVERIFY(item);
        tap(item);
        // Polled, because the page may be pushed after the click returns.
        QTRY_VERIFY(m_navigator->currentPage() != m_home);
        QWidget *page = m_navigator->currentPage();
        // Comparing the meta-object class name checks pages whose headers are not included here.
        QCOMPARE(QString::fromLatin1(page->metaObject()->className()), pageClass);
        if (auto *gallery = qobject_cast<ResourceGalleryScreen *>(page)) {
            QCOMPARE(gallery->resourceType(), galleryType);
            // A gallery opened from the menu is not filtered to a room.
            QVERIFY(!gallery->filterRoomId().has_value());
        }
        // The drawer is still open beneath the page when the user comes back.
        m_navigator->pop();
        QTRY_COMPARE(m_navigator->currentPage(), m_home);
        QVERIFY(m_drawer->isOpen());
    }

    void exportHandsTheFileToTheShareSheet()
    {
        QList<ShareRequest> shared;
        // The handler collects share requests, so nothing outside the test is opened.
        ShareSheet::setHandlerForTesting([&shared](ShareRequest r) { shared << r; });
        QSignalSpy finished(m_menu, &SideMenu::flowFinished);
        tap(entry(QStringLiteral("menuExport")));
        // Export is asynchronous; flowFinished fires once when the whole flow ends.
        QTRY_COMPARE(finished.count(), 1);
        QCOMPARE(shared.size(), 1);
        QCOMPARE(shared[0].text, SideMenu::BackupShareText);
        QVERIFY(shared[0].filePath.contains(QStringLiteral("mirel_memo_backup_")));
        QFile file(shared[0].filePath);
        QVERIFY(file.open(QIODevice::ReadOnly));
        // The backup starts with version "1.0" and then exportedAt, in that order.
        QVERIFY(file.readAll().startsWith("{\"version\":\"1.0\",\"exportedAt\":\""));
    }

    void importSuccessReloadsRoomsAndClosesTheMenu()
    {
        // One room with id 900 and no items; the import must add this room to the provider.
        const QString path = writeFile(
            QStringLiteral("backup.json"),
            "{\"rooms\":[{\"id\":900,\"title\":\"복구된 방\",\"createdAt\":\"2026-01-01T00:00:00.000\","
            "\"updatedAt\":\"2030-01-01T00:00:00.000\"}],\"items\":[]}");
        // The next pick returns this path instead of opening a dialog.
        BackupFilePicker::setNextPickForTesting(path);
        QSignalSpy finished(m_menu, &SideMenu::flowFinished);
        tap(entry(QStringLiteral("menuImport")));
        QTRY_COMPARE(finished.count(), 1);
        // A successful import closes the drawer and shows a green snack for 1500 ms.
        QVERIFY(!m_drawer->isOpen());
        SnackBar *snack = SnackBar::current(m_home);
        QVERIFY(snack);
        QCOMPARE(snack->text(), SideMenu::ImportSuccessText);
        QCOMPARE(snack->kind(), SnackBar::Kind::Success);
        QCOMPARE(snack->durationMs(), 1500);
        bool found = false;
        // The rooms are reloaded after the import, so id 900 with its title is now listed.
        for (const MemoRoom &room : m_rooms->rooms())
            found = found || (room.id == 900 && room.title == QStringLiteral("복구된 방"));
        QVERIFY(found);
    }

    void importFailureShowsTheRedSnack()
    {
        // "rooms" is a number rather than a list, so the import fails.
        BackupFilePicker::setNextPickForTesting(writeFile(QStringLiteral("bad.json"), "{\"rooms\": 5}"));
        QSignalSpy finished(m_menu, &SideMenu::flowFinished);
        tap(entry(QStringLiteral("menuImport")));
        QTRY_COMPARE(finished.count(), 1);
        // A failed import leaves the drawer open and shows an error snack.
        QVERIFY(m_drawer->isOpen());
        SnackBar *snack = SnackBar::current(m_home);
        QVERIFY(snack);
        QCOMPARE(snack->text(), SideMenu::ImportFailureText);
        QCOMPARE(snack->kind(), SnackBar::Kind::Error);
    }

    void cancelledPickerShowsNothing()
    {
        // nullopt makes the picker act as if cancelled: the flow ends with no snack, the drawer
        // stays open and the room count is unchanged.
        BackupFilePicker::setNextPickForTesting(std::nullopt);
        const int roomsBefore = int(m_rooms->rooms().size());
        QSignalSpy finished(m_menu, &SideMenu::flowFinished);
        tap(entry(QStringLiteral("menuImport")));
        QTRY_COMPARE(finished.count(), 1);
        QVERIFY(!SnackBar::current(m_home));
        QVERIFY(m_drawer->isOpen());
        QCOMPARE(int(m_rooms->rooms().size()), roomsBefore);
    }

    void screenshots()
    {
        const QString dir = qEnvironmentVariable("MIREL_SHOT_DIR");
        if (dir.isEmpty())
            QSKIP("MIREL_SHOT_DIR is not set");
        // For each theme, the switch is tapped only when the mode differs. The window style is
        // applied to match, and 350 ms pass before the grab.
        for (const bool dark : {false, true}) {
            if (m_theme->isDarkMode() != dark)
                tap(m_menu->footer()->themeSwitch());
            ThemeStyle::apply(m_window.get(), dark ? MirelTheme::darkTheme() : MirelTheme::lightTheme());
            QTest::qWait(350);
            QVERIFY(m_window->grab().save(dir + (dark ? "/side_menu_dark.png" : "/side_menu_light.png")));
        }
        // The light style is put back on the window afterwards.
        ThemeStyle::apply(m_window.get(), MirelTheme::lightTheme());
    }
};

QTEST_MAIN(TestSideMenu)
#include "tst_side_menu.moc"
