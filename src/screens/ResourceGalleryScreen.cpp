/*
 * Shows one resource type (images, links or anything else as files) either across all rooms or for
 * one room, using a QStackedWidget whose pages are chosen through the Body enum. load() shows the
 * spinner page and awaits either the on-disk picture list (all-room images) or
 * RoomProvider::getResources. It drops any result that is not from the newest call, then fills the
 * grid, the link cards or the file list and shows the matching page. Every RoomProvider::changed
 * signal resets the title and starts a new load. Tapping a file row runs openFile, which resolves
 * the stored path, hands it to the desktop and emits fileOpened.
 */
#include "screens/ResourceGalleryScreen.h"

#include "components/LoadingSpinner.h"
#include "components/ResourceFileList.h"
#include "components/ResourceImageGrid.h"
#include "components/media/LinkPreviewCard.h"
#include "core/ConsoleLog.h"
#include "platform/ExternalOpener.h"
#include "platform/Haptics.h"
#include "services/RoomProvider.h"
#include "ui/AppBar.h"
#include "ui/Fonts.h"
#include "ui/Icons.h"
#include "ui/Navigator.h"
#include "ui/SnackBar.h"
#include "utils/ImageUtil.h"

#include <QLabel>
#include <QPainter>
#include <QScrollArea>
#include <QStackedWidget>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

const QString ResourceGalleryScreen::EmptyText = QStringLiteral("수확된 자원이 없습니다.");
const QString ResourceGalleryScreen::PlaceholderRoomTitle = QStringLiteral("성전");
const QString ResourceGalleryScreen::OpenFailedText = QStringLiteral("이 파일을 열 수 있는 앱이 없습니다.");

namespace {
const QColor kSpinner(0xFF, 0xB3, 0x00);
const QColor kLightGrey(0xBD, 0xBD, 0xBD);
// Only these two type strings get their own treatment; any other resourceType is handled as files
// for the title, the icon and the page shown.
const QString kLink = QStringLiteral("link");
const QString kImage = QStringLiteral("image");
} // namespace

ResourceGalleryScreen::ResourceGalleryScreen(RoomProvider *rooms, QString resourceType,
                                             std::optional<qint64> filterRoomId, QWidget *parent)
    : QWidget(parent), m_rooms(rooms), m_resourceType(std::move(resourceType)), m_filterRoomId(filterRoomId),
      m_appBar(new AppBar(this)), m_body(new QStackedWidget(this)), m_spinner(new LoadingSpinner(kSpinner)),
      m_grid(new ResourceImageGrid), m_linkScroll(new QScrollArea), m_links(new QWidget),
      m_files(new ResourceFileList)
{
    setObjectName(QStringLiteral("resourceGalleryScreen"));

    m_appBar->setTitle(title());
    m_appBar->titleLabel()->setFont(Fonts::outfit(18, 900));
    QToolButton *back = m_appBar->createIconButton(QStringLiteral("chevron_left"), QStringLiteral("뒤로"),
                                                   QStringLiteral("galleryBackButton"));
    back->setIconSize(QSize(18, 18));
    m_appBar->setLeading(back);
    // A light haptic tap comes first, then the Navigator found above this widget pops the page;
    // with no navigator the click only gives the tap.
    connect(back, &QToolButton::clicked, this, [this]() {
        Haptics::lightImpact();
        if (Navigator *navigator = Navigator::of(this))
            navigator->pop();
    });

    auto *spinnerPage = new QWidget;
    auto *spinnerLayout = new QVBoxLayout(spinnerPage);
    spinnerLayout->addWidget(m_spinner, 0, Qt::AlignCenter);
    m_links->setObjectName(QStringLiteral("galleryLinkList"));
    m_links->setAttribute(Qt::WA_TranslucentBackground);
    auto *linkLayout = new QVBoxLayout(m_links);
    linkLayout->setContentsMargins(16, 20, 16, 20);
    linkLayout->setSpacing(10);
    m_linkScroll->setObjectName(QStringLiteral("galleryLinkScroll"));
    m_linkScroll->setFrameShape(QFrame::NoFrame);
    m_linkScroll->setWidgetResizable(true);
    m_linkScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_linkScroll->setWidget(m_links);
    m_linkScroll->viewport()->setAutoFillBackground(false);

    // Pages are added in the order of the Body enum (Loading 0, Empty 1, Images 2, Links 3, Files
    // 4). body() and showBody() convert by integer, so adding a page anywhere but the end breaks
    // that mapping.
    m_body->addWidget(spinnerPage);
    m_body->addWidget(_buildEmptyState());
    m_body->addWidget(m_grid);
    m_body->addWidget(m_linkScroll);
    m_body->addWidget(m_files);
    // The coroutine task returned by openFile is not awaited here; each tap starts its own open.
    connect(m_files, &ResourceFileList::itemTapped, this, [this](const MemoItem &item) { openFile(item); });

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_appBar);
    layout->addWidget(m_body, 1);

    // Every change of the room state reloads the gallery (and may change the room's title).
    if (m_rooms) {
        connect(m_rooms, &RoomProvider::changed, this, [this]() {
            // The title is recomputed because the filtered room may have been renamed or removed.
            m_appBar->setTitle(title());
            load();
        });
    }
    // First load; until it finishes the spinner page is shown.
    load();
}

void ResourceGalleryScreen::paintEvent(QPaintEvent *)
{
    // The page's own background, whatever the lists above it leave transparent.
    QPainter(this).fillRect(rect(), palette().color(QPalette::Window));
}

// With no room, each type gets a fixed title. With a room, a suffix chosen by type is appended to
// its title, so a room titled "A" on the link gallery gets "A" followed by the link suffix. An
// unknown type takes the files wording in both cases.
QString ResourceGalleryScreen::titleFor(const QString &resourceType, std::optional<QString> roomTitle)
{
    if (!roomTitle) {
        if (resourceType == kLink)
            return QStringLiteral("전체 링크 아카이브");
        if (resourceType == kImage)
            return QStringLiteral("이미지 저장소");
        return QStringLiteral("문서 및 파일");
    }
    if (resourceType == kLink)
        return *roomTitle + QStringLiteral(" 링크");
    if (resourceType == kImage)
        return *roomTitle + QStringLiteral(" 미디어");
    return *roomTitle + QStringLiteral(" 문서");
}

QString ResourceGalleryScreen::title() const
{
    // No filter means the all-rooms title, and the provider is not searched.
    if (!m_filterRoomId)
        return titleFor(m_resourceType, std::nullopt);
    // If the provider is gone or no room has the filtered id, the placeholder title is used.
    QString roomTitle = PlaceholderRoomTitle;
    if (m_rooms) {
        for (const MemoRoom &room : m_rooms->rooms()) {
            if (room.id == *m_filterRoomId) {
                roomTitle = room.title;
                break;
            }
        }
    }
    return titleFor(m_resourceType, roomTitle);
}

QWidget *ResourceGalleryScreen::_buildEmptyState()
{
    auto *empty = new QWidget;
    empty->setObjectName(QStringLiteral("galleryEmptyState"));
    auto *layout = new QVBoxLayout(empty);
    layout->addStretch(1);
    m_emptyIcon = new QLabel;
    m_emptyIcon->setObjectName(QStringLiteral("galleryEmptyIcon"));
    // The icon uses the same three-way type test as the title, so unknown types get the document
    // icon.
    const QString icon = m_resourceType == kLink    ? QStringLiteral("link")
                         : m_resourceType == kImage ? QStringLiteral("image")
                                                    : QStringLiteral("description");
    m_emptyIcon->setProperty("iconName", icon);
    // The pixmap is rendered once, at the device pixel ratio the widget has at construction.
    m_emptyIcon->setPixmap(Icons::pixmap(icon, kLightGrey, 48, devicePixelRatioF()));
    m_emptyIcon->setAlignment(Qt::AlignCenter);
    auto *text = new QLabel(EmptyText);
    text->setObjectName(QStringLiteral("galleryEmptyText"));
    text->setAlignment(Qt::AlignCenter);
    text->setFont(Fonts::inter(14));
    text->setStyleSheet(QStringLiteral("color: #9E9E9E;"));
    layout->addWidget(m_emptyIcon);
    layout->addSpacing(16);
    layout->addWidget(text);
    layout->addStretch(1);
    return empty;
}

ResourceGalleryScreen::Body ResourceGalleryScreen::body() const
{
    // The current stack index is cast straight back to Body, which relies on the page order set in
    // the constructor.
    return Body(m_body->currentIndex());
}

bool ResourceGalleryScreen::isLoading() const
{
    return body() == Body::Loading;
}

void ResourceGalleryScreen::showBody(Body body)
{
    m_body->setCurrentIndex(int(body));
}

QCoro::Task<> ResourceGalleryScreen::load()
{
    // The guard tells whether the screen was destroyed while a co_await was pending.
    QPointer<ResourceGalleryScreen> self(this);
    // Each call takes a new number. If loads 1 and 2 overlap and load 1 finishes last, it sees 1
    // != 2 and returns, so an older result never replaces a newer one.
    const quint64 generation = ++m_generation;
    showBody(Body::Loading);
    QStringList paths;
    QList<MemoItem> items;
    // All-room pictures are read from local storage through ImageUtil; pictures filtered to one
    // room come from the provider like every other type.
    const bool localImages = m_resourceType == kImage && !m_filterRoomId;
    try {
        // At most one branch runs, so a given load fills either paths or items, never both. With
        // no provider and no local read, both stay empty and the Empty page is shown.
        if (localImages) {
            paths = co_await ImageUtil::getLocalImages();
        } else if (m_rooms) {
            items = co_await m_rooms->getResources(m_resourceType, m_filterRoomId);
        }
    } catch (const std::exception &e) {
        // A failed load shows the empty gallery.
        ConsoleLog::debug(QStringLiteral("Gallery load failed: ") + QString::fromUtf8(e.what()));
        // Clearing here discards any partial result, so a failed load ends on the Empty page.
        paths.clear();
        items.clear();
    }
    // Only the newest load may fill the screen.
    if (!self || generation != m_generation)
        co_return;
    // Results are stored before a page is chosen, so imagePaths() and resources() match what is
    // shown.
    m_paths = paths;
    m_items = items;

    if (paths.isEmpty() && items.isEmpty()) {
        showBody(Body::Empty);
    } else if (m_resourceType == kImage) {
        // Local paths carry no thumbnails; items supply their content path, local thumbnail path
        // and cloud thumbnail URL.
        QList<ResourceImageGrid::Entry> entries;
        for (const QString &path : std::as_const(paths))
            entries.append({path, std::nullopt, std::nullopt});
        for (const MemoItem &item : std::as_const(items))
            entries.append({item.content, item.thumbnailPath, item.cloudThumbnailUrl});
        showBody(Body::Images);
        m_grid->setEntries(entries);
    } else if (m_resourceType == kLink) {
        fillLinks();
        showBody(Body::Links);
    } else {
        showBody(Body::Files);
        m_files->setItems(items);
    }
    // Only a load that passed the newest-call test signals completion; a superseded or orphaned
    // load never emits.
    Q_EMIT loaded();
}

void ResourceGalleryScreen::fillLinks()
{
    // The cast relies on the constructor having given m_links a QVBoxLayout.
    auto *layout = static_cast<QVBoxLayout *>(m_links->layout());
    // Taking items until none remain removes the old cards and the trailing stretch. The stretch
    // has no widget, so deleting its null widget pointer does nothing.
    while (QLayoutItem *child = layout->takeAt(0)) {
        delete child->widget();
        delete child;
    }
    // Each card fetches its page's preview only once it is first painted.
    for (const MemoItem &item : std::as_const(m_items)) {
        auto *card = new LinkPreviewCard(item.content, m_links);
        card->setObjectName(QStringLiteral("galleryLink_%1").arg(item.id));
        layout->addWidget(card);
    }
    // The stretch is added again after each fill so the cards stay at the top of the scroll area.
    layout->addStretch(1);
}

// The item is taken by value so it stays valid across the co_await even if the list that emitted
// it changes.
QCoro::Task<> ResourceGalleryScreen::openFile(MemoItem item)
{
    Haptics::lightImpact();
    QPointer<ResourceGalleryScreen> self(this);
    QString fullPath;
    try {
        fullPath = co_await ImageUtil::getFullPath(item.content);
    } catch (const std::exception &) {
        // A failed lookup is treated like an empty result: the open is reported as failed.
        fullPath.clear();
    }
    if (!self)
        co_return;
    // If no full path was found, the raw stored content is used only for the URL reported in
    // fileOpened.
    const QUrl url = QUrl::fromLocalFile(fullPath.isEmpty() ? item.content : fullPath);
    // Because of the short-circuit, the opener is never called when no full path was found.
    const bool ok = !fullPath.isEmpty() && ExternalOpener::openUrl(url);
    if (!ok)
        SnackBar::show(this, OpenFailedText, SnackBar::Kind::Error);
    // Emitted after every attempt, on success and on failure, with the URL that was tried or
    // reported.
    Q_EMIT fileOpened(url, ok);
}
