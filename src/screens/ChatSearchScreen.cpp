#include "screens/ChatSearchScreen.h"

#include "components/media/MediaCards.h"

#include "components/chat/ChatBubble.h"
#include "platform/Haptics.h"
#include "services/ChatProvider.h"
#include "ui/AppBar.h"
#include "ui/Fonts.h"
#include "ui/Icons.h"
#include "ui/Navigator.h"
#include "utils/MemoSearch.h"

#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

const QString ChatSearchScreen::Hint = QStringLiteral("메모 내용 검색...");
const QString ChatSearchScreen::PromptText = QStringLiteral("찾으려는 단어를 입력하세요.");
const QString ChatSearchScreen::NoResultText = QStringLiteral("검색 결과가 없습니다.");

namespace {
const QColor kEmptyGrey(0x9E, 0x9E, 0x9E);
}

ChatSearchScreen::ChatSearchScreen(QPointer<ChatProvider> chat, QWidget *parent)
    : QWidget(parent), m_chat(std::move(chat)), m_appBar(new AppBar(this)), m_field(new QLineEdit),
      m_body(new QStackedWidget(this)), m_scroll(new QScrollArea), m_resultsHost(new QWidget),
      m_resultsLayout(new QVBoxLayout(m_resultsHost))
{
    MediaCards::ensureInstalled();
    setObjectName(QStringLiteral("chatSearchScreen"));

    QToolButton *back = m_appBar->createIconButton(QStringLiteral("arrow_back"), QStringLiteral("뒤로"),
                                                   QStringLiteral("backButton"));
    m_appBar->setLeading(back);
    m_appBar->setCentered(false);
    connect(back, &QToolButton::clicked, this, [this]() {
        Haptics::lightImpact();
        if (auto *nav = qobject_cast<Navigator *>(parentWidget()))
            nav->pop();
    });

    m_field->setObjectName(QStringLiteral("searchField"));
    m_field->setPlaceholderText(Hint);
    m_field->setFrame(false);
    m_field->setStyleSheet(QStringLiteral("QLineEdit { background: transparent; border: none; }"));
    m_field->setFont(Fonts::inter(16));
    m_appBar->setTitleWidget(m_field);
    connect(m_field, &QLineEdit::textChanged, this, [this](const QString &query) {
        _performSearch(query, m_chat ? m_chat->messages() : QList<MemoItem>());
    });

    m_resultsHost->setObjectName(QStringLiteral("searchResultsHost"));
    m_resultsLayout->setContentsMargins(0, 8, 0, 8);
    m_resultsLayout->setSpacing(0);
    m_resultsLayout->addStretch(1);
    m_scroll->setObjectName(QStringLiteral("searchResults"));
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setWidgetResizable(true);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setWidget(m_resultsHost);
    m_scroll->viewport()->setAutoFillBackground(false);
    m_resultsHost->setAutoFillBackground(false);

    m_body->addWidget(_buildEmptySearch());
    m_body->addWidget(m_scroll);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_appBar);
    layout->addWidget(m_body, 1);
    rebuild();
}

QWidget *ChatSearchScreen::_buildEmptySearch()
{
    auto *empty = new QWidget;
    empty->setObjectName(QStringLiteral("emptySearch"));
    auto *layout = new QVBoxLayout(empty);
    layout->addStretch(1);
    auto *icon = new QLabel;
    icon->setObjectName(QStringLiteral("emptySearchIcon"));
    icon->setPixmap(Icons::pixmap(QStringLiteral("search_off"), kEmptyGrey, 64, devicePixelRatioF()));
    icon->setAlignment(Qt::AlignCenter);
    m_emptyText = new QLabel;
    m_emptyText->setObjectName(QStringLiteral("emptySearchText"));
    m_emptyText->setAlignment(Qt::AlignCenter);
    m_emptyText->setFont(Fonts::inter(15));
    m_emptyText->setStyleSheet(QStringLiteral("color: #9E9E9E;"));
    layout->addWidget(icon);
    layout->addSpacing(16);
    layout->addWidget(m_emptyText);
    layout->addStretch(1);
    return empty;
}

void ChatSearchScreen::_performSearch(const QString &query, const QList<MemoItem> &items)
{
    m_searchResults = MemoSearch::filter(items, query);
    m_hasSearched = !query.isEmpty();
    rebuild();
}

void ChatSearchScreen::rebuild()
{
    // Results are rebuilt from scratch at every keystroke; no bubble outlives the query it shows.
    while (m_resultsLayout->count() > 1) {
        QLayoutItem *entry = m_resultsLayout->takeAt(0);
        delete entry->widget();
        delete entry;
    }
    m_emptyText->setText(m_hasSearched ? NoResultText : PromptText);
    if (m_searchResults.isEmpty()) {
        m_body->setCurrentIndex(0);
        return;
    }
    const QString query = m_field->text();
    int row = 0;
    for (const MemoItem &item : std::as_const(m_searchResults))
        m_resultsLayout->insertWidget(row++, new ChatBubble(item, query, m_chat, m_resultsHost));
    m_body->setCurrentIndex(1);
}

QString ChatSearchScreen::emptyText() const
{
    return m_emptyText->text();
}

bool ChatSearchScreen::showsResults() const
{
    return m_body->currentIndex() == 1;
}

void ChatSearchScreen::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (!m_focusedOnce) {
        m_focusedOnce = true;
        m_field->setFocus(Qt::OtherFocusReason);
    }
}
