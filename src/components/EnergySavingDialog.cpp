/*
 * Builds a notice that a tap outside cannot dismiss, with its card colour picked from the theme at
 * construction. "다시 연결" starts the server and accepts the dialog; "닫기" rejects it. present shows
 * the notice only when no copy is already a direct child of the parent.
 */
#include "components/EnergySavingDialog.h"

#include "services/ConnectivityService.h"

#include <QPushButton>

EnergySavingDialog::EnergySavingDialog(QWidget *parent) : MirelDialog(parent)
{
    setObjectName(QStringLiteral("energySavingDialog"));
    setDismissible(false);
    setCardColor(isDark() ? QColor(0x1E, 0x1E, 0x1E) : QColor(Qt::white));
    setTitle(QStringLiteral("에너지 절약 모드"), QStringLiteral("battery_3_bar"));
    setMessage(QStringLiteral("PC 연결이 10분간 활성화되지 않아 배터리 보호를 위해 브릿지를 종료했습니다."));
    QPushButton *reconnect = addAction(QStringLiteral("다시 연결"), ActionStyle::Accent);
    QPushButton *close = addAction(QStringLiteral("닫기"));
    connect(reconnect, &QPushButton::clicked, this, [this]() {
        ConnectivityService::instance().startServer();
        accept();
    });
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
}

void EnergySavingDialog::present(QWidget *parent)
{
    // Further notifications while the notice is up would only stack copies of it.
    if (parent->findChild<EnergySavingDialog *>(QString(), Qt::FindDirectChildrenOnly))
        return;
    ask(new EnergySavingDialog(parent));
}
