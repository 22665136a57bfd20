#pragma once

#include <QWidget>

class ChatInputField;
class QHBoxLayout;
class QToolButton;

// The input bar under the timeline: a white capsule with the attach and checklist controls, the text
// field, and either the microphone (while the trimmed text is empty) or the send button. It holds no
// state of its own beyond its widgets; the screen decides what each control does.
class ChatInputBrick : public QWidget
{
    Q_OBJECT
public:
    explicit ChatInputBrick(QWidget *parent = nullptr);

    ChatInputField *field() const { return m_field; }
    QToolButton *attachButton() const { return m_attach; }
    QToolButton *checklistButton() const { return m_checklist; }
    QToolButton *sendButton() const { return m_send; }
    // The microphone control shown while the input is empty (ownership taken).
    void setRecorder(QWidget *recorder);
    QWidget *recorder() const { return m_recorder; }

    void setInputEmpty(bool empty);
    bool isInputEmpty() const { return m_inputEmpty; }

Q_SIGNALS:
    void attachRequested();
    void sendRequested();
    void checklistRequested();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    ChatInputField *m_field;
    QToolButton *m_attach;
    QToolButton *m_checklist;
    QToolButton *m_send;
    QWidget *m_recorder = nullptr;
    QWidget *m_trailing;
    QHBoxLayout *m_trailingLayout;
    bool m_inputEmpty = true;
};
