/*
 * Makes a QDialog awaitable. runDialog completes a shared QPromise from either finished or
 * destroyed, whichever comes first. runFileDialog awaits that result and reads the selection
 * before the deferred delete runs.
 */
#include "ui/DialogRun.h"

#include <QDialog>
#include <QFileDialog>
#include <QFuture>
#include <QPointer>
#include <QPromise>
#include <memory>
#include <qcoro/qcorofuture.h>

QCoro::Task<int> runDialog(QDialog *dialog)
{
    auto promise = std::make_shared<QPromise<int>>();
    promise->start();
    QFuture<int> outcome = promise->future();
    // Both connections hold the promise, so it is shared. The isFinished check turns the second
    // signal into a no-op, for example destroyed arriving after finished.
    const auto settle = [promise](int result) {
        if (promise->future().isFinished())
            return;
        promise->addResult(result);
        promise->finish();
    };
    QObject::connect(dialog, &QDialog::finished, dialog, settle);
    QObject::connect(dialog, &QObject::destroyed, [settle]() { settle(QDialog::Rejected); });
    QPointer<QDialog> guard(dialog);
    dialog->open();
    const int result = co_await outcome;
    // The guard is null when the dialog was destroyed while the coroutine was waiting.
    if (guard)
        guard->deleteLater();
    co_return result;
}

QCoro::Task<std::optional<QString>> runFileDialog(QFileDialog *dialog)
{
    QPointer<QFileDialog> guard(dialog);
    const int result = co_await runDialog(dialog);
    // The dialog is deleted later, so its selection can still be read here.
    if (!guard || result != QDialog::Accepted)
        co_return std::nullopt;
    const QStringList files = guard->selectedFiles();
    if (files.isEmpty() || files.first().isEmpty())
        co_return std::nullopt;
    co_return files.first();
}
