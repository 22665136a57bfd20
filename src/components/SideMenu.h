#pragma once

#include <QPointer>
#include <QWidget>
#include <qcoro/qcorotask.h>

class MenuHeaderBrick;
class QScrollArea;
class RoomProvider;
class SideMenuFooter;
class ThemeProvider;

// The app-wide menu, the end drawer of the room list: the app header, the entries to the knowledge
// views, the settings, backup export and import and the privacy policy, and the footer with the
// version and the theme switch. Pages open above the current page while the drawer stays open
// beneath them. Keeps no state of its own; its colours follow the theme setting.
class SideMenu : public QWidget
{
    Q_OBJECT
public:
    enum class Target
    {
        ImageGallery,
        LinkGallery,
        FileGallery,
        AllGallery,
        Galaxy,
        Calendar,
        Security,
        Notifications,
        Privacy
    };

    static const QString BackupShareText;
    static const QString ImportSuccessText;
    static const QString ImportFailureText;
    static constexpr int ImportSnackMs = 1500;

    SideMenu(RoomProvider *rooms, ThemeProvider *theme, QWidget *parent = nullptr);

    MenuHeaderBrick *header() const { return m_header; }
    SideMenuFooter *footer() const { return m_footer; }
    bool showsDark() const;
    static QColor backgroundFor(bool dark);

    // The page a target opens.
    QWidget *createPage(Target target) const;
    void openTarget(Target target);

    QCoro::Task<> _handleExport();
    QCoro::Task<> _handleImport();

Q_SIGNALS:
    // After an export or import flow ended (whatever its outcome); for tests and benchmarks.
    void flowFinished();

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    QWidget *buildEntries();
    void applyTheme();
    QWidget *snackHost();
    void showSnack(const QString &text, int kind, int durationMs);
    void closeDrawer();

    QPointer<RoomProvider> m_rooms;
    QPointer<ThemeProvider> m_theme;
    MenuHeaderBrick *m_header;
    QScrollArea *m_scroll;
    SideMenuFooter *m_footer;
};
