#pragma once

#include "ui/PageOverlay.h"

#include <QColor>
#include <QPointer>

// A panel that slides in from the right edge of a page over a dimmed backdrop; a click on the
// backdrop or Esc closes it. The page keeps one drawer and opens and closes it as often as it likes.
class EndDrawer : public PageOverlay
{
    Q_OBJECT
public:
    static constexpr int MaxWidth = 320;
    static constexpr qreal WidthShare = 0.85;
    static constexpr int Radius = 20;

    explicit EndDrawer(QWidget *page);

    // The panel's content (ownership taken; a previous content is deleted).
    void setContent(QWidget *content);
    // Replaces the panel colour of the theme.
    void setPanelColor(const QColor &color);

    void open();
    void close();
    // True from open() until close(), also while sliding.
    bool isOpen() const { return m_open; }
    // 85 % of the page width, at most MaxWidth.
    int panelWidth() const;

    // The drawer holding a widget, or nullptr.
    static EndDrawer *of(QWidget *inside);

Q_SIGNALS:
    void opened();
    void closed();

protected:
    void paintEvent(QPaintEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void place() override;
    void dismiss() override;
    void settled(qreal target) override;
    bool followsPage() const override { return isVisible(); }

private:
    QPointer<QWidget> m_focusBefore;
    bool m_open = false;
};
