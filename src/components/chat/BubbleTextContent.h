#pragma once

#include "components/chat/BubblePiece.h"

#include <QPointer>
#include <QWidget>

class ChatProvider;
class ChecklistWidget;
class BubbleText;

// The text part of a bubble: a checklist (when the text has markers and nothing is highlighted),
// the text with the search matches highlighted, or the plain text; texts of more than 15 lines are
// cut there with an ellipsis (a checklist is never cut) and get the "전체보기" link 8 below, which
// opens the whole text in a dialog.
class BubbleTextContent : public QWidget, public BubblePiece
{
    Q_OBJECT
public:
    static constexpr int LinkGap = 8;
    static const QString ShowAllText;

    BubbleTextContent(qint64 itemId, const QString &content, const QString &highlightQuery, bool isAnnotation,
                      QPointer<ChatProvider> chat, QWidget *parent = nullptr);

    const QString &content() const { return m_content; }
    // Exactly one of these two is set.
    ChecklistWidget *checklist() const { return m_checklist; }
    BubbleText *text() const { return m_text; }
    // The "전체보기" link, or nullptr for texts of at most 15 lines.
    QWidget *showAllLink() const { return m_link; }

    int naturalWidth(int maxWidth) const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    QWidget *body() const;

    QString m_content;
    ChecklistWidget *m_checklist = nullptr;
    BubbleText *m_text = nullptr;
    QWidget *m_link = nullptr;
};
