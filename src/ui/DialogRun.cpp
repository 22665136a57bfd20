#include "ui/DialogRun.h"

#include <QDialog>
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
    if (guard)
        guard->deleteLater();
    co_return result;
}
