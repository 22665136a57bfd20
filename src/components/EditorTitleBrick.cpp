/*
 * Puts a title label and two flat text buttons in one row; the buttons' clicks are re-emitted as
 * deleteClicked and saveClicked. The colours come from style sheets chosen by whether the palette
 * is dark; recolor sets them at construction and again on every palette change. makeAppBar places
 * this widget in a new AppBar with a back button that pops the page's Navigator.
 */
#include "components/EditorTitleBrick.h"

#include "platform/Haptics.h"
#include "ui/AppBar.h"
#include "ui/Fonts.h"
#include "ui/Navigator.h"
#include "ui/ThemeStyle.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>

EditorTitleBrick::EditorTitleBrick(const QString &title, QWidget *parent)
    : QWidget(parent), m_title(new QLabel(title)), m_delete(new QPushButton(QStringLiteral("삭제"))),
      m_save(new QPushButton(QStringLiteral("저장")))
{
    setObjectName(QStringLiteral("editorTitle"));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 8, 0);
    row->setSpacing(0);
    m_title->setObjectName(QStringLiteral("editorTitleText"));
    QFont font = Fonts::outfit(20, 900);
    font.setLetterSpacing(QFont::AbsoluteSpacing, -0.5);
    m_title->setFont(font);
    m_delete->setObjectName(QStringLiteral("editorDelete"));
    m_delete->setFont(Fonts::inter(15, QFont::Medium));
    m_save->setObjectName(QStringLiteral("editorSave"));
    m_save->setFont(Fonts::inter(15, QFont::Bold));
    for (QPushButton *button : {m_delete, m_save}) {
        button->setCursor(Qt::PointingHandCursor);
        button->setFlat(true);
        // With autoDefault off, neither button becomes a dialog's default button that Enter would
        // trigger.
        button->setAutoDefault(false);
    }
    // The stretch of 1 lets the title take the spare width, which pushes the two buttons to the
    // right.
    row->addWidget(m_title, 1);
    row->addWidget(m_delete);
    row->addWidget(m_save);
    connect(m_delete, &QPushButton::clicked, this, &EditorTitleBrick::deleteClicked);
    connect(m_save, &QPushButton::clicked, this, &EditorTitleBrick::saveClicked);
    recolor();
}

void EditorTitleBrick::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    // The style sheets hold fixed colours, so a switch between dark and light themes reaches them
    // only through recolor.
    if (event->type() == QEvent::PaletteChange)
        recolor();
}

void EditorTitleBrick::recolor()
{
    const bool dark = ThemeStyle::isDark(palette());
    const QString text = dark ? QStringLiteral("#F2F2F4") : QStringLiteral("#1C1C1E");
    // The %1 placeholder is filled with a text colour for each button. The translucent grey hover
    // works on both light and dark backgrounds.
    const QString button =
        QStringLiteral("QPushButton { background: transparent; border: none; border-radius: 16px;"
                       " padding: 6px 12px; color: %1; }"
                       "QPushButton:hover { background: rgba(128, 128, 128, 0.14); }");
    m_title->setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(text));
    m_delete->setStyleSheet(button.arg(dark ? QStringLiteral("#EF5350") : QStringLiteral("#E53935")));
    m_save->setStyleSheet(button.arg(text));
}

AppBar *EditorTitleBrick::makeAppBar(QWidget *page)
{
    auto *appBar = new AppBar(page);
    QToolButton *back = appBar->createIconButton(QStringLiteral("arrow_back"), QStringLiteral("뒤로"),
                                                 QStringLiteral("backButton"));
    appBar->setLeading(back);
    appBar->setCentered(false);
    appBar->setTitleWidget(this);
    // With the page as the connection's context, the lambda is disconnected when the page is
    // destroyed. If the page has no Navigator, the back button only gives haptic feedback.
    QObject::connect(back, &QToolButton::clicked, page, [page]() {
        Haptics::lightImpact();
        if (Navigator *nav = Navigator::of(page))
            nav->pop();
    });
    return appBar;
}
