/*
 * Builds the side menu: a header, a scrolling column of entries and the footer, stacked top to
 * bottom on a background chosen from the theme provider's dark flag. Each view or settings entry
 * maps to a Target, and openTarget asks createPage for a fresh widget and pushes it on the nearest
 * Navigator. The export and import entries run coroutines that re-check the menu through a
 * QPointer after every await, report through a snack bar on the drawer's page, and end with
 * flowFinished on each path where the menu still exists. Theme changes recolour the enclosing
 * drawer's panel and repaint the menu.
 */
#include "components/SideMenu.h"

#include "components/BackupFilePicker.h"
#include "components/MenuDividerBrick.h"
#include "components/MenuHeaderBrick.h"
#include "components/MenuItemBrick.h"
#include "components/MenuSectionLabelBrick.h"
#include "components/SideMenuFooter.h"
#include "platform/ShareSheet.h"
#include "screens/GalaxyViewScreen.h"
#include "screens/KnowledgeCalendarScreen.h"
#include "screens/NotificationSettingsScreen.h"
#include "screens/PrivacyPolicyScreen.h"
#include "screens/ResourceGalleryScreen.h"
#include "screens/SecuritySettingsScreen.h"
#include "services/BackupService.h"
#include "services/RoomProvider.h"
#include "services/ThemeProvider.h"
#include "services/db/DatabaseService.h"
#include "ui/EndDrawer.h"
#include "ui/Navigator.h"
#include "ui/SnackBar.h"

#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>

// The share text goes with the exported file; the two import texts are shown in the snack after a
// restore, picked by its outcome.
const QString SideMenu::BackupShareText = QStringLiteral("미렐메모 지식 백업 파일");
const QString SideMenu::ImportSuccessText = QStringLiteral("성공적으로 데이터를 복구했습니다!");
const QString SideMenu::ImportFailureText = QStringLiteral("복구 실패: 파일 형식을 확인하세요.");

SideMenu::SideMenu(RoomProvider *rooms, ThemeProvider *theme, QWidget *parent)
    : QWidget(parent), m_rooms(rooms), m_theme(theme),
      m_header(new MenuHeaderBrick(QStringLiteral("미렐메모 (MIREL MEMO)"),
                                   QStringLiteral("당신의 일상을 기록하세요"), {}, {}, true)),
      m_scroll(new QScrollArea(this)), m_footer(new SideMenuFooter(theme))
{
    setObjectName(QStringLiteral("sideMenu"));
    m_scroll->setObjectName(QStringLiteral("sideMenuEntries"));
    m_scroll->setFrameShape(QFrame::NoFrame);
    // A resizable widget makes the entry column take the viewport's width, and with the horizontal
    // bar off the entries never scroll sideways.
    m_scroll->setWidgetResizable(true);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Neither the viewport nor the entry column fills its own background, so the colour painted by
    // paintEvent shows through the whole menu.
    m_scroll->viewport()->setAutoFillBackground(false);
    QWidget *entries = buildEntries();
    m_scroll->setWidget(entries);
    entries->setAutoFillBackground(false);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_header);
    // Stretch 1 gives the scroll area all spare height, so the header and footer keep their
    // natural height, pinned at the top and bottom.
    layout->addWidget(m_scroll, 1);
    layout->addWidget(m_footer);

    // The theme provider may be null; showsDark is then false and the menu stays in the light
    // look.
    if (m_theme)
        connect(m_theme, &ThemeProvider::changed, this, &SideMenu::applyTheme);
}

QWidget *SideMenu::buildEntries()
{
    auto *host = new QWidget;
    host->setObjectName(QStringLiteral("sideMenuEntryList"));
    auto *column = new QVBoxLayout(host);
    column->setContentsMargins(0, 12, 0, 12);
    column->setSpacing(0);
    // Each call appends one item to the column, so the order of the calls below is the order on
    // screen.
    auto entry = [column](const QString &icon, const QString &label, const QString &name,
                          std::function<void()> action) {
        auto *item = new MenuItemBrick(icon, label, std::move(action));
        item->setObjectName(name);
        column->addWidget(item);
    };
    // Returns a closure that captures only the target; openTarget runs when the item is clicked,
    // not while the list is built.
    auto open = [this](Target target) { return [this, target]() { openTarget(target); }; };

    column->addWidget(new MenuSectionLabelBrick(QStringLiteral("내 지식 저장소")));
    entry(QStringLiteral("photo_library"), QStringLiteral("사진 모음"), QStringLiteral("menuImageGallery"),
          open(Target::ImageGallery));
    entry(QStringLiteral("link"), QStringLiteral("링크 모음"), QStringLiteral("menuLinkGallery"),
          open(Target::LinkGallery));
    entry(QStringLiteral("description"), QStringLiteral("파일 모음"), QStringLiteral("menuFileGallery"),
          open(Target::FileGallery));
    entry(QStringLiteral("perm_media"), QStringLiteral("모든 지식 갤러리"), QStringLiteral("menuAllGallery"),
          open(Target::AllGallery));
    entry(QStringLiteral("public"), QStringLiteral("지식 갤럭시 뷰"), QStringLiteral("menuGalaxy"),
          open(Target::Galaxy));
    entry(QStringLiteral("event_available"), QStringLiteral("지식 캘린더"), QStringLiteral("menuCalendar"),
          open(Target::Calendar));
    column->addWidget(new MenuDividerBrick(16));
    column->addWidget(new MenuSectionLabelBrick(QStringLiteral("시스템 설정 및 보안")));
    entry(QStringLiteral("shield"), QStringLiteral("보안 및 잠금 설정"), QStringLiteral("menuSecurity"),
          open(Target::Security));
    entry(QStringLiteral("notifications"), QStringLiteral("알림 설정"), QStringLiteral("menuNotifications"),
          open(Target::Notifications));
    column->addWidget(new MenuDividerBrick(16));
    column->addWidget(new MenuSectionLabelBrick(QStringLiteral("데이터 관리 및 백업")));
    // The returned task is not kept; the coroutine itself checks whether the menu still exists
    // after each await.
    entry(QStringLiteral("upload_file"), QStringLiteral("데이터 백업"), QStringLiteral("menuExport"),
          [this]() { _handleExport(); });
    entry(QStringLiteral("file_download"), QStringLiteral("데이터 복구"), QStringLiteral("menuImport"),
          [this]() { _handleImport(); });
    column->addWidget(new MenuDividerBrick(16));
    entry(QStringLiteral("info_outline"), QStringLiteral("개인정보 처리방침"), QStringLiteral("menuPrivacy"),
          open(Target::Privacy));
    // The closing stretch keeps the entries at the top when the column is shorter than the
    // viewport.
    column->addStretch(1);
    return host;
}

// False when no theme provider was given or it has since been destroyed, since m_theme is a
// QPointer.
bool SideMenu::showsDark() const
{
    return m_theme && m_theme->isDarkMode();
}

QColor SideMenu::backgroundFor(bool dark)
{
    // The same colour feeds paintEvent and the drawer's panel, so the menu and the panel behind it
    // always match.
    return dark ? QColor(0x0D, 0x0D, 0x0D) : QColor(Qt::white);
}

void SideMenu::applyTheme()
{
    // Outside a drawer only the menu itself is repainted.
    if (EndDrawer *drawer = EndDrawer::of(this))
        drawer->setPanelColor(backgroundFor(showsDark()));
    update();
}

// The constructor never calls applyTheme, so the drawer's panel first takes the menu's colour
// here, once the menu is shown inside it.
void SideMenu::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    applyTheme();
}

void SideMenu::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), backgroundFor(showsDark()));
}

// Each call builds a new widget and hands it to the caller; the four gallery targets share one
// screen class and differ only in the kind string.
QWidget *SideMenu::createPage(Target target) const
{
    switch (target) {
    case Target::Notifications:
        return new NotificationSettingsScreen;
    case Target::Privacy:
        return new PrivacyPolicyScreen;
    case Target::ImageGallery:
        return new ResourceGalleryScreen(m_rooms, QStringLiteral("image"));
    case Target::LinkGallery:
        return new ResourceGalleryScreen(m_rooms, QStringLiteral("link"));
    case Target::FileGallery:
        return new ResourceGalleryScreen(m_rooms, QStringLiteral("file"));
    case Target::AllGallery:
        return new ResourceGalleryScreen(m_rooms, QStringLiteral("all"));
    case Target::Galaxy:
        return new GalaxyViewScreen(m_rooms);
    case Target::Calendar:
        return new KnowledgeCalendarScreen;
    case Target::Security:
        return new SecuritySettingsScreen;
    }
    // Reached only for a value outside the listed enumerators; openTarget treats the null as
    // nothing to open.
    return nullptr;
}

void SideMenu::openTarget(Target target)
{
    Navigator *navigator = Navigator::of(this);
    // The page is built only when a Navigator is found, so no widget is created and left without
    // an owner when the menu stands alone.
    QWidget *page = navigator ? createPage(target) : nullptr;
    if (!page)
        return;
    // The drawer stays open beneath the page, as it was when the user comes back.
    navigator->push(page);
}

// Falls back to the top-level window when the menu is not in a drawer or the drawer has no parent.
QWidget *SideMenu::snackHost()
{
    // The page the drawer belongs to; the drawer is a child of it.
    if (EndDrawer *drawer = EndDrawer::of(this))
        if (QWidget *page = drawer->parentWidget())
            return page;
    return window();
}

void SideMenu::showSnack(const QString &text, int kind, int durationMs)
{
    // The int kind is cast back to SnackBar::Kind; raising the bar puts it above its siblings,
    // among them the drawer that is a child of the same page.
    SnackBar *bar = SnackBar::show(snackHost(), text, SnackBar::Kind(kind), durationMs);
    if (bar)
        bar->raise();
}

void SideMenu::closeDrawer()
{
    if (EndDrawer *drawer = EndDrawer::of(this))
        drawer->close();
}

// The BackupService lives in the coroutine frame, so it survives the await below.
QCoro::Task<> SideMenu::_handleExport()
{
    QPointer<SideMenu> self(this);
    BackupService backup(DatabaseService::instance().database());
    const QString path = co_await backup.exportData();
    // The menu may have been deleted while the export ran; self is checked before any member is
    // touched.
    if (!self)
        co_return;
    // An empty path means no file to share, and a hidden menu shares nothing; flowFinished is
    // emitted either way.
    if (!path.isEmpty() && isVisible())
        ShareSheet::shareFile(snackHost(), path, BackupShareText);
    Q_EMIT flowFinished();
}

QCoro::Task<> SideMenu::_handleImport()
{
    QPointer<SideMenu> self(this);
    // The picker is parented to the window, not the menu, so it is not confined to the drawer.
    const std::optional<QString> picked = co_await BackupFilePicker::pick(window());
    if (!self)
        co_return;
    // A cancelled pick ends the flow without touching the database.
    if (!picked) {
        Q_EMIT flowFinished();
        co_return;
    }
    BackupService backup(DatabaseService::instance().database());
    const bool ok = co_await backup.importFile(*picked);
    if (!self)
        co_return;
    // The snack is skipped while the menu is hidden, but the room reload and drawer close below
    // still run on success.
    if (isVisible())
        showSnack(ok ? ImportSuccessText : ImportFailureText,
                  int(ok ? SnackBar::Kind::Success : SnackBar::Kind::Error), ImportSnackMs);
    if (ok) {
        // Rooms are reloaded so the lists show the restored data; loadRooms is awaited too, so
        // self must be checked again afterwards.
        if (m_rooms)
            co_await m_rooms->loadRooms();
        if (!self)
            co_return;
        closeDrawer();
    }
    Q_EMIT flowFinished();
}
