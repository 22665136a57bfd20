/*
 * Opens a single-file JSON picker in the home folder and yields the chosen path, or nothing on
 * cancel. When a test answer is set, that answer is returned once instead.
 */
#include "components/BackupFilePicker.h"

#include "ui/DialogRun.h"

#include <QFileDialog>
#include <QStandardPaths>

namespace {
// Outer optional: whether a test answer is waiting. Inner optional: that answer, where nullopt
// means cancelled.
std::optional<std::optional<QString>> g_nextPick;
}

QCoro::Task<std::optional<QString>> BackupFilePicker::pick(QWidget *parent)
{
    if (g_nextPick) {
        const std::optional<QString> answer = *g_nextPick;
        g_nextPick.reset();
        co_return answer;
    }
    // With no parent, no dialog is opened and the pick counts as cancelled.
    if (!parent)
        co_return std::nullopt;
    auto *dialog = new QFileDialog(parent, QStringLiteral("백업 파일 선택"),
                                   QStandardPaths::writableLocation(QStandardPaths::HomeLocation),
                                   QStringLiteral("JSON (*.json)"));
    dialog->setObjectName(QStringLiteral("backupFilePicker"));
    dialog->setFileMode(QFileDialog::ExistingFile);
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    co_return co_await runFileDialog(dialog);
}

void BackupFilePicker::setNextPickForTesting(std::optional<QString> path)
{
    g_nextPick = std::move(path);
}

void BackupFilePicker::clearNextPickForTesting()
{
    g_nextPick.reset();
}
