/*
 * Searches the memo items of one room as the user types and shows the matches in a windowed,
 * top-down TimelineView. Each text change hands the provider's current messages to _performSearch.
 * For small rooms or an empty query it filters inline; otherwise it starts BackgroundSearch, whose
 * firstResults and finished signals flow through showResults into rebuild. A QStackedWidget
 * switches between the empty page (index 0) and the result list (index 1). m_firstShown ties a
 * search's partial result to its final one, so the rows already built are kept.
 */
#include "screens/ChatSearchScreen.h"

#include "components/media/MediaCards.h"

#include "components/chat/ChatBubble.h"
#include "components/chat/TimelineView.h"
#include "platform/Haptics.h"
#include "services/ChatProvider.h"
#include "ui/AppBar.h"
#include "ui/Fonts.h"
#include "ui/Icons.h"
#include "ui/Navigator.h"
#include "utils/BackgroundSearch.h"
#include "utils/MemoSearch.h"

#include <QLabel>
#include <QLineEdit>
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
      m_body(new QStackedWidget(this)), m_results(new TimelineView), m_search(new BackgroundSearch(this))
{
    MediaCards::ensureInstalled();
    setObjectName(QStringLiteral("chatSearchScreen"));

    QToolButton *back = m_appBar->createIconButton(QStringLiteral("arrow_back"), QStringLiteral("뒤로"),
                                                   QStringLiteral("backButton"));
    Navigator::markBackButton(back);
    m_appBar->setLeading(back);
    m_appBar->setCentered(false);
    // Pops only when the direct parent is a Navigator; otherwise the click gives the haptic and
    // nothing else.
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
    connect(m_search, &BackgroundSearch::firstResults, this,
            [this](quint64 search, const QList<MemoItem> &found) {
                // Remembering the search id lets the finished handler know that this search's rows
                // already exist.
                m_firstShown = search;
                showResults(found, true);
            });
    connect(m_search, &BackgroundSearch::finished, this,
            [this](quint64 search, const QList<MemoItem> &found) {
                // The rows of this search's first matches stay; they are the head of the whole result.
                m_searching = false;
                showResults(found, m_firstShown != search);
            });
    connect(m_field, &QLineEdit::textChanged, this, [this](const QString &query) {
        // A destroyed provider gives an empty list, which the inline path filters to no results.
        _performSearch(query, m_chat ? m_chat->messages() : QList<MemoItem>());
    });

    // A room can hold 100,000 items, and a one-letter query can match most of them: the results are
    // a windowed list like the timeline, top to bottom, without day separators.
    m_results->setObjectName(QStringLiteral("searchResults"));
    m_results->setTopDown(true);
    m_results->setSeparatorsEnabled(false);
    m_results->setRowFactory([this](const MemoItem &item, QWidget *parent) -> QWidget * {
        // The query is read when the row is created, so a bubble built later highlights the
        // field's text at that moment.
        return new ChatBubble(item, m_field->text(), m_chat, parent);
    });
    // The order of these two pages fixes the indices that rebuild and showsResults rely on: 0 is
    // the empty page, 1 the list.
    m_body->addWidget(_buildEmptySearch());
    m_body->addWidget(m_results);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_appBar);
    layout->addWidget(m_body, 1);
    // Must follow _buildEmptySearch, which creates the m_emptyText label that rebuild writes to.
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
    // Kept as a member so rebuild can swap between the prompt and the no-result text.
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

namespace {
// A negative value means no override, and InlineSearchLimit applies.
int g_inlineLimitForTesting = -1;
}

void ChatSearchScreen::setInlineSearchLimitForTesting(int limit)
{
    g_inlineLimitForTesting = limit;
}

void ChatSearchScreen::_performSearch(const QString &query, const QList<MemoItem> &items)
{
    const int inlineLimit = g_inlineLimitForTesting >= 0 ? g_inlineLimitForTesting : InlineSearchLimit;
    // With the default 4000, a room of 4000 items is filtered on the keystroke and one of 4001
    // goes to the pool; an empty query never searches and cancels any search still in flight.
    if (query.isEmpty() || items.size() <= inlineLimit) {
        m_search->cancel();
        m_searching = false;
        m_searchResults = MemoSearch::filter(items, query);
        // An empty query is not a search, so the empty page shows the prompt rather than the
        // no-result text.
        m_hasSearched = !query.isEmpty();
        rebuild();
        return;
    }
    // The matches of the previous query stay until the first of this one's arrive.
    m_searching = true;
    m_search->start(items, query);
}

void ChatSearchScreen::showResults(QList<MemoItem> found, bool fresh)
{
    m_searchResults = std::move(found);
    m_hasSearched = true;
    rebuild(fresh);
}

void ChatSearchScreen::rebuild(bool fresh)
{
    // Results are rebuilt from scratch for every query; no bubble outlives the query it shows. The
    // whole result of a query whose first matches are shown keeps their rows.
    if (fresh)
        m_results->resetRows();
    m_emptyText->setText(m_hasSearched ? NoResultText : PromptText);
    if (m_searchResults.isEmpty()) {
        // Clearing the list drops the previous query's rows even though the empty page covers
        // them.
        m_results->setItems({});
        m_body->setCurrentIndex(0);
        return;
    }
    m_body->setCurrentIndex(1);
    m_results->setItems(m_searchResults);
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
    // Focus is taken only on the first show, so coming back to this page does not pull focus into
    // the field again.
    if (!m_focusedOnce) {
        m_focusedOnce = true;
        m_field->setFocus(Qt::OtherFocusReason);
    }
}
