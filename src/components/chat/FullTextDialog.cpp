#include "components/chat/FullTextDialog.h"

#include "platform/Haptics.h"
#include "ui/Fonts.h"
#include "ui/Icons.h"
#include "ui/MirelDialog.h"
#include "ui/ThemeStyle.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>
#include <QVBoxLayout>

const QString FullTextDialog::Title = QStringLiteral("지식 상세보기");

namespace {
constexpr int kTextGap = 16;
constexpr int kCloseSize = 24;

// A scroll area that asks for the whole height of its text, so the card grows with the text until
// the window stops it and the text scrolls.
class TextScrollArea : public QScrollArea
{
public:
    using QScrollArea::QScrollArea;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override
    {
        const QWidget *content = widget();
        return content ? content->heightForWidth(width) : 0;
    }
    QSize sizeHint() const override { return QSize(320, heightForWidth(320)); }
    QSize minimumSizeHint() const override { return QSize(64, 48); }
};

// Header, divider, space and text; recoloured from the page's look.
class FullTextBody : public QWidget
{
public:
    FullTextBody(const QString &text, QWidget *parent) : QWidget(parent)
    {
        setObjectName(QStringLiteral("fullTextBody"));
        auto *layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);

        auto *header = new QHBoxLayout;
        header->setContentsMargins(0, 0, 0, 0);
        m_title = new QLabel(FullTextDialog::Title, this);
        m_title->setObjectName(QStringLiteral("fullTextTitle"));
        m_title->setFont(Fonts::outfit(18, 800));
        m_close = new QToolButton(this);
        m_close->setObjectName(QStringLiteral("fullTextClose"));
        m_close->setAutoRaise(true);
        m_close->setCursor(Qt::PointingHandCursor);
        m_close->setIconSize(QSize(kCloseSize, kCloseSize));
        m_close->setStyleSheet(QStringLiteral("QToolButton { border: none; background: transparent; }"));
        m_close->setToolTip(QStringLiteral("닫기"));
        header->addWidget(m_title, 1);
        header->addWidget(m_close, 0, Qt::AlignVCenter);
        layout->addLayout(header);
        layout->addSpacing(8);

        m_divider = new QWidget(this);
        m_divider->setObjectName(QStringLiteral("fullTextDivider"));
        m_divider->setFixedHeight(1);
        m_divider->setAutoFillBackground(true);
        layout->addWidget(m_divider);
        layout->addSpacing(kTextGap);

        m_text = new QLabel(text);
        m_text->setObjectName(QStringLiteral("fullText"));
        m_text->setTextFormat(Qt::PlainText);
        m_text->setWordWrap(true);
        m_text->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        m_text->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
        m_text->setFont(Fonts::inter(15, QFont::Medium));
        m_text->setAttribute(Qt::WA_TranslucentBackground);

        m_scroll = new TextScrollArea(this);
        m_scroll->setObjectName(QStringLiteral("fullTextScroll"));
        m_scroll->setFrameShape(QFrame::NoFrame);
        m_scroll->setWidgetResizable(true);
        m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        m_scroll->setWidget(m_text);
        m_scroll->viewport()->setAutoFillBackground(false);
        // The text lies on the card itself: nothing in the scroll area paints a ground of its own.
        m_scroll->setAutoFillBackground(false);
        m_text->setAutoFillBackground(false);
        layout->addWidget(m_scroll, 1);
        recolor();
    }

    QToolButton *closeButton() const { return m_close; }

protected:
    void changeEvent(QEvent *event) override
    {
        if (event->type() == QEvent::PaletteChange)
            recolor();
        QWidget::changeEvent(event);
    }

private:
    void recolor()
    {
        const bool dark = ThemeStyle::isDark(palette());
        const QColor text = dark ? QColor(0xF2, 0xF2, 0xF4) : QColor(0x1C, 0x1C, 0x1E);
        for (QLabel *label : {m_title, m_text}) {
            QPalette p = label->palette();
            p.setColor(QPalette::WindowText, text);
            p.setColor(QPalette::Text, text);
            label->setPalette(p);
        }
        for (QWidget *clear : {static_cast<QWidget *>(m_scroll), m_scroll->viewport()}) {
            QPalette p = clear->palette();
            p.setColor(QPalette::Base, Qt::transparent);
            p.setColor(QPalette::Window, Qt::transparent);
            clear->setPalette(p);
        }
        QPalette divider = m_divider->palette();
        divider.setColor(QPalette::Window, dark ? QColor(255, 255, 255, 31) : QColor(0, 0, 0, 31));
        m_divider->setPalette(divider);
        m_close->setIcon(Icons::icon(QStringLiteral("close"), text, kCloseSize));
    }

    QLabel *m_title;
    QToolButton *m_close;
    QWidget *m_divider;
    QLabel *m_text;
    TextScrollArea *m_scroll;
};
} // namespace

void FullTextDialog::show(QWidget *page, const QString &text)
{
    auto *dialog = new MirelDialog(page);
    dialog->setObjectName(QStringLiteral("fullTextDialog"));
    auto *body = new FullTextBody(text, dialog);
    QObject::connect(body->closeButton(), &QToolButton::clicked, dialog, [dialog]() {
        Haptics::lightImpact();
        dialog->reject();
    });
    dialog->setContentWidget(body);
    // ask() opens the dialog without a nested loop and deletes it once it has finished.
    MirelDialog::ask(dialog);
}
