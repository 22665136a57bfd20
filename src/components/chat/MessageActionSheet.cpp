/*
 * Lays an overlay over a page: a scrim that fades in together with a centred card. The card holds
 * a row of reactions and a scrolling list of action rows. show() dismisses any sheet still open on
 * the page before making a new one. A reaction calls onReaction and leaves the sheet open. An
 * action row closes the sheet first and then runs its callback. An event filter on the page
 * re-places the card on resize and recolours it on palette change. The sheet closes on Escape, on
 * a press and release both outside the card, or through dismiss(). dismiss() hides it, emits
 * closed() and deletes it later.
 */
#include "components/chat/MessageActionSheet.h"

#include "components/chat/ActionSheetPieces.h"
#include "components/chat/SelectionTextArea.h"
#include "core/BuildSettings.h"
#include "core/MirelTheme.h"
#include "platform/Haptics.h"
#include "ui/Fonts.h"
#include "ui/Icons.h"
#include "ui/MirelDialog.h"
#include "ui/OpenOutside.h"
#include "ui/ThemeStyle.h"

#include <QAbstractButton>
#include <QApplication>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QUrl>
#include <QVBoxLayout>
#include <QVariantAnimation>

namespace {
using namespace ActionSheetPieces;
constexpr int kCardPaddingV = 8;

QColor withAlpha(QColor c, qreal a)
{
    // This scales the colour's existing alpha: 0.08 on opaque text gives an alpha of about 20 of
    // 255.
    c.setAlphaF(float(c.alphaF() * a));
    return c;
}

MirelTheme themeOfPage(const QWidget *page)
{
    // With no page, the light theme is used.
    return page ? ThemeStyle::themeOf(page->palette()) : MirelTheme::lightTheme();
}
} // namespace

QStringList MessageActionSheet::reactions()
{
    // The list order sets the reaction_N object names in build(), and reactionButton(index) finds
    // buttons by those names.
    return {QStringLiteral("\u2764\uFE0F"),
            QStringLiteral("👍"),
            QStringLiteral("✅"),
            QStringLiteral("😂"),
            QStringLiteral("😮"),
            QStringLiteral("😢")};
}

QStringList MessageActionSheet::actionNames()
{
    // These are the object names of the action rows, in the order build() adds them;
    // actionButton() finds rows by these names.
    return {QStringLiteral("actionCopyAll"),   QStringLiteral("actionSelectCopy"),
            QStringLiteral("actionReply"),     QStringLiteral("actionTransfer"),
            QStringLiteral("actionDuplicate"), QStringLiteral("actionTag"),
            QStringLiteral("actionShare"),     QStringLiteral("actionCapture"),
            QStringLiteral("actionChatGpt"),   QStringLiteral("actionDelete")};
}

MessageActionSheet *MessageActionSheet::show(QWidget *page, const MemoItem &item,
                                             MessageActionCallbacks callbacks)
{
    if (!page)
        return nullptr;
    // At most one live sheet per page: an open one is dismissed before the new one is built.
    if (MessageActionSheet *open = current(page))
        open->dismiss();
    auto *sheet = new MessageActionSheet(page, item, std::move(callbacks));
    sheet->open();
    return sheet;
}

MessageActionSheet *MessageActionSheet::current(QWidget *page)
{
    if (!page)
        return nullptr;
    // Only direct children of the page are checked. A sheet that is closing stays a child until
    // its deferred delete runs, so it is skipped.
    for (auto *sheet : page->findChildren<MessageActionSheet *>(QString(), Qt::FindDirectChildrenOnly)) {
        if (!sheet->m_closing)
            return sheet;
    }
    return nullptr;
}

MessageActionSheet::MessageActionSheet(QWidget *page, const MemoItem &item, MessageActionCallbacks callbacks)
    : QWidget(page), m_page(page), m_item(item), m_callbacks(std::move(callbacks)),
      m_card(new SheetCard(this)), m_fade(new QVariantAnimation(this))
{
    setObjectName(QStringLiteral("messageActionSheet"));
    setFocusPolicy(Qt::StrongFocus);
    // The sheet starts hidden; open() places it first and then shows it.
    hide();
    build();
    if (page)
        page->installEventFilter(this);

    m_fade->setDuration(FadeMs);
    m_fade->setStartValue(0.0);
    m_fade->setEndValue(1.0);
    m_fade->setEasingCurve(QEasingCurve::OutCubic);
    // Each animation step sets both the card's opacity and the scrim strength through m_progress.
    connect(m_fade, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) {
        m_progress = v.toReal();
        if (auto *effect = qobject_cast<QGraphicsOpacityEffect *>(m_card->graphicsEffect()))
            effect->setOpacity(m_progress);
        update();
    });
    connect(m_fade, &QVariantAnimation::finished, this, [this]() {
        // The effect renders the card off-screen; drop it once the card is fully shown.
        m_card->setGraphicsEffect(nullptr);
        m_progress = 1.0;
        update();
    });
}

void MessageActionSheet::build()
{
    auto *column = new QVBoxLayout(m_card);
    column->setContentsMargins(0, kCardPaddingV, 0, kCardPaddingV);
    column->setSpacing(0);

    auto *reactionRow = new QWidget(m_card);
    reactionRow->setObjectName(QStringLiteral("reactionRow"));
    reactionRow->setFixedHeight(ReactionRowHeight);
    auto *emojis = new QHBoxLayout(reactionRow);
    emojis->setContentsMargins(12, 6, 12, 6);
    emojis->setSpacing(2);
    const QStringList all = reactions();
    for (int i = 0; i < all.size(); ++i) {
        auto *button = new EmojiButton(all[i], reactionRow);
        button->setObjectName(QStringLiteral("reaction_%1").arg(i));
        // The emoji is copied each time round the loop, so each button's lambda keeps its own.
        const QString emoji = all[i];
        m_emojis << button;
        connect(button, &QAbstractButton::clicked, this, [this, emoji]() {
            Haptics::lightImpact();
            if (m_callbacks.onReaction)
                m_callbacks.onReaction(emoji);
        });
        emojis->addWidget(button, 1);
    }
    column->addWidget(reactionRow);
    m_dividers << new Divider(m_card);
    column->addWidget(m_dividers.constLast());

    // m_rows has no parent until setWidget hands it to the scroll area.
    m_rows = new QWidget;
    m_rows->setObjectName(QStringLiteral("actionRows"));
    auto *rows = new QVBoxLayout(m_rows);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(0);

    m_scroll = new QScrollArea(m_card);
    m_scroll->setObjectName(QStringLiteral("actionScroll"));
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setWidgetResizable(true);
    m_scroll->setStyleSheet(QStringLiteral("QScrollArea { background: transparent; border: none; }"));
    m_scroll->viewport()->setAutoFillBackground(false);
    m_scroll->setWidget(m_rows);
    // setWidget() turns the background on; the card shows through instead.
    m_rows->setAutoFillBackground(false);
    column->addWidget(m_scroll, 1);

    // The selection and ChatGPT actions capture a page pointer and a copy of the content rather
    // than the sheet, because they run after the sheet has started closing.
    const QPointer<QWidget> page = m_page;
    const QString content = m_item.content;
    // cb is only a reference; addAction copies each callback into its row's lambda.
    const auto &cb = m_callbacks;
    addAction(QStringLiteral("actionCopyAll"), QStringLiteral("content_copy"), QStringLiteral("전체 복사"),
              cb.onCopy);
    addAction(QStringLiteral("actionSelectCopy"), QStringLiteral("text_fields"), QStringLiteral("선택 복사"),
              [page, content]() { showSelectionDialog(page, content); });
    addAction(QStringLiteral("actionReply"), QStringLiteral("reply"), QStringLiteral("지식 답장"),
              cb.onReply);
    addDivider();
    addAction(QStringLiteral("actionTransfer"), QStringLiteral("rocket_launch"),
              QStringLiteral("다른 성소로 이식 (이동)"), cb.onTransfer, QColor(0xFF, 0x70, 0x43));
    addAction(QStringLiteral("actionDuplicate"), QStringLiteral("filter_none"),
              QStringLiteral("지식 복제 (복사)"), cb.onDuplicate, QColor(0x42, 0xA5, 0xF5));
    addDivider();
    addAction(QStringLiteral("actionTag"), QStringLiteral("tag"), QStringLiteral("태그 설정"), cb.onTag,
              QColor(0x26, 0xA6, 0x9A));
    addAction(QStringLiteral("actionShare"), QStringLiteral("ios_share"), QStringLiteral("지식 공유"),
              cb.onShare);
    addAction(QStringLiteral("actionCapture"), QStringLiteral("photo_camera"), QStringLiteral("화면 캡처"),
              cb.onCapture, QColor(0xAB, 0x47, 0xBC));
    addAction(
        QStringLiteral("actionChatGpt"), QStringLiteral("bolt"), QStringLiteral("ChatGPT 통찰"),
        [page = QPointer<QWidget>(m_page)]() {
            OpenOutside::url(page, QUrl(BuildSettings::value(BuildSettings::ChatUrl)));
        },
        QColor(0xFF, 0xB3, 0x00));
    addDivider();
    const QColor red(0xE5, 0x39, 0x35);
    // Passing a text colour marks a row as destructive. applyColors then replaces both of its
    // colours with a red that depends on the theme.
    addAction(QStringLiteral("actionDelete"), QStringLiteral("delete_outline"), QStringLiteral("지식 삭제"),
              cb.onDelete, red, red);
    applyColors();
}

void MessageActionSheet::addAction(const QString &name, const QString &icon, const QString &label,
                                   std::function<void()> action, const QColor &iconColor,
                                   const QColor &textColor)
{
    auto *row = new ActionRow(icon, label, m_rows);
    row->setObjectName(name);
    m_rowButtons << row;
    row->ownIconColor = iconColor;
    row->ownTextColor = textColor;
    // The row's lambda keeps its own copy of the action.
    connect(row, &QAbstractButton::clicked, this, [this, action]() { runAfterClose(action); });
    m_rows->layout()->addWidget(row);
}

void MessageActionSheet::addDivider()
{
    m_dividers << new Divider(m_rows);
    m_rows->layout()->addWidget(m_dividers.constLast());
}

void MessageActionSheet::runAfterClose(std::function<void()> action)
{
    // A second click while the sheet is closing does nothing.
    if (m_closing)
        return;
    // The sheet is hidden and marked closing before the action runs, so a dialog the action opens
    // is not covered by it and current() no longer returns it.
    dismiss();
    if (action)
        action();
}

void MessageActionSheet::applyColors()
{
    const MirelTheme theme = themeOfPage(m_page);
    const QColor text = theme.bodyLarge;
    auto *card = m_card;
    card->fill = theme.card;
    // The card has a faint rim only in the dark look; in light the colour is invalid.
    card->rim = theme.dark ? QColor(255, 255, 255, 22) : QColor();
    card->update();
    for (Divider *divider : std::as_const(m_dividers)) {
        divider->color = withAlpha(text, theme.dark ? 0.10 : 0.08);
        divider->update();
    }
    for (EmojiButton *emoji : std::as_const(m_emojis))
        emoji->textColor = text;
    const QColor red = theme.dark ? QColor(0xEF, 0x53, 0x50) : QColor(0xE5, 0x39, 0x35);
    for (ActionRow *row : std::as_const(m_rowButtons)) {
        const QColor ownIcon = row->ownIconColor;
        const bool destructive = row->ownTextColor.isValid();
        row->textColor = text;
        // Icon colour: red for a destructive row, otherwise the row's own colour, otherwise the
        // text colour at 72% alpha.
        row->iconColor = destructive ? red : ownIcon.isValid() ? ownIcon : withAlpha(text, 0.72);
        row->labelColor = destructive ? red : text;
        row->update();
    }
}

QWidget *MessageActionSheet::card() const
{
    return m_card;
}

QAbstractButton *MessageActionSheet::actionButton(const QString &objectName) const
{
    // findChild searches all of the card's descendants, including the rows inside the scroll area.
    return m_card->findChild<QAbstractButton *>(objectName);
}

QAbstractButton *MessageActionSheet::reactionButton(int index) const
{
    return m_card->findChild<QAbstractButton *>(QStringLiteral("reaction_%1").arg(index));
}

void MessageActionSheet::open()
{
    // The sheet is placed before it is shown, so it never appears at a stale size.
    place();
    QWidget::show();
    raise();
    setFocus(Qt::PopupFocusReason);
    // The card starts fully transparent; the fade's finished handler removes the effect again.
    auto *effect = new QGraphicsOpacityEffect(m_card);
    effect->setOpacity(0.0);
    m_card->setGraphicsEffect(effect);
    m_progress = 0.0;
    m_fade->start();
}

void MessageActionSheet::dismiss()
{
    if (m_closing)
        return;
    // m_closing is set first, so current() and runAfterClose ignore this sheet from here on.
    // deleteLater keeps it alive until control returns to the event loop.
    m_closing = true;
    m_fade->stop();
    hide();
    Q_EMIT closed();
    deleteLater();
}

void MessageActionSheet::place()
{
    if (!m_page)
        return;
    // The sheet covers the whole page.
    setGeometry(m_page->rect());
    // The card is at most MaxCardWidth wide and leaves PageInset on each side; on a very narrow
    // page its width is 0, never negative.
    const int w = qMax(0, qMin(MaxCardWidth, width() - 2 * PageInset));
    // As tall as the content; on a short page the action rows scroll inside the card.
    const int content = 2 * kCardPaddingV + ReactionRowHeight + DividerHeight + m_rows->sizeHint().height();
    const int h = qMax(0, qMin(content, height() - 2 * PageInset));
    // The card is centred both ways within the page.
    m_card->setGeometry((width() - w) / 2, (height() - h) / 2, w, h);
}

bool MessageActionSheet::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_page) {
        if (event->type() == QEvent::Resize)
            place();
        else if (event->type() == QEvent::PaletteChange)
            applyColors();
    }
    return QWidget::eventFilter(watched, event);
}

void MessageActionSheet::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    QColor scrim = ThemeStyle::scrim();
    // The scrim's alpha grows with the fade: halfway through, it is half the scrim's full alpha.
    scrim.setAlphaF(float(scrim.alphaF() * m_progress));
    p.fillRect(rect(), scrim);
}

void MessageActionSheet::keyPressEvent(QKeyEvent *event)
{
    // Escape (QKeySequence::Cancel) closes the sheet; other keys are passed on.
    if (event->matches(QKeySequence::Cancel)) {
        dismiss();
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

void MessageActionSheet::mousePressEvent(QMouseEvent *event)
{
    // Every press is accepted, so nothing reaches the page underneath. Whether it fell outside the
    // card is recorded for the release.
    m_pressOnBarrier = !m_card->geometry().contains(event->position().toPoint());
    event->accept();
}

void MessageActionSheet::mouseReleaseEvent(QMouseEvent *event)
{
    const bool onBarrier = !m_card->geometry().contains(event->position().toPoint());
    // The sheet closes only when both the press and the release fall outside the card. A drag that
    // starts on the card and ends outside it does not close it.
    if (onBarrier && m_pressOnBarrier)
        dismiss();
    m_pressOnBarrier = false;
    event->accept();
}

MirelDialog *MessageActionSheet::showSelectionDialog(QWidget *page, const QString &text)
{
    if (!page)
        return nullptr;
    auto *dialog = new MirelDialog(page);
    dialog->setObjectName(QStringLiteral("selectionDialog"));
    dialog->setCardColor(Qt::white);
    dialog->setTitle(QStringLiteral("지식 파편 선택"));
    // The text area may be at most SelectionHeightShare of the page's height.
    const int maxHeight = qRound(page->height() * SelectionHeightShare);
    dialog->setContentWidget(new SelectionTextArea(text, maxHeight, QColor(0x1C, 0x1C, 0x1E)));
    QPushButton *done = dialog->addAction(QStringLiteral("완료"));
    done->setObjectName(QStringLiteral("selectionDone"));
    // The done button accepts the dialog.
    QObject::connect(done, &QPushButton::clicked, dialog, &QDialog::accept);
    MirelDialog::ask(dialog);
    return dialog;
}
