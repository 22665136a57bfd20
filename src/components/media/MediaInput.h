#pragma once

#include "components/media/ImageSource.h"
#include "database/MemoItem.h"

#include <QImage>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QWidget>
#include <qcoro/qcorotask.h>

class ChatProvider;
class MirelDialog;
class QMimeData;
class RoomProvider;

// The room page's ways of adding media: a picture from the gallery or the camera, a file, a voice
// recording, files dropped on the page and what is pasted into it. Each flow asks what it must
// (permission, the mobile data warning, a picker), then hands the file to the room's ChatProvider.
// After every wait a flow goes on only while the page still exists; a flow whose page has gone away
// sends nothing. Failed sends are the ChatProvider's business (it logs them and drops the pending
// item); no message is shown for them here.
class MediaInput : public QObject
{
    Q_OBJECT
public:
    static inline const QString CameraDeniedText =
        QStringLiteral("지식 획득을 위해 카메라 권한이 필요합니다.");
    static inline const QString PhotoDeniedText =
        QStringLiteral("지식 보관소 접근을 위해 저장소(사진) 권한이 필요합니다.");
    static inline const QString DataWarningTitle = QStringLiteral("데이터 사용 경고");
    static inline const QString DataWarningText = QStringLiteral(
        "WIFI가 아닌 모바일 데이터 환경입니다. 미디어 전송 시 데이터 요금이 발생할 수 있습니다.");
    static inline const QString ImagePlaceholder = QStringLiteral("이미지 수확 중...");
    static inline const QString FilePlaceholder = QStringLiteral("문서 보존 중..");
    static inline const QString VoicePlaceholder = QStringLiteral("\U0001F399\uFE0F 음성 지식 저장됨");
    static constexpr int DeniedSnackMs = 4000;

    MediaInput(QWidget *page, QPointer<ChatProvider> chat, QPointer<RoomProvider> rooms,
               QObject *parent = nullptr);

    // Camera or gallery: permission, then the mobile data warning, then the picker, then the send of
    // the kept copy as an "image" item.
    QCoro::Task<> pickImage(ImageSource source);
    // Any file, kept as a copy and sent as a "file" item. No warning and no permission.
    QCoro::Task<> pickFile();
    // A finished recording, stored as an "audio" item under its own path (not copied).
    QCoro::Task<> sendVoice(QString path);
    // Files dropped on the page or pasted: each regular file is kept as a copy and sent in order,
    // pictures as "image" items, everything else as "file" items, as the pickers would send them.
    QCoro::Task<> sendFiles(QStringList paths);
    // The local files of the data (sent as sendFiles does), else its picture (written as a PNG into
    // the temporary directory and sent as an "image" item). The data is read before this returns,
    // so it may go away afterwards.
    QCoro::Task<> pasteFrom(const QMimeData *mime);
    // Whether pasteFrom would send anything for this data.
    static bool canPaste(const QMimeData *mime);

    // Pictures by file name, or by content when the name does not tell.
    static bool isImageFile(const QString &path);
    // The warning shown before a picture is picked on mobile data: "취소" rejects, "계속" accepts.
    static MirelDialog *createDataWarningDialog(QWidget *page);

    QWidget *page() const { return m_page; }

Q_SIGNALS:
    // A media item was stored by one of the flows.
    void sent(const MemoItem &item);

private:
    QCoro::Task<> _handleMediaSelection(ImageSource source);
    QCoro::Task<> sendKept(QString path, QString type, QString placeholder);
    QCoro::Task<> sendPastedImage(QImage image);
    bool pageShown() const;

    QPointer<QWidget> m_page;
    QPointer<ChatProvider> m_chat;
    QPointer<RoomProvider> m_rooms;
};
