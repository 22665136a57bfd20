#pragma once

#include "database/MemoItem.h"

#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <optional>
#include <qcoro/qcorotask.h>

class AppBar;
class LoadingSpinner;
class QLabel;
class QScrollArea;
class QStackedWidget;
class ResourceFileList;
class ResourceImageGrid;
class RoomProvider;

// One kind of kept resource in one place: pictures in a two-column grid, links as preview cards,
// files (and anything else) as rows that open the file. Across all rooms (side menu) or for one
// room (room drawer). Loads again whenever the room state changes.
class ResourceGalleryScreen : public QWidget
{
    Q_OBJECT
public:
    enum class Body
    {
        Loading,
        Empty,
        Images,
        Links,
        Files
    };

    static const QString EmptyText;
    static const QString PlaceholderRoomTitle;
    static const QString OpenFailedText;

    ResourceGalleryScreen(RoomProvider *rooms, QString resourceType, std::optional<qint64> filterRoomId = {},
                          QWidget *parent = nullptr);

    QString resourceType() const { return m_resourceType; }
    std::optional<qint64> filterRoomId() const { return m_filterRoomId; }
    // The app bar title for this screen's kind and room.
    QString title() const;
    static QString titleFor(const QString &resourceType, std::optional<QString> roomTitle);
    Body body() const;
    bool isLoading() const;
    // What the last load found: file paths (all-room pictures) or items (everything else).
    const QStringList &imagePaths() const { return m_paths; }
    const QList<MemoItem> &resources() const { return m_items; }

    AppBar *appBar() const { return m_appBar; }
    ResourceImageGrid *imageGrid() const { return m_grid; }
    ResourceFileList *fileList() const { return m_files; }
    QWidget *linkList() const { return m_links; }

Q_SIGNALS:
    void loaded();
    // After a file row was handed to the desktop: the address and whether it could be opened.
    void fileOpened(const QUrl &url, bool ok);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QCoro::Task<> load();
    QCoro::Task<> openFile(MemoItem item);
    void showBody(Body body);
    QWidget *_buildEmptyState();
    void fillLinks();

    QPointer<RoomProvider> m_rooms;
    QString m_resourceType;
    std::optional<qint64> m_filterRoomId;
    quint64 m_generation = 0;
    QStringList m_paths;
    QList<MemoItem> m_items;

    AppBar *m_appBar;
    QStackedWidget *m_body;
    LoadingSpinner *m_spinner;
    QLabel *m_emptyIcon = nullptr;
    ResourceImageGrid *m_grid;
    QScrollArea *m_linkScroll;
    QWidget *m_links;
    ResourceFileList *m_files;
};
