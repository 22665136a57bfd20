#pragma once

#include "ui/PageOverlay.h"

#include <QVariant>
#include <qcoro/qcorotask.h>

// A modal sheet that slides up from the bottom of a page over a dimmed backdrop, with rounded top
// corners and a grab handle. A click on the backdrop, Esc, or dragging the handle down closes it
// without a result; the content closes it with a result through close(). A content widget may carry
// the property "sheetRadius" (a number) for top corners other than Radius.
class BottomSheet : public PageOverlay
{
    Q_OBJECT
public:
    static constexpr int Radius = 24;
    // Height of the strip that holds the grab handle above the content.
    static constexpr int HandleArea = 28;

    // Shows content (ownership taken) in a sheet over page and completes with the result the sheet
    // was closed with: what close() was given, or an empty QVariant when dismissed or when the page
    // went away.
    static QCoro::Task<QVariant> show(QWidget *page, QWidget *content);
    using QWidget::show;
    // Closes the sheet that holds contentInside (the content itself or any widget in it) with a
    // result. False when the widget is not inside an open sheet.
    static bool close(QWidget *contentInside, const QVariant &result = {});
    using QWidget::close;
    // The sheet holding a widget, or nullptr.
    static BottomSheet *of(QWidget *inside);

    explicit BottomSheet(QWidget *page);
    void setContent(QWidget *content);
    void open();
    // Starts the closing slide; closed() fires at once, the sheet deletes itself when out of sight.
    void finish(const QVariant &result = {});
    bool isClosing() const { return m_closing; }

Q_SIGNALS:
    void closed(const QVariant &result);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void place() override;
    void dismiss() override { finish(); }
    void settled(qreal target) override;

private:
    int panelHeight() const;

    bool m_closing = false;
    // Dragging the handle: the press position and the progress at that moment.
    bool m_dragging = false;
    int m_dragStartY = 0;
    qreal m_dragStartProgress = 0.0;
};
