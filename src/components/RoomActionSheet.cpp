/*
 * Content of a bottom sheet for one room: a row of four CircleActionButtons. Tapping one closes
 * the enclosing sheet with that button's object name as the sheet's result. The static show opens
 * the sheet with BottomSheet and awaits that name. It then pushes the editor, toggles the
 * favourite, or runs RoomActions' lock toggle or delete confirmation. current finds the content of
 * a sheet that is open and not closing under a page.
 */
#include "components/RoomActionSheet.h"

#include "components/CircleActionButton.h"
#include "components/RoomActions.h"
#include "core/ConsoleLog.h"
#include "core/MirelTheme.h"
#include "platform/Haptics.h"
#include "screens/RoomEditScreen.h"
#include "services/RoomProvider.h"
#include "ui/BottomSheet.h"
#include "ui/Fonts.h"
#include "ui/Navigator.h"
#include "ui/ThemeStyle.h"

#include <QHBoxLayout>

namespace {
constexpr int kIconSize = 26;
constexpr int kCircle = 60;
constexpr int kLabelGap = 10;
// The sheet's own handle strip is above; the actions start a little below it.
constexpr int kTopSpace = 12;
constexpr int kSideSpace = 16;
constexpr int kBottomSpace = 36;
} // namespace

RoomActionSheet::RoomActionSheet(const MemoRoom &room, QWidget *parent) : QWidget(parent), m_room(room)
{
    setObjectName(QStringLiteral("roomActionSheet"));
    setProperty("sheetRadius", 32);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(kSideSpace, kTopSpace, kSideSpace, kBottomSpace);
    row->setSpacing(0);
    addAction(QStringLiteral("roomActionEdit"), QStringLiteral("palette"), QStringLiteral("디자인/편집"),
              EditColor);
    // The favourite and lock icons show the room's state at the moment the sheet is built.
    addAction(QStringLiteral("roomActionFavorite"),
              room.isFavorite ? QStringLiteral("star") : QStringLiteral("star_border"),
              QStringLiteral("즐겨찾기"), FavoriteColor);
    addAction(QStringLiteral("roomActionLock"),
              room.isLocked ? QStringLiteral("lock") : QStringLiteral("lock_open"), QStringLiteral("잠금"),
              LockColor);
    addAction(QStringLiteral("roomActionDelete"), QStringLiteral("delete"), QStringLiteral("방 삭제"),
              DeleteColor);
}

void RoomActionSheet::addAction(const QString &name, const QString &icon, const QString &label, QRgb color)
{
    auto *button = new CircleActionButton(icon, label, color, Fonts::inter(12, QFont::DemiBold),
                                          {kIconSize, kCircle, kLabelGap}, this);
    button->setObjectName(name);
    button->setProperty("iconName", icon);
    // The button's object name is captured by value and becomes the sheet's result.
    connect(button, &QAbstractButton::clicked, this, [this, name]() {
        // Taps that arrive while the sheet is already closing are ignored, so a second tap cannot
        // close it again with another action.
        if (BottomSheet *sheet = BottomSheet::of(this); sheet && sheet->isClosing())
            return;
        Haptics::lightImpact();
        BottomSheet::close(this, name);
    });
    // Spread evenly: each action in the middle of its quarter of the row.
    static_cast<QHBoxLayout *>(layout())->addWidget(button, 1, Qt::AlignHCenter);
}

QAbstractButton *RoomActionSheet::action(const QString &objectName) const
{
    // nullptr when no button has that name.
    return findChild<QAbstractButton *>(objectName);
}

RoomActionSheet *RoomActionSheet::current(QWidget *page)
{
    if (!page)
        return nullptr;
    for (RoomActionSheet *sheet : page->findChildren<RoomActionSheet *>()) {
        // Sheets that are closing are skipped, so only one still open is reported.
        BottomSheet *holder = BottomSheet::of(sheet);
        if (holder && !holder->isClosing())
            return sheet;
    }
    return nullptr;
}

QCoro::Task<> RoomActionSheet::show(QWidget *page, MemoRoom room, QPointer<RoomProvider> rooms)
{
    QPointer<QWidget> context(page);
    if (!context)
        co_return;
    auto *content = new RoomActionSheet(room);
    // The task is held instead of awaited at once, so the panel it has already built can be given
    // the light palette before the await.
    QCoro::Task<QVariant> sheetTask = BottomSheet::show(context, content);
    // The sheet is white whatever the theme; its handle follows the light look on it.
    if (BottomSheet *sheet = BottomSheet::of(content))
        sheet->panel()->setPalette(ThemeStyle::palette(MirelTheme::lightTheme()));
    const QVariant chosen = co_await std::move(sheetTask);
    // The page may have been destroyed while the sheet was open.
    if (!context)
        co_return;
    // A result matching none of the four names, such as one from a dismissal, runs no action.
    const QString action = chosen.toString();
    if (action == QLatin1String("roomActionEdit")) {
        if (Navigator *nav = Navigator::of(context))
            nav->push(new RoomEditScreen(room, rooms));
    } else if (action == QLatin1String("roomActionFavorite")) {
        try {
            // The provider is held by QPointer and may have been deleted while the sheet was open.
            if (rooms)
                co_await rooms->toggleFavorite(room.id);
        } catch (const std::exception &e) {
            // The room went away meanwhile; the reloaded list already shows that.
            ConsoleLog::debug(QStringLiteral("Favourite toggle failed: ") + QString::fromUtf8(e.what()));
        }
    } else if (action == QLatin1String("roomActionLock")) {
        co_await RoomActions::toggleLock(context, rooms, room.id);
    } else if (action == QLatin1String("roomActionDelete")) {
        co_await RoomActions::confirmDelete(context, rooms, room);
    }
}
