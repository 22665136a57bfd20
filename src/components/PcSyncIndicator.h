#pragma once

#include <QPointer>
#include <QWidget>

class AppBar;
class QToolButton;

// Turns an app-bar button into the home page's button to the PC bridge: its laptop icon is green
// while the bridge runs, and a green 7 × 7 dot with a 1-pixel ring in the bar's background colour
// (black when the bar has none) sits over it, 10 from the top and 10 from the right. Follows every
// notification of ConnectivityService. Lives as a child of the button it marks.
class PcSyncIndicator : public QWidget
{
    Q_OBJECT
public:
    PcSyncIndicator(QToolButton *button, AppBar *bar);

    bool showsRunning() const { return m_running; }
    static QColor runningColor() { return QColor(0x4C, 0xAF, 0x50); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void refresh();
    void place();

    QToolButton *m_button;
    QPointer<AppBar> m_bar;
    bool m_running = false;
};
