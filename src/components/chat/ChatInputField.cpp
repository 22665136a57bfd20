#include "components/chat/ChatInputField.h"

#include "ui/Fonts.h"

#include <QAbstractTextDocumentLayout>
#include <QKeyEvent>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

ChatInputField::ChatInputField(QWidget *parent) : QTextEdit(parent)
{
    setObjectName(QStringLiteral("messageInput"));
    setAcceptRichText(false);
    setFrameShape(QFrame::NoFrame);
    setFont(Fonts::outfit(16));
    setPlaceholderText(QStringLiteral("무슨 지식을 수확할까요?"));
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setLineWrapMode(QTextEdit::WidgetWidth);
    setTabChangesFocus(true);
    document()->setDocumentMargin(2);
    // The field sits on the white capsule in both looks, so its colours are fixed.
    setStyleSheet(
        QStringLiteral("QTextEdit#messageInput { background: transparent; color: #1C1C1E; border: none; }"));
    QPalette colors = palette();
    colors.setColor(QPalette::Text, QColor(0xFF1C1C1E));
    colors.setColor(QPalette::PlaceholderText, QColor(0xFF8E8E93));
    setPalette(colors);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    connect(document()->documentLayout(), &QAbstractTextDocumentLayout::documentSizeChanged, this,
            [this]() { updateGeometry(); });
}

int ChatInputField::lineHeight() const
{
    return QFontMetrics(font()).lineSpacing();
}

int ChatInputField::visibleLines() const
{
    const qreal docHeight = document()->size().height() - 2 * document()->documentMargin();
    const int lines = static_cast<int>(std::ceil(docHeight / lineHeight() - 0.01));
    return std::clamp(lines, 1, MaxLines);
}

QSize ChatInputField::sizeHint() const
{
    const int h = visibleLines() * lineHeight() + 2 * static_cast<int>(document()->documentMargin()) +
                  2 * frameWidth() + 4;
    return {200, h};
}

QSize ChatInputField::minimumSizeHint() const
{
    return {60, sizeHint().height()};
}

void ChatInputField::resizeEvent(QResizeEvent *event)
{
    QTextEdit::resizeEvent(event);
    // Wrapping changed with the width, and with it the number of lines.
    updateGeometry();
}

void ChatInputField::keyPressEvent(QKeyEvent *event)
{
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    m_touched = true;
    if (enter && (event->modifiers() & Qt::ControlModifier)) {
        Q_EMIT sendRequested();
        return;
    }
    if (enter) {
        // Plain Enter (and Shift+Enter) is a line break, never a send.
        textCursor().insertText(QStringLiteral("\n"));
        ensureCursorVisible();
        return;
    }
    QTextEdit::keyPressEvent(event);
}

void ChatInputField::focusInEvent(QFocusEvent *event)
{
    m_touched = true;
    QTextEdit::focusInEvent(event);
}

void ChatInputField::mousePressEvent(QMouseEvent *event)
{
    m_touched = true;
    QTextEdit::mousePressEvent(event);
}

void ChatInputField::insertAtSelection(const QString &insertion)
{
    QTextCursor cursor = textCursor();
    if (!m_touched)
        cursor.movePosition(QTextCursor::End);
    cursor.insertText(insertion);
    setTextCursor(cursor);
    m_touched = true;
}

void ChatInputField::replaceText(const QString &text)
{
    setPlainText(text);
    QTextCursor cursor = textCursor();
    cursor.movePosition(QTextCursor::End);
    setTextCursor(cursor);
    m_touched = true;
}
