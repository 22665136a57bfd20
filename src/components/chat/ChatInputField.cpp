#include "components/chat/ChatInputField.h"

#include "components/media/MediaInput.h"
#include "ui/Fonts.h"

#include <QAbstractTextDocumentLayout>
#include <QKeyEvent>
#include <QMimeData>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextLayout>

const QString ChatInputField::SendHint = QStringLiteral("Ctrl+Enter로 보내기 · Enter는 줄바꿈");

ChatInputField::ChatInputField(QWidget *parent) : QTextEdit(parent)
{
    setObjectName(QStringLiteral("messageInput"));
    setAcceptRichText(false);
    setFrameShape(QFrame::NoFrame);
    setFont(Fonts::outfit(16));
    setPlaceholderText(QStringLiteral("무슨 지식을 수확할까요?"));
    setToolTip(SendHint);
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
    // The document lays lines out at the font's height (no extra leading).
    return static_cast<int>(std::ceil(QFontMetricsF(font()).height()));
}

int ChatInputField::visibleLines() const
{
    // Visual lines: wrapped lines count, so a long paragraph grows the field like line breaks do.
    int lines = 0;
    for (QTextBlock block = document()->begin(); block.isValid(); block = block.next())
        lines += block.layout() && block.layout()->lineCount() > 0 ? block.layout()->lineCount() : 1;
    return std::clamp(lines, 1, MaxLines);
}

QSize ChatInputField::sizeHint() const
{
    const int margin = static_cast<int>(std::ceil(document()->documentMargin()));
    const int h = visibleLines() * lineHeight() + 2 * margin + 2 * frameWidth();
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

bool ChatInputField::canInsertFromMimeData(const QMimeData *source) const
{
    return MediaInput::canPaste(source) || QTextEdit::canInsertFromMimeData(source);
}

void ChatInputField::insertFromMimeData(const QMimeData *source)
{
    if (MediaInput::canPaste(source)) {
        Q_EMIT mediaPasted(source);
        return;
    }
    // Text only: formatting from the clipboard never reaches a plain memo.
    if (source->hasText())
        insertPlainText(source->text());
}
