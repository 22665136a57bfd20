/*
 * Opens a picker and returns the chosen path, or nullopt on a cancel. The camera uses a
 * CameraCaptureDialog; the gallery and file pickers use a QFileDialog, and the gallery's is
 * filtered to image formats Qt can read. Tests can preset one answer with setNextPickForTesting;
 * the next pick() returns that answer without opening a dialog and clears it.
 */
#include "components/media/MediaPicker.h"
#include "ui/DialogRun.h"

#include "components/media/CameraCaptureDialog.h"

#include <QFileDialog>
#include <QFuture>
#include <QImageReader>
#include <QPointer>
#include <QPromise>
#include <QStandardPaths>
#include <algorithm>
#include <memory>
#include <qcoro/qcorofuture.h>

namespace {
// The outer optional says whether an answer is preset; the inner one is the answer itself, where
// nullopt stands for a cancel.
std::optional<std::optional<QString>> g_nextPick;

QString startDir(MediaPicker::Kind kind)
{
    const QString pictures = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
    // The gallery opens in the pictures folder when the platform has one; file picks, and
    // galleries without that folder, open in the home folder.
    if (kind == MediaPicker::Kind::Gallery && !pictures.isEmpty())
        return pictures;
    return QStandardPaths::writableLocation(QStandardPaths::HomeLocation);
}

QFileDialog *makeFileDialog(MediaPicker::Kind kind, QWidget *parent)
{
    const bool gallery = kind == MediaPicker::Kind::Gallery;
    auto *dialog = new QFileDialog(
        parent, gallery ? QStringLiteral("이미지 선택") : QStringLiteral("파일 선택"), startDir(kind));
    dialog->setObjectName(gallery ? QStringLiteral("galleryPicker") : QStringLiteral("filePicker"));
    // Exactly one file, and it must already exist.
    dialog->setFileMode(QFileDialog::ExistingFile);
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    if (gallery)
        dialog->setNameFilter(MediaPicker::imageFilter());
    return dialog;
}
} // namespace

QString MediaPicker::imageFilter()
{
    QStringList patterns;
    for (const QByteArray &format : QImageReader::supportedImageFormats())
        patterns << QStringLiteral("*.") + QString::fromLatin1(format).toLower();
    patterns.removeDuplicates();
    std::sort(patterns.begin(), patterns.end());
    return QStringLiteral("이미지 (%1);;모든 파일 (*)").arg(patterns.join(QLatin1Char(' ')));
}

QCoro::Task<std::optional<QString>> MediaPicker::pick(Kind kind, QWidget *parent)
{
    if (g_nextPick) {
        // A preset answer is consumed before the parent check, so it works even without a page.
        const std::optional<QString> answer = *g_nextPick;
        g_nextPick.reset();
        co_return answer;
    }
    if (!parent)
        co_return std::nullopt;

    if (kind == Kind::Camera) {
        // A QPointer, because the dialog may be deleted while its run is awaited.
        QPointer<CameraCaptureDialog> camera = new CameraCaptureDialog(parent);
        const int result = co_await runDialog(camera);
        // A rejected dialog, a deleted dialog, or an empty capture path all give nullopt.
        if (!camera || result != QDialog::Accepted || camera->capturedPath().isEmpty())
            co_return std::nullopt;
        co_return camera->capturedPath();
    }

    co_return co_await runFileDialog(makeFileDialog(kind, parent));
}

void MediaPicker::setNextPickForTesting(std::optional<QString> path)
{
    g_nextPick = std::move(path);
}

void MediaPicker::clearNextPickForTesting()
{
    g_nextPick.reset();
}

bool MediaPicker::hasNextPickForTesting()
{
    return g_nextPick.has_value();
}
