/*
 * Builds the notification settings page: an app bar with a back button, a section heading, a white
 * card holding the summary switch, a clickable time tile and a note. The state lives in
 * _isSummaryEnabled and _summaryTime. refresh copies it into the widgets by hiding or showing the
 * time tile and writing the time text. Switch toggles go through setSummaryEnabled. Tile clicks
 * run the _pickTime coroutine, which opens TimePickerDialog and emits timePicked when the dialog
 * closes.
 */
#include "screens/NotificationSettingsScreen.h"

#include "components/TimePickerDialog.h"
#include "ui/AppBar.h"
#include "ui/Fonts.h"
#include "ui/Icons.h"
#include "ui/MirelSwitch.h"
#include "ui/Navigator.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

const QString NotificationSettingsScreen::Title = QStringLiteral("알림 설정");
const QString NotificationSettingsScreen::NoteText =
    QStringLiteral("※ 설정하신 시간에 오늘 기록된 주요 지식들이 알림으로 도착합니다.");

namespace {
const QColor kPage(0xF5, 0xF5, 0xF7);
const QColor kText(0x1C, 0x1C, 0x1E);
const QColor kGrey(0x75, 0x75, 0x75);
const QColor kAmber(0xFF, 0xB3, 0x00);

QLabel *label(const QString &text, const QFont &font, const QColor &color, QWidget *parent = nullptr)
{
    auto *l = new QLabel(text, parent);
    l->setFont(font);
    // HexArgb keeps the alpha channel in the "#AARRGGBB" form. A transparent background lets the
    // white card behind the label show through.
    l->setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(color.name(QColor::HexArgb)));
    return l;
}

QWidget *card(QWidget *parent)
{
    auto *w = new QWidget(parent);
    // Without WA_StyledBackground, a plain QWidget does not paint the background given in its
    // style sheet.
    w->setAttribute(Qt::WA_StyledBackground);
    w->setStyleSheet(QStringLiteral("background: white; border-radius: 16px;"));
    return w;
}

// A settings row: an icon in an amber disc, a title over an optional subtitle, a trailing widget.
QHBoxLayout *tileRow(QWidget *tile, const QString &icon, const QString &title, const QString &subtitle)
{
    // The layout is installed on the tile itself. Callers append their trailing widgets to the
    // returned row after the texts. An empty subtitle, as the time tile passes, adds only the
    // title.
    auto *row = new QHBoxLayout(tile);
    row->setContentsMargins(16, 14, 16, 14);
    row->setSpacing(14);
    auto *iconLabel = new QLabel(tile);
    iconLabel->setPixmap(Icons::pixmap(icon, kAmber, 24));
    iconLabel->setStyleSheet(QStringLiteral("background: transparent;"));
    row->addWidget(iconLabel, 0, Qt::AlignVCenter);
    // texts has no parent until addLayout below adopts it into the row.
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    texts->addWidget(label(title, Fonts::inter(15, QFont::DemiBold), kText));
    if (!subtitle.isEmpty()) {
        QLabel *sub = label(subtitle, Fonts::inter(12), kGrey);
        sub->setWordWrap(true);
        texts->addWidget(sub);
    }
    row->addLayout(texts, 1);
    return row;
}
} // namespace

NotificationSettingsScreen::NotificationSettingsScreen(QWidget *parent)
    : QWidget(parent), m_appBar(new AppBar(this)), m_switch(new MirelSwitch)
{
    setObjectName(QStringLiteral("notificationSettingsScreen"));
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, kPage);
    setPalette(pal);
    // The ID selector limits the background rule to the screen itself, so child widgets do not
    // inherit it.
    setStyleSheet(QStringLiteral("#notificationSettingsScreen { background: %1; }").arg(kPage.name()));

    m_appBar->setTitle(Title);
    m_appBar->setColors(kPage, kText);
    QToolButton *back = m_appBar->createIconButton(QStringLiteral("arrow_back"), QStringLiteral("뒤로"),
                                                   QStringLiteral("backButton"));
    m_appBar->setLeading(back);
    connect(back, &QToolButton::clicked, this, [this]() {
        if (Navigator *nav = Navigator::of(this))
            nav->pop();
    });

    auto *body = new QWidget(this);
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(20, 12, 20, 24);
    column->setSpacing(12);
    QLabel *section = label(QStringLiteral("스마트 지식 브리핑"), Fonts::inter(13, QFont::Bold), kAmber);
    section->setObjectName(QStringLiteral("briefingSection"));
    column->addWidget(section);

    QWidget *summary = card(body);
    summary->setObjectName(QStringLiteral("summaryTile"));
    QHBoxLayout *summaryRow =
        tileRow(summary, QStringLiteral("menu_book"), QStringLiteral("오늘의 지식 요약"),
                QStringLiteral("하루 동안 기록한 내용을 요약해서 알려줍니다"));
    m_switch->setObjectName(QStringLiteral("summarySwitch"));
    // The switch is set before the toggled connection is made, so this call cannot reach
    // setSummaryEnabled while m_timeTile is still unassigned.
    m_switch->setChecked(_isSummaryEnabled);
    summaryRow->addWidget(m_switch, 0, Qt::AlignVCenter);
    column->addWidget(summary);

    auto *timeTile = new QPushButton(body);
    timeTile->setObjectName(QStringLiteral("summaryTimeTile"));
    timeTile->setCursor(Qt::PointingHandCursor);
    timeTile->setFlat(true);
    timeTile->setStyleSheet(
        QStringLiteral("QPushButton { background: white; border: none; border-radius: 16px; }"
                       "QPushButton:hover { background: #FFFDF5; }"
                       "QPushButton:pressed { background: #FFF3D6; }"));
    timeTile->setMinimumHeight(64);
    QHBoxLayout *timeRow =
        tileRow(timeTile, QStringLiteral("schedule"), QStringLiteral("요약 알림 시간"), {});
    m_timeValue = label(QString(), Fonts::inter(15, QFont::Bold), kAmber);
    m_timeValue->setObjectName(QStringLiteral("summaryTimeValue"));
    timeRow->addWidget(m_timeValue, 0, Qt::AlignVCenter);
    auto *chevron = new QLabel(timeTile);
    chevron->setPixmap(Icons::pixmap(QStringLiteral("chevron_right"), kGrey, 22));
    chevron->setStyleSheet(QStringLiteral("background: transparent;"));
    timeRow->addWidget(chevron, 0, Qt::AlignVCenter);
    // refresh dereferences m_timeTile, so refresh may run only after this assignment.
    m_timeTile = timeTile;
    column->addWidget(timeTile);

    QLabel *note = label(NoteText, Fonts::inter(12), kGrey);
    note->setObjectName(QStringLiteral("summaryNote"));
    note->setWordWrap(true);
    note->setAlignment(Qt::AlignCenter);
    column->addSpacing(12);
    column->addWidget(note);
    column->addStretch(1);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_appBar);
    layout->addWidget(body, 1);

    connect(m_switch, &QAbstractButton::toggled, this, &NotificationSettingsScreen::setSummaryEnabled);
    connect(timeTile, &QPushButton::clicked, this, [this]() { _pickTime(); });
    refresh();
}

QString NotificationSettingsScreen::timeText() const
{
    // Depends on the default locale: 21:00 may read "21:00" or "9:00 PM".
    return QLocale().toString(_summaryTime, QLocale::ShortFormat);
}

void NotificationSettingsScreen::setSummaryEnabled(bool enabled)
{
    _isSummaryEnabled = enabled;
    // When this is called from the switch's own toggled signal, the states already match and
    // nothing is set. When it is called from outside, setChecked emits toggled once, and the
    // nested call stops at this check.
    if (m_switch->isChecked() != enabled)
        m_switch->setChecked(enabled);
    refresh();
}

void NotificationSettingsScreen::refresh()
{
    // Turning the summary off hides the tile but keeps _summaryTime, so turning it back on shows
    // the same time.
    m_timeTile->setVisible(_isSummaryEnabled);
    m_timeValue->setText(timeText());
}

QCoro::Task<> NotificationSettingsScreen::_pickTime()
{
    // The dialog is awaited, and the page may be closed meanwhile; the QPointer becomes null if it
    // is destroyed.
    QPointer<NotificationSettingsScreen> self(this);
    const std::optional<QTime> picked = co_await TimePickerDialog::pick(this, _summaryTime);
    if (!self)
        co_return;
    // Only a different hour or minute replaces the time.
    if (picked && (picked->hour() != _summaryTime.hour() || picked->minute() != _summaryTime.minute())) {
        // Seconds are dropped. With 21:00 set, picking 21:00 changes nothing, while picking 07:30
        // stores 07:30 and refreshes the tile.
        _summaryTime = QTime(picked->hour(), picked->minute());
        refresh();
    }
    // Emitted whenever the dialog closes with the screen alive, whether it was cancelled,
    // unchanged or changed.
    Q_EMIT timePicked();
}
