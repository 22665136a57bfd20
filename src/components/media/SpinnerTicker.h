#pragma once

#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QWidget>

// One timer turns every spinner on screen: a widget showing a spinner attaches itself while it does,
// is repainted each frame while it is visible, and reads the shared angle when it paints. The timer
// runs only while someone is attached.
class SpinnerTicker : public QObject
{
    Q_OBJECT
public:
    static void attach(QWidget *widget);
    static void detach(QWidget *widget);
    // Degrees, turning once a second.
    static int angle();

private:
    SpinnerTicker();
    static SpinnerTicker &instance();
    void tick();

    QTimer m_timer;
    QList<QPointer<QWidget>> m_widgets;
};
