/*
 * Builds the chat input bar: attach and checklist icon buttons, the ChatInputField, and a trailing
 * slot for the send button and an optional recorder, all over a painted white capsule with a soft
 * shadow. Button clicks and the field's own send request are forwarded as the brick's signals.
 * setInputEmpty chooses between send and recorder; with a recorder, send appears only when there
 * is text and the recorder only when there is none.
 */
#include "components/chat/ChatInputBrick.h"

#include "components/chat/ChatInputField.h"
#include "ui/Icons.h"
#include "ui/SnackBar.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QToolButton>

namespace {
const QColor Amber(0xFFFFC107);
const QColor ControlGrey(0xFF636366);

// Returns a parentless, borderless, auto-raised button with a 26-pixel icon; the layout it is
// added to adopts it.
QToolButton *iconButton(const QString &icon, const QString &tooltip, const QString &name, const QColor &color)
{
    auto *button = new QToolButton;
    button->setObjectName(name);
    button->setToolTip(tooltip);
    button->setIcon(Icons::icon(icon, color, 26));
    button->setIconSize(QSize(26, 26));
    button->setAutoRaise(true);
    button->setCursor(Qt::PointingHandCursor);
    button->setStyleSheet(
        QStringLiteral("QToolButton { border: none; background: transparent; padding: 4px; }"));
    return button;
}

// The amber circle with the white paper plane.
class SendButton : public QToolButton
{
public:
    SendButton()
    {
        setObjectName(QStringLiteral("sendButton"));
        setToolTip(QStringLiteral("보내기 (Ctrl+Enter)"));
        setCursor(Qt::PointingHandCursor);
        // The circle is inset by 1 px and the icon by 12 px, leaving a 20 × 20 area for the paper
        // plane.
        setFixedSize(44, 44);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        // While pressed, the fill darkens to darker(110).
        p.setBrush(isDown() ? Amber.darker(110) : Amber);
        p.drawEllipse(rect().adjusted(1, 1, -1, -1));
        Icons::draw(p, QRectF(rect()).adjusted(12, 12, -12, -12), QStringLiteral("send"), Qt::white);
    }
};
} // namespace

ChatInputBrick::ChatInputBrick(QWidget *parent)
    : QWidget(parent), m_field(new ChatInputField), m_send(new SendButton), m_trailing(new QWidget)
{
    setObjectName(QStringLiteral("chatInputBrick"));
    // Messages of the window appear above the input bar, never over what is being typed.
    SnackBar::keepAbove(this);
    m_attach = iconButton(QStringLiteral("add_circle_outline"), QStringLiteral("첨부"),
                          QStringLiteral("attachButton"), ControlGrey);
    m_checklist = iconButton(QStringLiteral("checklist"), QStringLiteral("체크리스트"),
                             QStringLiteral("checklistButton"), ControlGrey);

    // 16 from the sides, 8 above, 28 below; the capsule is painted inside those margins.
    auto *outer = new QHBoxLayout(this);
    // Each margin is the capsule inset (16, 8, 16, 28) plus a little extra: left 22, top 12, right
    // 20, bottom 32.
    outer->setContentsMargins(16 + 6, 8 + 4, 16 + 4, 28 + 4);
    outer->setSpacing(0);
    outer->addWidget(m_attach, 0, Qt::AlignBottom);
    outer->addSpacing(3);
    outer->addWidget(m_checklist, 0, Qt::AlignBottom);
    outer->addSpacing(4);
    outer->addWidget(m_field, 1, Qt::AlignVCenter);
    // Send and recorder share one trailing widget, so toggling between them never moves the other
    // controls.
    m_trailingLayout = new QHBoxLayout(m_trailing);
    m_trailingLayout->setContentsMargins(0, 0, 0, 0);
    m_trailingLayout->addWidget(m_send);
    outer->addWidget(m_trailing, 0, Qt::AlignBottom);

    connect(m_attach, &QToolButton::clicked, this, &ChatInputBrick::attachRequested);
    connect(m_checklist, &QToolButton::clicked, this, &ChatInputBrick::checklistRequested);
    connect(m_send, &QToolButton::clicked, this, &ChatInputBrick::sendRequested);
    connect(m_field, &ChatInputField::sendRequested, this, &ChatInputBrick::sendRequested);
    // The bar starts empty with no recorder, so the send button is visible but disabled.
    setInputEmpty(true);
}

void ChatInputBrick::setRecorder(QWidget *recorder)
{
    // The previous recorder is deleted and the new one joins the trailing layout. Passing nullptr
    // leaves the send button always visible.
    delete m_recorder;
    m_recorder = recorder;
    if (recorder)
        m_trailingLayout->addWidget(recorder);
    setInputEmpty(m_inputEmpty);
}

void ChatInputBrick::setInputEmpty(bool empty)
{
    m_inputEmpty = empty;
    // With a recorder and no text, only the recorder shows; with text, only an enabled send button
    // shows. Without a recorder, send always shows and is enabled only when there is text.
    m_send->setVisible(!empty || !m_recorder);
    m_send->setEnabled(!empty);
    if (m_recorder)
        m_recorder->setVisible(empty);
}

void ChatInputBrick::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF capsule = QRectF(rect()).adjusted(16, 8, -16, -28);
    QColor shadow(0, 0, 0, 14);
    p.setPen(Qt::NoPen);
    p.setBrush(shadow);
    p.drawRoundedRect(capsule.translated(0, 2), 26, 26);
    p.setBrush(Qt::white);
    // The shadow copy is drawn first, 2 px lower, with a fixed radius of 26. The body radius is
    // half the capsule height up to 28; a 92-pixel bar gives a 56-pixel capsule and radius 28.
    const qreal radius = std::min<qreal>(capsule.height() / 2, 28);
    p.drawRoundedRect(capsule, radius, radius);
}
