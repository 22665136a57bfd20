#pragma once

#include <QWidget>

class AppBar;
class QLabel;
class QPushButton;

// The control of the PC bridge: starts and stops it and shows what to type on the PC, the address
// and the PIN. Two layouts follow ConnectivityService::isRunning; the screen stays on while the
// page is shown (the wake lock goes off again when the page is removed, the bridge keeps running).
// A start that cannot listen on its port is reported in a red snack naming the port.
class PcPairingScreen : public QWidget
{
    Q_OBJECT
public:
    explicit PcPairingScreen(QWidget *parent = nullptr);
    ~PcPairingScreen() override;

    bool showsRunningLayout() const;
    QString shownAddress() const;
    QString shownPin() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void refresh();
    void onStartFailed(quint16 port);
    QWidget *buildRunning();
    QWidget *buildIdle();
    QWidget *buildClientBox();

    AppBar *m_appBar;
    QWidget *m_running;
    QWidget *m_idle;
    QLabel *m_address = nullptr;
    QLabel *m_pin = nullptr;
};
