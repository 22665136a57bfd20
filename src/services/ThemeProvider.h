#pragma once

#include <QObject>
#include <qcoro/qcorotask.h>

// The dark-mode setting. Starts light; the stored value ("is_dark_mode") is read on the next turn of
// the event loop, so the first frame is always light.
class ThemeProvider : public QObject
{
    Q_OBJECT
public:
    static constexpr const char *PreferenceKey = "is_dark_mode";

    explicit ThemeProvider(QObject *parent = nullptr);

    bool isDarkMode() const { return m_isDarkMode; }
    bool hasLoaded() const { return m_loaded; }

    // Flips the mode and notifies at once; the new value is written afterwards.
    QCoro::Task<> toggleTheme();

Q_SIGNALS:
    void changed();

private:
    void loadStored();

    bool m_isDarkMode = false;
    bool m_loaded = false;
};
