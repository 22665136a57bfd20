/*
 * Shows what is about to be shared and carries out the user's choice. present() is the entry,
 * installed as ShareSheet's presenter: a request without a file goes straight to the clipboard,
 * while a file request opens this dialog through MirelDialog::ask. Its result code picks copying
 * the path, saving a copy, or nothing. Saving asks for a target through askSavePath, then copyFile
 * writes it through a QSaveFile. Every outcome is reported in a snack bar on the page if that page
 * still exists.
 */
#include "ui/ShareSheetDialog.h"
#include "ui/DialogRun.h"

#include "core/ConsoleLog.h"
#include "ui/Fonts.h"
#include "ui/SnackBar.h"

#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QFuture>
#include <QGuiApplication>
#include <QLabel>
#include <QMimeData>
#include <QPromise>
#include <QPushButton>
#include <QSaveFile>
#include <QStandardPaths>
#include <QUrl>
#include <QVBoxLayout>
#include <memory>
#include <qcoro/qcorofuture.h>

namespace {
// A queued answer for the next askSavePath, used once and then cleared.
std::optional<QString> g_nextSavePath;

// Formats a colour for a style sheet, e.g. QColor(28, 28, 30) at alpha 0.6 gives "rgba(28, 28, 30,
// 0.600)".
QString css(const QColor &c)
{
    return QStringLiteral("rgba(%1, %2, %3, %4)")
        .arg(c.red())
        .arg(c.green())
        .arg(c.blue())
        .arg(QString::number(c.alphaF(), 'f', 3));
}

QLabel *makeLabel(const QString &text, const QFont &font, const QColor &color, const QString &name)
{
    // Created without a parent; the layout it is added to gives it one.
    auto *label = new QLabel(text);
    label->setObjectName(name);
    label->setFont(font);
    label->setWordWrap(true);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // The app's style sheet stops palette inheritance, so the colour is given to the label itself.
    label->setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(css(color)));
    return label;
}

} // namespace

QString ShareSheetDialog::textCopiedMessage()
{
    return QStringLiteral("공유할 내용이 클립보드에 복사되었습니다.");
}

QString ShareSheetDialog::pathCopiedMessage()
{
    return QStringLiteral("파일 경로가 클립보드에 복사되었습니다.");
}

QString ShareSheetDialog::savedMessage()
{
    return QStringLiteral("파일이 저장되었습니다.");
}

QString ShareSheetDialog::saveFailedMessage()
{
    return QStringLiteral("파일을 저장하지 못했습니다.");
}

ShareSheetDialog::ShareSheetDialog(const ShareRequest &request, QWidget *page)
    : MirelDialog(page), m_request(request)
{
    setObjectName(QStringLiteral("shareSheetDialog"));
    // Esc or a click outside rejects, and present() then ends without acting.
    setDismissible(true);
    setTitle(QStringLiteral("지식 공유"), QStringLiteral("ios_share"), QColor(0xFF, 0xC1, 0x07));

    const QColor card = cardColor();
    // A card with lightness below 128 counts as dark and gets near-white text; otherwise it gets
    // near-black text.
    const bool darkCard = card.lightness() < 128;
    const QColor text = darkCard ? QColor(0xF2, 0xF2, 0xF4) : QColor(0x1C, 0x1C, 0x1E);
    QColor faint = text;
    // The folder line uses the text colour at 60% opacity.
    faint.setAlphaF(0.6f);

    const QFileInfo info(request.filePath);
    auto *content = new QWidget;
    content->setObjectName(QStringLiteral("shareSheetContent"));
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    column->addWidget(makeLabel(info.fileName(), Fonts::inter(15, QFont::DemiBold), text,
                                QStringLiteral("shareSheetFileName")));
    column->addWidget(makeLabel(QDir::toNativeSeparators(info.absolutePath()), Fonts::inter(12), faint,
                                QStringLiteral("shareSheetFolder")));
    // The share text is shown only when the request has some.
    if (!request.text.isEmpty()) {
        column->addSpacing(8);
        column->addWidget(makeLabel(request.text, Fonts::inter(13), text, QStringLiteral("shareSheetText")));
    }
    setContentWidget(content);

    QPushButton *close = addAction(QStringLiteral("닫기"));
    close->setObjectName(QStringLiteral("shareSheetClose"));
    QPushButton *copy = addAction(QStringLiteral("경로 복사"));
    copy->setObjectName(QStringLiteral("shareSheetCopyPath"));
    QPushButton *save = addAction(QStringLiteral("다른 이름으로 저장"), true);
    save->setObjectName(QStringLiteral("shareSheetSave"));
    // Each button ends the dialog with its own result code; present() acts only on CopyPath or
    // SaveCopy.
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    connect(copy, &QPushButton::clicked, this, [this]() { done(CopyPath); });
    connect(save, &QPushButton::clicked, this, [this]() { done(SaveCopy); });
}

void ShareSheetDialog::install()
{
    // An existing presenter is kept, so calling install() again changes nothing.
    if (ShareSheet::hasPresenter())
        return;
    ShareSheet::setPresenter(
        [](QWidget *origin, const ShareRequest &request) { present(QPointer<QWidget>(origin), request); });
}

void ShareSheetDialog::setNextSavePathForTesting(std::optional<QString> path)
{
    g_nextSavePath = std::move(path);
}

// Parameters are taken by value because the coroutine outlives its caller's arguments. The
// QPointer becomes null if the page is destroyed while the dialog or file picker is open.
QCoro::Task<> ShareSheetDialog::present(QPointer<QWidget> page, ShareRequest request)
{
    QClipboard *clipboard = QGuiApplication::clipboard();
    // A request without a file is not shown in a dialog: its text is copied at once.
    if (!request.isFile()) {
        // The clipboard may be unavailable (null); the snack bar is still shown.
        if (clipboard)
            clipboard->setText(request.text);
        if (page)
            SnackBar::show(page, textCopiedMessage());
        co_return;
    }

    auto *dialog = new ShareSheetDialog(request, page);
    const int choice = co_await MirelDialog::ask(dialog);
    if (choice == CopyPath) {
        if (clipboard) {
            // The data carries both the plain path and a file URL, so it pastes into text fields
            // and into places that take files; setMimeData hands it to the clipboard.
            auto *mime = new QMimeData;
            mime->setText(request.filePath);
            mime->setUrls({QUrl::fromLocalFile(request.filePath)});
            clipboard->setMimeData(mime);
        }
        if (page)
            SnackBar::show(page, pathCopiedMessage());
        co_return;
    }
    if (choice != SaveCopy)
        co_return;

    const QString downloads = QStandardPaths::writableLocation(QStandardPaths::DownloadLocation);
    // The suggestion is the file's name in Downloads, or in the home folder when no Downloads
    // location exists, e.g. report.pdf becomes Downloads/report.pdf.
    const QString suggested = QDir(downloads.isEmpty() ? QDir::homePath() : downloads)
                                  .filePath(QFileInfo(request.filePath).fileName());
    const QString target = co_await askSavePath(page, suggested);
    // An empty path means the save was cancelled, so no snack bar is shown.
    if (target.isEmpty())
        co_return;
    const bool saved = copyFile(request.filePath, target);
    if (page)
        SnackBar::show(page, saved ? savedMessage() : saveFailedMessage(),
                       saved ? SnackBar::Kind::Success : SnackBar::Kind::Error);
}

QCoro::Task<QString> ShareSheetDialog::askSavePath(QPointer<QWidget> page, QString suggested)
{
    // A queued answer is returned without opening any dialog.
    if (g_nextSavePath) {
        const QString answer = *g_nextSavePath;
        g_nextSavePath.reset();
        co_return answer;
    }
    // With the page gone there is nothing to show the picker over; this counts as cancelled.
    if (!page)
        co_return QString();
    auto *dialog = new QFileDialog(page, QStringLiteral("다른 이름으로 저장"));
    dialog->setObjectName(QStringLiteral("shareSaveDialog"));
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    dialog->setFileMode(QFileDialog::AnyFile);
    dialog->selectFile(suggested);
    // A picker that ends without a choice gives no value, which becomes an empty path.
    const std::optional<QString> chosen = co_await runFileDialog(dialog);
    co_return chosen.value_or(QString());
}

bool ShareSheetDialog::copyFile(const QString &from, const QString &to)
{
    // Saving a file onto itself copies nothing; success then only means the source is a regular
    // file.
    if (QFileInfo(from).absoluteFilePath() == QFileInfo(to).absoluteFilePath())
        return QFileInfo(from).isFile();
    QFile source(from);
    if (!source.open(QIODevice::ReadOnly)) {
        ConsoleLog::debug(QStringLiteral("Share save failed: ") + source.errorString());
        return false;
    }
    // The copy grows in a temporary file beside the target and replaces it only once it is whole,
    // so a missing source, a full disk or a read error never costs the file that was there.
    QSaveFile target(to);
    if (!target.open(QIODevice::WriteOnly)) {
        ConsoleLog::debug(QStringLiteral("Share save failed: ") + target.errorString());
        return false;
    }
    // Copies in 1 MiB chunks rather than reading the whole file into memory.
    constexpr qint64 chunkSize = 1 << 20;
    while (!source.atEnd()) {
        const QByteArray chunk = source.read(chunkSize);
        // An empty read with an error stops the loop; the check after the loop then reports it.
        if (chunk.isEmpty() && source.error() != QFileDevice::NoError)
            break;
        // A short write stops the copy; the target's error state is checked below.
        if (target.write(chunk) != chunk.size())
            break;
    }
    if (source.error() != QFileDevice::NoError || target.error() != QFileDevice::NoError) {
        ConsoleLog::debug(QStringLiteral("Share save failed: ") + (source.error() != QFileDevice::NoError
                                                                       ? source.errorString()
                                                                       : target.errorString()));
        // Discards the temporary file, so a file already at the target stays as it was.
        target.cancelWriting();
        return false;
    }
    // Commit moves the finished temporary file over the target; if that fails, the old file is
    // also left in place.
    if (!target.commit()) {
        ConsoleLog::debug(QStringLiteral("Share save failed: ") + target.errorString());
        return false;
    }
    return true;
}
