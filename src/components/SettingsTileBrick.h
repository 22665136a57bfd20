#pragma once

#include <QAbstractButton>
#include <QString>

// One row of a settings list: an icon, a title with a subtitle under it, and optionally a switch at
// the right end. A click anywhere but on the switch is a tap of the row. The switch shows what the
// owner sets with setSwitchOn(); a click on it asks for the other state (switchRequested) but does
// not flip it, so a flow that is cancelled leaves it where it was.
class SettingsTileBrick : public QAbstractButton
{
    Q_OBJECT
public:
    static constexpr int Height = 72;

    SettingsTileBrick(const QString &icon, const QString &title, const QString &subtitle,
                      bool hasSwitch = false, QWidget *parent = nullptr);

    void setSubtitle(const QString &subtitle);
    QString title() const { return m_title; }
    QString subtitle() const { return m_subtitle; }
    QString iconName() const { return m_icon; }

    bool hasSwitch() const { return m_switch != nullptr; }
    bool isSwitchOn() const;
    void setSwitchOn(bool on);
    // The switch itself (for keyboard focus and tests), or nullptr.
    QAbstractButton *switchButton() const { return m_switch; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

Q_SIGNALS:
    // The user clicked the switch, asking for the state it does not show now.
    void switchRequested(bool on);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    QString m_icon;
    QString m_title;
    QString m_subtitle;
    QAbstractButton *m_switch = nullptr;
};
