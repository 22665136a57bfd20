#pragma once

#include <QTextEdit>

// The text field of the input bar: plain text, one line that grows to five, Enter inserting a line
// break. Ctrl+Enter asks to send, the usual desktop shortcut for a multi-line message box.
class ChatInputField : public QTextEdit
{
    Q_OBJECT
public:
    static constexpr int MaxLines = 5;
    // The field's tooltip: how to send, since Enter alone breaks the line.
    static const QString SendHint;

    explicit ChatInputField(QWidget *parent = nullptr);

    QString text() const { return toPlainText(); }
    // Whether the user (or the app) has put the caret into the field since it was made; until then
    // there is no selection to insert at.
    bool hasSelection() const { return m_touched; }
    void markTouched() { m_touched = true; }
    // Replaces the current selection (or inserts at the caret) and leaves the caret after it; with no
    // selection yet, appends at the end.
    void insertAtSelection(const QString &insertion);
    // Replaces the whole text and puts the caret at its end.
    void replaceText(const QString &text);
    int visibleLines() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

Q_SIGNALS:
    void sendRequested();
    // A paste that carries a picture or files rather than text; the screen sends them.
    void mediaPasted(const QMimeData *mime);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    bool canInsertFromMimeData(const QMimeData *source) const override;
    void insertFromMimeData(const QMimeData *source) override;

private:
    int lineHeight() const;
    bool m_touched = false;
};
