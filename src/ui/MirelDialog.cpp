#include "ui/MirelDialog.h"
#include "ui/DialogButton.h"
#include "ui/DialogRun.h"
#include "ui/Navigator.h"

#include "platform/Haptics.h"
#include "ui/Fonts.h"
#include "ui/Icons.h"
#include "ui/ThemeStyle.h"

#include <QApplication>
#include <QFuture>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPromise>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>
#include <QVariantAnimation>
#include <QtMath>
#include <memory>
#include <qcoro/qcorofuture.h>

namespace {
constexpr int kPadding = 24;
constexpr int kSideInset = 40; // space between the card and the window's sides
constexpr int kMaxCardWidth = 400;
constexpr int kShakeAmplitude = 12;

// The card: a rounded rectangle in the card colour, with a faint edge in the dark look where the card
// would otherwise melt into the dimmed background.
class DialogCard : public QWidget
{
public:
    explicit DialogCard(QWidget *parent) : QWidget(parent) {}
    QColor fill;
    QColor edge;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        p.setPen(edge.isValid() && edge.alpha() > 0 ? QPen(edge, 1.0) : Qt::NoPen);
        p.setBrush(fill);
        p.drawRoundedRect(r, MirelDialog::CardRadius, MirelDialog::CardRadius);
    }
};

QString actionObjectName(const QString &text)
{
    QString name = text.simplified();
    name.replace(QLatin1Char(' '), QLatin1Char('_'));
    return QStringLiteral("dialogAction_") + name;
}
} // namespace

QWidget *MirelDialog::overlayHost(QWidget *parent)
{
    // The page the parent belongs to (a page of the navigator fills the window's content), so the
    // dialog goes away with its page; outside a navigator, the parent itself.
    for (QWidget *w = parent; w; w = w->parentWidget()) {
        if (qobject_cast<Navigator *>(w->parentWidget()))
            return w;
    }
    return parent;
}

QWidget *MirelDialog::pageOf(QWidget *inside)
{
    if (!inside)
        return nullptr;
    QWidget *page = overlayHost(inside);
    return page == inside ? inside->window() : page;
}

MirelDialog::MirelDialog(QWidget *parent)
    // A sub-window is a child widget, not a window of its own: it is painted by the host window
    // like any other child (no separate translucent window whose backdrop a desktop without a
    // compositor paints black), and Tab cycles among its own widgets only.
    : QDialog(overlayHost(parent), parent ? Qt::SubWindow : Qt::Dialog | Qt::FramelessWindowHint),
      m_card(new DialogCard(this)), m_cardLayout(new QVBoxLayout(m_card)), m_titleRow(new QWidget(m_card)),
      m_titleIcon(new QLabel(m_titleRow)), m_title(new QLabel(m_titleRow)), m_actionLayout(new QHBoxLayout),
      m_host(parentWidget()), m_appear(new QVariantAnimation(this)), m_shake(new QVariantAnimation(this))
{
    setObjectName(QStringLiteral("mirelDialog"));
    setFocusPolicy(Qt::StrongFocus);
    hide();
    // Content widgets (labels, fields) inherit the page's colours like any other child would.
    setAttribute(Qt::WA_WindowPropagation);
    setPalette(QPalette());

    m_card->setObjectName(QStringLiteral("dialogCard"));
    m_cardLayout->setContentsMargins(kPadding, kPadding - 2, kPadding, 18);
    m_cardLayout->setSpacing(0);

    m_titleRow->setObjectName(QStringLiteral("dialogTitleRow"));
    auto *titleLayout = new QHBoxLayout(m_titleRow);
    titleLayout->setContentsMargins(0, 0, 0, 16);
    titleLayout->setSpacing(12);
    m_titleIcon->setObjectName(QStringLiteral("dialogTitleIcon"));
    m_titleIcon->setFixedSize(24, 24);
    m_titleIcon->hide();
    m_title->setObjectName(QStringLiteral("dialogTitle"));
    m_title->setFont(Fonts::outfit(20, 800));
    m_title->setWordWrap(true);
    titleLayout->addWidget(m_titleIcon, 0, Qt::AlignVCenter);
    titleLayout->addWidget(m_title, 1);
    m_titleRow->hide();
    m_cardLayout->addWidget(m_titleRow);

    m_actionLayout->setContentsMargins(0, 24, 0, 0);
    m_actionLayout->setSpacing(8);
    m_actionLayout->addStretch(1);
    m_cardLayout->addLayout(m_actionLayout);
    m_card->installEventFilter(this);

    if (m_host)
        m_host->installEventFilter(this);
    // Asked for over a widget inside the page: it leaves with that widget, as a window would.
    if (parent && parent != m_host)
        connect(parent, &QObject::destroyed, this, [this]() { delete this; });

    m_appear->setDuration(180);
    m_appear->setStartValue(0.0);
    m_appear->setEndValue(1.0);
    m_appear->setEasingCurve(QEasingCurve::OutCubic);
    connect(m_appear, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) {
        m_backdrop = v.toReal();
        if (auto *effect = qobject_cast<QGraphicsOpacityEffect *>(m_card->graphicsEffect()))
            effect->setOpacity(m_backdrop);
        update();
    });
    connect(m_appear, &QVariantAnimation::finished, this, [this]() {
        // The effect renders the card off-screen; drop it once the card is fully shown.
        m_card->setGraphicsEffect(nullptr);
        m_backdrop = 1.0;
        update();
    });

    m_shake->setDuration(ShakeMs);
    m_shake->setStartValue(0.0);
    m_shake->setEndValue(1.0);
    connect(m_shake, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) {
        const qreal t = v.toReal();
        const int dx = qRound(kShakeAmplitude * qSin(t * 3 * 2 * M_PI) * (1.0 - t));
        m_card->move(cardRestPos() + QPoint(dx, 0));
    });
    connect(m_shake, &QVariantAnimation::finished, this, [this]() { m_card->move(cardRestPos()); });

    fitToHost();
    applyColors();
}

void MirelDialog::setTitle(const QString &text, const QString &iconName, const QColor &iconColor)
{
    m_title->setText(text);
    m_iconName = iconName;
    m_iconColor = iconColor;
    m_titleIcon->setVisible(!iconName.isEmpty());
    m_titleRow->setVisible(!text.isEmpty() || !iconName.isEmpty());
    applyColors();
    placeCard();
}

QString MirelDialog::title() const
{
    return m_title->text();
}

QLabel *MirelDialog::setMessage(const QString &text)
{
    auto *label = new QLabel(text);
    label->setObjectName(QStringLiteral("dialogMessage"));
    label->setWordWrap(true);
    label->setFont(Fonts::inter(15));
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    setContentWidget(label);
    applyColors();
    return label;
}

void MirelDialog::setContentWidget(QWidget *content)
{
    if (m_content == content)
        return;
    if (m_content) {
        m_cardLayout->removeWidget(m_content);
        m_content->deleteLater();
        m_content = nullptr;
    }
    if (!content)
        return;
    if (content->objectName().isEmpty())
        content->setObjectName(QStringLiteral("dialogContent"));
    m_content = content;
    m_cardLayout->insertWidget(1, content);
    content->show();
    placeCard();
}

QPushButton *MirelDialog::addAction(const QString &text, bool primary)
{
    return addAction(text, primary ? ActionStyle::Primary : ActionStyle::Text);
}

QPushButton *MirelDialog::addAction(const QString &text, ActionStyle style)
{
    auto *button = new DialogButton(text, static_cast<DialogButton::Style>(style), m_card);
    button->setObjectName(actionObjectName(text));
    if (m_fullWidth)
        button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    m_actionLayout->addWidget(button);
    m_actions << button;
    applyColors();
    placeCard();
    return button;
}

void MirelDialog::setActionsFullWidth(bool fullWidth)
{
    m_fullWidth = fullWidth;
    // The leading spacer is what pushes the buttons to the right; full width folds it away.
    if (QLayoutItem *first = m_actionLayout->itemAt(0); first && first->spacerItem()) {
        first->spacerItem()->changeSize(0, 0, fullWidth ? QSizePolicy::Fixed : QSizePolicy::Expanding,
                                        QSizePolicy::Minimum);
        m_actionLayout->invalidate();
    }
    for (QPushButton *button : std::as_const(m_actions))
        button->setSizePolicy(fullWidth ? QSizePolicy::Expanding : QSizePolicy::Preferred,
                              QSizePolicy::Fixed);
    placeCard();
}

void MirelDialog::setCardColor(const QColor &color)
{
    m_cardColor = color;
    applyColors();
}

QColor MirelDialog::cardColor() const
{
    return static_cast<DialogCard *>(m_card)->fill;
}

bool MirelDialog::isDark() const
{
    return ThemeStyle::isDark(parentWidget() ? parentWidget()->palette() : palette());
}

void MirelDialog::applyColors()
{
    const QPalette source = parentWidget() ? parentWidget()->palette() : palette();
    const bool dark = ThemeStyle::isDark(source);
    const QColor card = m_cardColor.isValid() ? m_cardColor : source.color(QPalette::Base);
    // Text colours follow the card, which may have been fixed independently of the theme.
    const bool darkCard = card.lightness() < 128;
    const QColor text = darkCard ? QColor(0xF2, 0xF2, 0xF4) : QColor(0x1C, 0x1C, 0x1E);

    auto *c = static_cast<DialogCard *>(m_card);
    c->fill = card;
    c->edge = darkCard ? QColor(255, 255, 255, 20) : QColor();
    c->update();

    QPalette titlePalette = m_title->palette();
    titlePalette.setColor(QPalette::WindowText, text);
    m_title->setPalette(titlePalette);
    if (!m_iconName.isEmpty())
        m_titleIcon->setPixmap(
            Icons::pixmap(m_iconName, m_iconColor.isValid() ? m_iconColor : text, 24, devicePixelRatioF()));
    if (m_content && m_content->objectName() == QLatin1String("dialogMessage")) {
        QPalette messagePalette = m_content->palette();
        messagePalette.setColor(QPalette::WindowText, ThemeStyle::mix(text, card, 0.22));
        m_content->setPalette(messagePalette);
    }
    QColor buttonText = text;
    buttonText.setAlphaF(0.72f);
    for (QPushButton *button : std::as_const(m_actions))
        static_cast<DialogButton *>(button)->setColors(buttonText, dark || darkCard);
}

void MirelDialog::fitToHost()
{
    if (m_host) {
        setGeometry(m_host->rect());
        return;
    }
    // Without a window to cover, a phone-sized area in the middle of the screen.
    const QRect screen = QGuiApplication::primaryScreen()
                             ? QGuiApplication::primaryScreen()->availableGeometry()
                             : QRect(0, 0, 430, 900);
    QRect area(0, 0, qMin(430, screen.width()), qMin(900, screen.height()));
    area.moveCenter(screen.center());
    setGeometry(area);
}

QPoint MirelDialog::cardRestPos() const
{
    return QPoint((width() - m_card->width()) / 2, (height() - m_card->height()) / 2);
}

void MirelDialog::placeCard()
{
    const int w = qBound(qMin(200, width()), width() - 2 * qMin(kSideInset, width() / 10), kMaxCardWidth);
    // Without buttons the bottom padding matches the top, and no gap is kept for them.
    m_actionLayout->setContentsMargins(0, m_actions.isEmpty() ? 0 : 24, 0, 0);
    m_cardLayout->setContentsMargins(kPadding, kPadding - 2, kPadding, m_actions.isEmpty() ? kPadding : 18);
    int h = m_cardLayout->hasHeightForWidth() ? m_cardLayout->totalHeightForWidth(w)
                                              : m_cardLayout->totalSizeHint().height();
    h = qMax(h, m_cardLayout->totalMinimumSize().height());
    h = qMin(h, height() - 2 * 32);
    m_card->resize(w, qMax(h, 0));
    if (m_shake->state() != QAbstractAnimation::Running)
        m_card->move(cardRestPos());
}

void MirelDialog::shake()
{
    Haptics::vibrate();
    QApplication::beep();
    m_shake->stop();
    m_shake->start();
}

bool MirelDialog::isShaking() const
{
    return m_shake->state() == QAbstractAnimation::Running;
}

bool MirelDialog::event(QEvent *event)
{
    if (event->type() == QEvent::PaletteChange)
        applyColors();
    return QDialog::event(event);
}

bool MirelDialog::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_card && event->type() == QEvent::LayoutRequest) {
        placeCard();
    } else if (watched == m_host && event->type() == QEvent::Resize) {
        fitToHost();
    } else if (watched == m_host && event->type() == QEvent::ChildAdded && isVisible()) {
        // Whatever the page adds while the dialog is up stays under the barrier.
        QMetaObject::invokeMethod(this, &QWidget::raise, Qt::QueuedConnection);
    } else if (watched == m_host && event->type() == QEvent::PaletteChange) {
        applyColors();
    }
    return QDialog::eventFilter(watched, event);
}

void MirelDialog::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    QColor scrim = ThemeStyle::scrim();
    scrim.setAlphaF(float(scrim.alphaF() * m_backdrop));
    p.fillRect(rect(), scrim);
}

void MirelDialog::resizeEvent(QResizeEvent *event)
{
    QDialog::resizeEvent(event);
    placeCard();
}

void MirelDialog::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    fitToHost();
    applyColors();
    placeCard();
    raise();
    takeFocus();
    if (!event->spontaneous()) {
        auto *effect = new QGraphicsOpacityEffect(m_card);
        effect->setOpacity(0.0);
        m_card->setGraphicsEffect(effect);
        m_backdrop = 0.0;
        m_appear->stop();
        m_appear->start();
    }
}

void MirelDialog::hideEvent(QHideEvent *event)
{
    QDialog::hideEvent(event);
    // Back to where the user was typing before the dialog came up.
    if (m_restoreFocus && m_restoreFocus->isVisible())
        m_restoreFocus->setFocus(Qt::OtherFocusReason);
    m_restoreFocus = nullptr;
}

void MirelDialog::takeFocus()
{
    QWidget *focused = QApplication::focusWidget();
    if (focused && !isAncestorOf(focused) && focused != this)
        m_restoreFocus = focused;
    if (focused && isAncestorOf(focused))
        return;
    // The first widget that takes keyboard focus (a text field before the buttons), else the
    // dialog itself, so Esc reaches it.
    const QList<QWidget *> children = m_card->findChildren<QWidget *>();
    for (QWidget *child : children) {
        if ((child->focusPolicy() & Qt::TabFocus) && child->isEnabled() && child->isVisibleTo(this) &&
            !qobject_cast<QPushButton *>(child)) {
            child->setFocus(Qt::OtherFocusReason);
            return;
        }
    }
    setFocus(Qt::OtherFocusReason);
}

void MirelDialog::keyPressEvent(QKeyEvent *event)
{
    if (event->matches(QKeySequence::Cancel)) {
        if (m_dismissible)
            reject();
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
    // Keys the dialog's widgets leave alone stop here, as they would at a window's edge: the page
    // under the barrier does not react to typing meant for the dialog.
    if (!isWindow())
        event->accept();
}

void MirelDialog::wheelEvent(QWheelEvent *event)
{
    event->accept();
}

void MirelDialog::mousePressEvent(QMouseEvent *event)
{
    m_pressOutside = !m_card->geometry().contains(event->position().toPoint());
    event->accept();
}

void MirelDialog::mouseReleaseEvent(QMouseEvent *event)
{
    const bool outside = !m_card->geometry().contains(event->position().toPoint());
    const bool wasOutside = m_pressOutside;
    m_pressOutside = false;
    event->accept();
    // Press and release both on the backdrop: a drag that starts in a text field and ends outside
    // the card must not throw the typed text away.
    if (outside && wasOutside && m_dismissible)
        reject();
}

void MirelDialog::closeEvent(QCloseEvent *event)
{
    if (!m_dismissible && event->spontaneous()) {
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

QCoro::Task<int> MirelDialog::ask(MirelDialog *dialog)
{
    return runDialog(dialog);
}
