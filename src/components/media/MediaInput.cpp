/*
 * Runs each media flow as a QCoro coroutine that ends in a ChatProvider::sendMediaMessage call and
 * emits sent() with the stored item. Each flow holds a QPointer to itself. After every co_await it
 * checks that pointer and pageShown() again, because the page, the provider or this object can be
 * deleted while a dialog or picker waits. Picked, dropped and pasted files go through sendKept,
 * whose producer copies them with MediaUtil::persistFile. Voice recordings pass their path
 * unchanged. pasteFrom reads the clipboard data synchronously and only then hands back a task.
 */
#include "components/media/MediaInput.h"

#include "components/media/MediaPicker.h"
#include "core/AppPaths.h"
#include "platform/Haptics.h"
#include "platform/NetworkMedium.h"
#include "services/ChatProvider.h"
#include "ui/MirelDialog.h"
#include "ui/SnackBar.h"
#include "utils/MediaUtil.h"
#include "utils/PermissionService.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QMimeData>
#include <QMimeDatabase>
#include <QPushButton>
#include <QUrl>
#include <QtConcurrent>
#include <qcoro/qcorofuture.h>

namespace {
// Wraps a path in an already finished task, so a plain path fits the task-returning PathProducer.
QCoro::Task<QString> unchanged(QString path)
{
    co_return path;
}

// An already finished task, for pasteFrom when the data holds nothing to send.
QCoro::Task<> nothing()
{
    co_return;
}

// Keeps only local URLs that name existing regular files; remote URLs and directories are dropped.
// Null data gives an empty list.
QStringList localFiles(const QMimeData *mime)
{
    QStringList files;
    if (!mime || !mime->hasUrls())
        return files;
    for (const QUrl &url : mime->urls()) {
        if (url.isLocalFile() && QFileInfo(url.toLocalFile()).isFile())
            files << url.toLocalFile();
    }
    return files;
}

// Returns a null image for null data or data without a picture.
QImage imageOf(const QMimeData *mime)
{
    if (!mime || !mime->hasImage())
        return {};
    return qvariant_cast<QImage>(mime->imageData());
}
} // namespace

MediaInput::MediaInput(QWidget *page, QPointer<ChatProvider> chat, QPointer<RoomProvider> rooms,
                       QObject *parent)
    : QObject(parent), m_page(page), m_chat(std::move(chat)), m_rooms(std::move(rooms))
{}

bool MediaInput::pageShown() const
{
    // Both the page and the chat provider must still exist; the room provider may be gone.
    return m_page && m_chat;
}

bool MediaInput::isImageFile(const QString &path)
{
    // The database is built once and reused. For a name such as "photo.jpg" it answers
    // "image/jpeg", so the result is true; for "notes.txt" it answers "text/plain", so the result
    // is false.
    static const QMimeDatabase mimes;
    return mimes.mimeTypeForFile(path).name().startsWith(QLatin1String("image/"));
}

MirelDialog *MediaInput::createDataWarningDialog(QWidget *page)
{
    // The dialog is parented to the page and returned unshown; MirelDialog::ask shows it and waits
    // for the answer.
    auto *dialog = new MirelDialog(page);
    dialog->setObjectName(QStringLiteral("dataWarningDialog"));
    dialog->setCardColor(QColor(0x1A, 0x1A, 0x1A));
    dialog->setTitle(DataWarningTitle);
    dialog->setMessage(DataWarningText);
    QPushButton *cancel = dialog->addAction(QStringLiteral("취소"), MirelDialog::ActionStyle::Text);
    QPushButton *go = dialog->addAction(QStringLiteral("계속"), MirelDialog::ActionStyle::Accent);
    QObject::connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
    QObject::connect(go, &QPushButton::clicked, dialog, &QDialog::accept);
    return dialog;
}

QCoro::Task<> MediaInput::pickImage(ImageSource source)
{
    QPointer<MediaInput> self(this);
    const bool camera = source == ImageSource::Camera;
    bool granted = false;
    if (camera)
        granted = co_await PermissionService::checkCameraPermission();
    else
        granted = co_await PermissionService::checkPhotoPermission();
    // The permission prompt can take a long time, so the object and the page are checked again
    // before a snack bar is shown on the page.
    if (!self || !pageShown())
        co_return;
    if (!granted) {
        SnackBar::show(m_page, camera ? CameraDeniedText : PhotoDeniedText, SnackBar::Kind::Normal,
                       DeniedSnackMs);
        co_return;
    }
    co_await _handleMediaSelection(source);
}

QCoro::Task<> MediaInput::_handleMediaSelection(ImageSource source)
{
    QPointer<MediaInput> self(this);
    // The warning appears only on mobile data; on other networks the flow goes straight to the
    // picker.
    if (NetworkMedium::isMobileData() && pageShown()) {
        MirelDialog *dialog = createDataWarningDialog(m_page);
        const int answer = co_await MirelDialog::ask(dialog);
        // Cancelling, closing the dialog, or losing the page stops the flow before any picker
        // opens.
        if (!self || !pageShown() || answer != QDialog::Accepted)
            co_return;
    }
    const MediaPicker::Kind kind =
        source == ImageSource::Camera ? MediaPicker::Kind::Camera : MediaPicker::Kind::Gallery;
    const std::optional<QString> picked = co_await MediaPicker::pick(kind, m_page);
    // The picker gives nullopt when the user cancels; nothing is sent then.
    if (!self || !pageShown() || !picked)
        co_return;
    co_await sendKept(*picked, ItemType::Image, ImagePlaceholder);
}

QCoro::Task<> MediaInput::pickFile()
{
    QPointer<MediaInput> self(this);
    if (!pageShown())
        co_return;
    const std::optional<QString> picked = co_await MediaPicker::pick(MediaPicker::Kind::File, m_page);
    if (!self || !pageShown() || !picked)
        co_return;
    Haptics::mediumImpact();
    co_await sendKept(*picked, ItemType::File, FilePlaceholder);
}

QCoro::Task<> MediaInput::sendVoice(QString path)
{
    QPointer<MediaInput> self(this);
    // An empty path means no recording, so nothing is sent.
    if (!pageShown() || path.isEmpty())
        co_return;
    Haptics::mediumImpact();
    // The recording already lives in the data directory: its path is stored as it is.
    ChatProvider::PathProducer producer = [path]() { return unchanged(path); };
    const std::optional<MemoItem> item =
        co_await m_chat->sendMediaMessage(VoicePlaceholder, producer, m_rooms, ItemType::Audio);
    // The provider gives nullopt when the send fails; sent() is emitted only for a stored item.
    if (self && item)
        Q_EMIT sent(*item);
}

QCoro::Task<> MediaInput::sendFiles(QStringList paths)
{
    QPointer<MediaInput> self(this);
    QStringList files;
    // Non-regular paths are filtered out first, so the haptic only fires when something will
    // actually be sent.
    for (const QString &path : std::as_const(paths)) {
        if (QFileInfo(path).isFile())
            files << path;
    }
    if (files.isEmpty() || !pageShown())
        co_return;
    // One drop or paste is one user action, however many files it carries.
    Haptics::mediumImpact();
    // Each send is awaited before the next, so items are stored in the given order. The checks run
    // again before each file because the page may go away between sends.
    for (const QString &path : std::as_const(files)) {
        if (!self || !pageShown())
            co_return;
        // For example, "a.png" is sent as an "image" item with the image placeholder, and "b.pdf"
        // as a "file" item.
        const bool image = isImageFile(path);
        co_await sendKept(path, image ? ItemType::Image : ItemType::File,
                          image ? ImagePlaceholder : FilePlaceholder);
    }
}

bool MediaInput::canPaste(const QMimeData *mime)
{
    return !localFiles(mime).isEmpty() || !imageOf(mime).isNull();
}

QCoro::Task<> MediaInput::pasteFrom(const QMimeData *mime)
{
    // Not a coroutine itself: the clipboard's data is read now, before anything waits.
    const QStringList files = localFiles(mime);
    // When the data carries both files and a picture, the files win and the picture is ignored.
    if (!files.isEmpty())
        return sendFiles(files);
    const QImage image = imageOf(mime);
    if (!image.isNull())
        return sendPastedImage(image);
    return nothing();
}

QCoro::Task<> MediaInput::sendPastedImage(QImage image)
{
    QPointer<MediaInput> self(this);
    if (!pageShown())
        co_return;
    Haptics::mediumImpact();
    // The stamp includes milliseconds, so two pastes within the same second still get different
    // file names.
    const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd_HHmmss_zzz"));
    const QString path = QDir(AppPaths::tempDir()).filePath(QStringLiteral("pasted_%1.png").arg(stamp));
    // Encoding a screen-sized PNG takes a moment: off the UI thread.
    QFuture<bool> written = QtConcurrent::run([image, path]() { return image.save(path, "PNG"); });
    const bool ok = co_await written;
    // If the PNG could not be written, the flow stops without a message.
    if (!self || !pageShown() || !ok)
        co_return;
    co_await sendKept(path, ItemType::Image, ImagePlaceholder);
}

QCoro::Task<> MediaInput::sendKept(QString path, QString type, QString placeholder)
{
    QPointer<MediaInput> self(this);
    if (!pageShown())
        co_return;
    // The provider receives the producer and runs it itself; the copy is made there, not here.
    ChatProvider::PathProducer producer = [path]() { return MediaUtil::persistFile(path); };
    const std::optional<MemoItem> item =
        co_await m_chat->sendMediaMessage(placeholder, producer, m_rooms, type);
    if (self && item)
        Q_EMIT sent(*item);
}
