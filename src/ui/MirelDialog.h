#pragma once

#include <QColor>
#include <QDialog>
#include <QPointer>
#include <qcoro/qcorotask.h>

class QLabel;
class QPushButton;
class QHBoxLayout;
class QVBoxLayout;
class QVariantAnimation;

// The app's dialog: a rounded card centred over a dimmed barrier, drawn inside the main window as
// an overlay (a child widget covering the parent's page, never a window of its own), so it looks
// the same on every desktop, with or without a compositor. A click on the barrier is a click
// "outside" the card; Tab stays within the dialog; focus returns where it was when it closes.
// Colours come from the page's palette (light or dark look). It keeps QDialog's interface
// (accept(), reject(), done(), finished(), result codes), so dialogs are written as usual; open it
// with ask().
//
// Action buttons do not close the dialog on their own; callers connect them to accept(), reject()
// or done() (or to a check that decides, like a passcode). Enter does not press any button either,
// so a text field's returnPressed handler is the only thing Enter triggers.
class MirelDialog : public QDialog
{
    Q_OBJECT
public:
    enum class ActionStyle
    {
        Text,        // a quiet text button ("취소", "닫기")
        Primary,     // filled amber
        Destructive, // red text ("삭제")
        Accent       // amber 0xFFFFB300 text ("계속" of a warning)
    };

    static constexpr int CardRadius = 24;
    static constexpr int ShakeMs = 300;

    explicit MirelDialog(QWidget *parent);

    // A title row: an optional icon (Material Icons name, drawn 24 px in iconColor or the text colour)
    // 12 px before the title text.
    void setTitle(const QString &text, const QString &iconName = {}, const QColor &iconColor = {});
    QString title() const;
    // A wrapped body text as the content (objectName "dialogMessage").
    QLabel *setMessage(const QString &text);
    // Puts content between the title and the buttons; the dialog takes ownership and deletes any
    // previous content. A content without an objectName gets "dialogContent".
    void setContentWidget(QWidget *content);
    QWidget *contentWidget() const { return m_content; }

    // Buttons sit right-aligned in the order added. Each gets the objectName "dialogAction_" + its
    // text (blanks as '_') unless the caller sets another.
    QPushButton *addAction(const QString &text, bool primary = false);
    QPushButton *addAction(const QString &text, ActionStyle style);
    QList<QPushButton *> actions() const { return m_actions; }
    // Stretches the buttons over the full card width (a single "확인" under a notice).
    void setActionsFullWidth(bool fullWidth);

    // Replaces the card colour of the theme (some alerts have fixed colours).
    void setCardColor(const QColor &color);
    QColor cardColor() const;

    // When false, Esc and clicks outside the card leave the dialog open; when true they reject it.
    void setDismissible(bool dismissible) { m_dismissible = dismissible; }
    bool isDismissible() const { return m_dismissible; }

    // The desktop form of "the device vibrates": a short horizontal shake of the card, the system
    // beep and the vibrate impulse.
    void shake();
    bool isShaking() const;

    // The visible card (title, content, buttons); the rest of the dialog is the dimmed backdrop.
    QWidget *card() const { return m_card; }
    bool isDark() const;

    // The widget a dialog asked for over parent covers: the navigator page holding parent, else
    // parent itself (a window, or a page shown on its own).
    static QWidget *overlayHost(QWidget *parent);
    // The page a widget deep inside it is shown on: the navigator page holding it, else its window.
    // What a dialog opened from a row or a card is asked over.
    static QWidget *pageOf(QWidget *inside);

    // Opens the dialog window-modally with open() (no nested event loop) and completes with its
    // finished() result; the dialog is deleted afterwards. A dialog destroyed before it finished
    // (its page went away) completes with Rejected.
    static QCoro::Task<int> ask(MirelDialog *dialog);

protected:
    bool event(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void fitToHost();
    void placeCard();
    QPoint cardRestPos() const;
    void applyColors();
    void takeFocus();

    QWidget *m_card;
    QVBoxLayout *m_cardLayout;
    QWidget *m_titleRow;
    QLabel *m_titleIcon;
    QLabel *m_title;
    QWidget *m_content = nullptr;
    QHBoxLayout *m_actionLayout;
    QList<QPushButton *> m_actions;
    QPointer<QWidget> m_host;
    QPointer<QWidget> m_restoreFocus;
    QVariantAnimation *m_appear;
    QVariantAnimation *m_shake;
    QColor m_cardColor;
    QString m_iconName;
    QColor m_iconColor;
    qreal m_backdrop = 0.0;
    bool m_dismissible = true;
    bool m_fullWidth = false;
    bool m_pressOutside = false;
};
