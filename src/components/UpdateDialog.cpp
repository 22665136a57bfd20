#include "components/UpdateDialog.h"

#include "platform/ExternalOpener.h"
#include "services/UpdateService.h"
#include "ui/Fonts.h"
#include "utils/UrlUtil.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

UpdateDialog::UpdateDialog(const UpdateOffer &offer, QWidget *parent) : MirelDialog(parent)
{
    setObjectName(QStringLiteral("updateDialog"));
    setDismissible(false);
    setTitle(QStringLiteral("새 버전 출시 (v") + offer.version + QStringLiteral(")"),
             QStringLiteral("system_update"), QColor(0xFF, 0xC1, 0x07));

    auto *content = new QWidget;
    auto *layout = new QVBoxLayout(content);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);
    auto *lead = new QLabel(QStringLiteral("미렐메모의 최신 버전이 준비되었습니다."));
    lead->setObjectName(QStringLiteral("updateLead"));
    lead->setWordWrap(true);
    lead->setFont(Fonts::inter(14));
    lead->setStyleSheet(QStringLiteral("color: #8E8E93;"));
    auto *notes = new QLabel(offer.notes);
    notes->setObjectName(QStringLiteral("updateNotes"));
    notes->setWordWrap(true);
    notes->setFont(Fonts::inter(13));
    notes->setStyleSheet(QStringLiteral(
        "background: rgba(158, 158, 158, 0.15); border-radius: 12px; padding: 12px; color: palette(text);"));
    layout->addWidget(lead);
    layout->addWidget(notes);
    setContentWidget(content);

    QPushButton *later = addAction(QStringLiteral("나중에"));
    later->setObjectName(QStringLiteral("updateLater"));
    QPushButton *now = addAction(QStringLiteral("지금 업데이트"), true);
    now->setObjectName(QStringLiteral("updateNow"));
    connect(later, &QPushButton::clicked, this, &QDialog::reject);
    const QString address = offer.downloadUrl;
    connect(now, &QPushButton::clicked, this, [this, address]() {
        // An address the platform cannot open just closes the dialog; only web pages are opened.
        const QUrl url(address, QUrl::StrictMode);
        if (UrlUtil::isWebAddress(url))
            ExternalOpener::openUrl(url);
        accept();
    });
}

void UpdateDialog::present(const UpdateOffer &offer, QWidget *parent)
{
    ask(new UpdateDialog(offer, parent));
}
