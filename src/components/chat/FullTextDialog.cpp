/*
 * Builds the dialog that shows a memo's whole text. A private FullTextBody stacks a title row with
 * a close button, a one-pixel divider and a PlainTextView. FullTextDialog::show places that body
 * in a MirelDialog and hands it to ask(). The body takes its colours from its own palette,
 * switching between light and dark with ThemeStyle::isDark. It recolours its title, text, divider
 * and close icon whenever a palette change arrives. The close icon rejects the dialog.
 */
#include "components/chat/FullTextDialog.h"

#include "components/chat/PlainTextView.h"
#include "platform/Haptics.h"
#include "ui/Fonts.h"
#include "ui/Icons.h"
#include "ui/MirelDialog.h"
#include "ui/ThemeStyle.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

const QString FullTextDialog::Title = QStringLiteral("지식 상세보기");

namespace {
constexpr int kTextGap = 16;
constexpr int kCloseSize = 24;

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
        // There are 8 pixels between the header and the divider, then kTextGap (16) between the
        // divider and the text.
        layout->addSpacing(8);

        m_divider = new QWidget(this);
        m_divider->setObjectName(QStringLiteral("fullTextDivider"));
        m_divider->setFixedHeight(1);
        m_divider->setAutoFillBackground(true);
        layout->addWidget(m_divider);
        layout->addSpacing(kTextGap);

        // A plain-text view lays out only what is on screen: thousands of lines open at once. It
        // asks for the whole height of its text, so the card grows with the text until the window
        // stops it and the text scrolls.
        const bool dark = ThemeStyle::isDark(parent ? parent->palette() : palette());
        // The view's starting text colour is chosen from the parent's palette when there is a
        // parent. recolor() then applies the body's own palette to every part.
        m_text = new PlainTextView(text, Fonts::inter(15, QFont::Medium), textColor(dark), 1 << 20, this);
        m_text->setObjectName(QStringLiteral("fullText"));
        layout->addWidget(m_text, 1);
        recolor();
    }

    QToolButton *closeButton() const { return m_close; }

protected:
    void changeEvent(QEvent *event) override
    {
        // A palette change, such as the page switching look, repaints all the parts; other change
        // events are only passed on.
        if (event->type() == QEvent::PaletteChange)
            recolor();
        QWidget::changeEvent(event);
    }

private:
    // Near-white text on dark pages, near-black on light ones.
    static QColor textColor(bool dark) { return dark ? QColor(0xF2, 0xF2, 0xF4) : QColor(0x1C, 0x1C, 0x1E); }

    void recolor()
    {
        const bool dark = ThemeStyle::isDark(palette());
        const QColor text = textColor(dark);
        QPalette p = m_title->palette();
        p.setColor(QPalette::WindowText, text);
        m_title->setPalette(p);
        // The text view gets its colour and transparent background through a style sheet, while
        // the title gets its colour through its palette.
        m_text->setStyleSheet(
            QStringLiteral("QPlainTextEdit { color: %1; background: transparent; border: none; }")
                .arg(text.name()));
        QPalette divider = m_divider->palette();
        // The divider uses the contrasting colour at alpha 31 of 255: white over a dark page,
        // black over a light one.
        divider.setColor(QPalette::Window, dark ? QColor(255, 255, 255, 31) : QColor(0, 0, 0, 31));
        m_divider->setPalette(divider);
        // The close icon is made again at 24 pixels in the current text colour, so it follows the
        // look like the title does.
        m_close->setIcon(Icons::icon(QStringLiteral("close"), text, kCloseSize));
    }

    QLabel *m_title;
    QToolButton *m_close;
    QWidget *m_divider;
    PlainTextView *m_text;
};
} // namespace

void FullTextDialog::show(QWidget *page, const QString &text)
{
    auto *dialog = new MirelDialog(page);
    dialog->setObjectName(QStringLiteral("fullTextDialog"));
    // The body is parented to the dialog, so it is deleted with the dialog.
    auto *body = new FullTextBody(text, dialog);
    // The dialog is the connection's context, so the connection ends when the dialog is destroyed.
    QObject::connect(body->closeButton(), &QToolButton::clicked, dialog, [dialog]() {
        Haptics::lightImpact();
        dialog->reject();
    });
    dialog->setContentWidget(body);
    // ask() opens the dialog without a nested loop and deletes it once it has finished.
    MirelDialog::ask(dialog);
}
