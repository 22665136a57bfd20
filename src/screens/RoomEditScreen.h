#pragma once

#include "database/MemoRoom.h"

#include <QPointer>
#include <QWidget>
#include <optional>
#include <qcoro/qcorotask.h>

class EditorTitleBrick;
class QLineEdit;
class RoomDesignPicker;
class RoomProfileWidget;
class RoomProvider;

// "보관소 디자인 설정": renames a room and designs its picture (a pattern and a colour), or deletes
// the room. Works on a copy: nothing is written before "저장" or "삭제".
class RoomEditScreen : public QWidget
{
    Q_OBJECT
public:
    static constexpr int PreviewSize = 120;
    static constexpr int SnackMs = 1500;
    static constexpr const char *DefaultColor = "ff4285f4";
    static constexpr const char *DefaultPattern = "gradient";

    RoomEditScreen(const MemoRoom &room, QPointer<RoomProvider> rooms, QWidget *parent = nullptr);

    // What a design becomes when a colour, a pattern or both are chosen: the missing half comes from
    // the design, or from the defaults ("gradient", "ff4285f4") when the design has none.
    static QString updatedDesign(const QString &design, const std::optional<QString> &color,
                                 const std::optional<QString> &pattern);

    void _updateDesign(std::optional<QString> color, std::optional<QString> pattern);
    QCoro::Task<> _save();
    QCoro::Task<> _handleDelete();

    std::optional<QString> profileSpec() const { return _profileSpec; }
    const MemoRoom &room() const { return m_room; }
    QLineEdit *titleField() const { return m_titleField; }
    RoomProfileWidget *preview() const { return m_preview; }
    RoomDesignPicker *designPicker() const { return m_picker; }
    EditorTitleBrick *titleBar() const { return m_bar; }

private:
    void showTitleRefusal(const QString &title);

    MemoRoom m_room;
    QPointer<RoomProvider> m_rooms;
    std::optional<QString> _profileSpec;
    EditorTitleBrick *m_bar;
    QLineEdit *m_titleField;
    RoomProfileWidget *m_preview;
    RoomDesignPicker *m_picker;
    bool m_saving = false;
};
