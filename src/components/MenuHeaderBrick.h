#pragma once

#include <QString>
#include <QWidget>
#include <functional>

class QLabel;
class QToolButton;
class RoomProfileWidget;

// The block at the top of the side menu and of a room's drawer: a round picture (the app icon or a
// room's picture design), a bold title with an optional edit button at the end of its line, and an
// optional subtitle under it. A title too long for one line wraps. Set once at construction; colours follow
// the palette's theme.
class MenuHeaderBrick : public QWidget
{
    Q_OBJECT
public:
    static constexpr int PaddingH = 24;
    static constexpr int PaddingTop = 60;
    static constexpr int PaddingBottom = 24;
    static constexpr int PictureSize = 60;
    static constexpr int PictureGap = 20;
    static constexpr int EditIconSize = 18;
    static constexpr int SubtitleGap = 2;

    // `profile` is a room's picture design (ignored with `showAppIcon`); an empty `onEdit` shows no
    // edit button.
    MenuHeaderBrick(QString title, QString subtitle = {}, QString profile = {},
                    std::function<void()> onEdit = {}, bool showAppIcon = false, QWidget *parent = nullptr);

    QString title() const { return m_title; }
    QString subtitle() const { return m_subtitle; }
    QString profile() const { return m_profile; }
    bool showsAppIcon() const { return m_showAppIcon; }
    // The edit button, or nullptr without `onEdit`.
    QToolButton *editButton() const { return m_edit; }
    // The room picture, or nullptr when the app icon is shown.
    RoomProfileWidget *roomPicture() const { return m_picture; }

    QLabel *titleLabel() const { return m_titleLabel; }
    QLabel *subtitleLabel() const { return m_subtitleLabel; }

    static QColor backgroundFor(bool dark);
    static QColor titleColorFor(bool dark);
    static QColor subtitleColorFor(bool dark);

protected:
    void changeEvent(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    bool isDark() const;
    void recolor();

    QString m_title;
    QString m_subtitle;
    QString m_profile;
    std::function<void()> m_onEdit;
    bool m_showAppIcon;
    RoomProfileWidget *m_picture = nullptr;
    QToolButton *m_edit = nullptr;
    QLabel *m_titleLabel;
    QLabel *m_subtitleLabel = nullptr;
};
