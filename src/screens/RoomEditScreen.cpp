/*
 * Edits one room's title and design, with a live preview on a shadowed disc. The design is a
 * "pattern:color" string kept in _profileSpec. Each picker choice passes it through updatedDesign,
 * which replaces one half and keeps the other, and the result is pushed to the preview and back to
 * the picker. Saving writes the title and then, if any design is set, the design through
 * RoomProvider, with m_saving blocking a second save while one is pending. Delete is handed to
 * RoomActions, which confirms and then leaves the deleted room.
 */
#include "screens/RoomEditScreen.h"

#include "components/EditorTitleBrick.h"
#include "components/RoomActions.h"
#include "components/RoomDesignPicker.h"
#include "components/RoomProfileWidget.h"
#include "core/ConsoleLog.h"
#include "database/StoreErrors.h"
#include "platform/Haptics.h"
#include "services/RoomProvider.h"
#include "ui/AppBar.h"
#include "ui/Fonts.h"
#include "ui/Navigator.h"
#include "ui/SnackBar.h"
#include "ui/ThemeStyle.h"

#include <QGraphicsDropShadowEffect>
#include <QLineEdit>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {
// Used only in the refusal message; the length limit itself is enforced by the store.
constexpr int kTitleMax = 50;

// The white disc the preview sits on, with a soft shadow around it.
QWidget *previewHolder(RoomProfileWidget *preview)
{
    auto *disc = new QWidget;
    disc->setObjectName(QStringLiteral("previewDisc"));
    disc->setFixedSize(RoomEditScreen::PreviewSize, RoomEditScreen::PreviewSize);
    disc->setStyleSheet(QStringLiteral("#previewDisc { background: white; border-radius: 60px; }"));
    auto *shadow = new QGraphicsDropShadowEffect(disc);
    shadow->setBlurRadius(20);
    shadow->setOffset(0, 4);
    // An alpha of 26 out of 255 makes the shadow about 10% opaque.
    shadow->setColor(QColor(0, 0, 0, 26));
    disc->setGraphicsEffect(shadow);
    auto *layout = new QVBoxLayout(disc);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(preview);
    return disc;
}
} // namespace

// Replaces at most one half of the "pattern:color" design. With design "a:b" and pattern "p" the
// result is "p:b". An empty design starts from the defaults, so color "c" gives the default
// pattern followed by ":c". A design with no colon, such as "a", takes the default color, and any
// pieces after the second are dropped.
QString RoomEditScreen::updatedDesign(const QString &design, const std::optional<QString> &color,
                                      const std::optional<QString> &pattern)
{
    const QStringList pieces =
        design.isEmpty() ? QStringList{QString::fromLatin1(DefaultPattern), QString::fromLatin1(DefaultColor)}
                         : design.split(QLatin1Char(':'));
    // A non-empty string split on ':' always has at least one piece, so at(0) is in range.
    const QString newPattern = pattern ? *pattern : pieces.at(0);
    const QString newColor =
        color ? *color : (pieces.size() >= 2 ? pieces.at(1) : QString::fromLatin1(DefaultColor));
    return newPattern + QLatin1Char(':') + newColor;
}

// _profileSpec starts as the room's stored profile, which may be absent, and stays absent until a
// picker choice is made.
RoomEditScreen::RoomEditScreen(const MemoRoom &room, QPointer<RoomProvider> rooms, QWidget *parent)
    : QWidget(parent), m_room(room), m_rooms(std::move(rooms)), _profileSpec(room.profileUrl),
      m_bar(new EditorTitleBrick(QStringLiteral("보관소 디자인 설정"))),
      m_titleField(new QLineEdit(room.title)),
      m_preview(new RoomProfileWidget(room.profileUrl.value_or(QString()), room.title, PreviewSize)),
      m_picker(new RoomDesignPicker)
{
    setObjectName(QStringLiteral("roomEditScreen"));
    // The theme is read once here, so these styles do not follow later palette changes.
    const bool dark = ThemeStyle::isDark(palette());

    AppBar *appBar = m_bar->makeAppBar(this);
    connect(m_bar, &EditorTitleBrick::saveClicked, this, [this]() { _save(); });
    connect(m_bar, &EditorTitleBrick::deleteClicked, this, [this]() { _handleDelete(); });

    m_preview->setObjectName(QStringLiteral("designPreview"));
    m_titleField->setObjectName(QStringLiteral("roomTitleField"));
    m_titleField->setFont(Fonts::inter(16));
    m_titleField->setStyleSheet(
        dark ? QStringLiteral("QLineEdit { background: #2C2C2E; border: none; border-radius: "
                              "16px; padding: 14px 16px; color: #F2F2F4; }")
             : QStringLiteral("QLineEdit { background: white; border: none; border-radius: "
                              "16px; padding: 14px 16px; color: #1C1C1E; }"));
    // The picker starts from the stored design, or an empty string when the room has none.
    m_picker->setDesign(_profileSpec.value_or(QString()));
    connect(m_picker, &RoomDesignPicker::colorChosen, this,
            [this](const QString &color) { _updateDesign(color, std::nullopt); });
    connect(m_picker, &RoomDesignPicker::patternChosen, this,
            [this](const QString &pattern) { _updateDesign(std::nullopt, pattern); });

    auto *body = new QWidget;
    body->setObjectName(QStringLiteral("roomEditBody"));
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(24, 24, 24, 24);
    column->setSpacing(0);
    column->addWidget(previewHolder(m_preview), 0, Qt::AlignHCenter);
    column->addSpacing(40);
    column->addWidget(RoomDesignPicker::sectionLabel(QStringLiteral("보관소 이름"), dark));
    column->addSpacing(12);
    column->addWidget(m_titleField);
    column->addSpacing(32);
    column->addWidget(m_picker);
    column->addStretch(1);

    auto *scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("roomEditScroll"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setWidget(body);
    scroll->viewport()->setAutoFillBackground(false);
    body->setAutoFillBackground(false);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(appBar);
    layout->addWidget(scroll, 1);
}

void RoomEditScreen::_updateDesign(std::optional<QString> color, std::optional<QString> pattern)
{
    // After this assignment _profileSpec is always set, so any later save also writes the design.
    const QString design = updatedDesign(_profileSpec.value_or(QString()), color, pattern);
    _profileSpec = design;
    // The preview takes the title as typed so far; typing alone does not redraw it.
    m_preview->setTitle(m_titleField->text());
    m_preview->setProfile(design);
    // The picker is given the combined design, so its selection shows both halves and not only the
    // one just chosen.
    m_picker->setDesign(design);
}

void RoomEditScreen::showTitleRefusal(const QString &title)
{
    // An empty title asks for a name; any other refused title gets the length message with the
    // 50-character limit.
    const QString why = title.isEmpty()
                            ? QStringLiteral("보관소 이름을 입력해 주세요.")
                            : QStringLiteral("보관소 이름은 %1자 이내로 입력해 주세요.").arg(kTitleMax);
    SnackBar::show(this, why, SnackBar::Kind::Error, SnackMs);
}

QCoro::Task<> RoomEditScreen::_save()
{
    // The flag ignores taps while a save is pending; without a provider nothing happens.
    if (m_saving || !m_rooms)
        co_return;
    Haptics::lightImpact();
    m_saving = true;
    QPointer<RoomEditScreen> self(this);
    // Id, title and design are copied before the first await, so the values saved are those at the
    // moment of the tap.
    QPointer<RoomProvider> rooms = m_rooms;
    const qint64 id = m_room.id;
    const QString title = m_titleField->text();
    const std::optional<QString> design = _profileSpec;
    try {
        // The title is written first. If it fails, the design is not written, and the design is
        // skipped as well when the provider is gone.
        co_await rooms->updateRoomTitle(id, title);
        if (design && rooms)
            co_await rooms->updateRoomProfile(id, *design);
    } catch (const InvalidDataError &) {
        // The store keeps titles of 1 to 50 characters; the screen stays open with what was typed.
        if (self) {
            // The flag is reset only when the screen still exists, so the user can correct the
            // title and save again.
            m_saving = false;
            showTitleRefusal(title);
        }
        co_return;
    } catch (const std::exception &e) {
        ConsoleLog::debug(QStringLiteral("Room save failed: ") + QString::fromUtf8(e.what()));
        if (self) {
            m_saving = false;
            SnackBar::show(this, QStringLiteral("보관소를 저장하지 못했습니다."), SnackBar::Kind::Error,
                           SnackMs);
        }
        co_return;
    }
    if (!self)
        co_return;
    m_saving = false;
    // The screen pops only when it is still the top page, so it never pops a page opened on top of
    // it.
    if (Navigator *nav = Navigator::of(this); nav && nav->currentPage() == this)
        nav->pop();
}

QCoro::Task<> RoomEditScreen::_handleDelete()
{
    QPointer<RoomEditScreen> self(this);
    // The room is copied before the await so it is still valid if the screen is destroyed during
    // the confirmation.
    const MemoRoom room = m_room;
    const bool deleted = co_await RoomActions::confirmDeleteFromEditor(this, m_rooms, room);
    if (!self || !deleted)
        co_return;
    // Runs only when deletion was confirmed and the screen still exists.
    RoomActions::leaveDeletedRoom(this, room.id);
}
