#include "components/UpdateDialog.h"

#include "platform/ExternalOpener.h"
#include "services/UpdateService.h"
#include "ui/Fonts.h"
#include "utils/UrlUtil.h"

#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {
// A word wraps only at its ends; a run this long without a space gets break opportunities (zero
// width spaces) so it wraps inside the box instead of being cut off at its edge.
constexpr qsizetype kLongestRun = 30;

QString breakLongRuns(const QString &text)
{
    QString out;
    out.reserve(text.size() + text.size() / kLongestRun);
    qsizetype run = 0;
    for (const QChar c : text) {
        run = c.isSpace() ? 0 : run + 1;
        if (run > kLongestRun && !c.isLowSurrogate()) {
            out += QChar(0x200B);
            run = 1;
        }
        out += c;
    }
    return out;
}
} // namespace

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
    // The notes come from the server: shown as plain text (never as markup that could load
    // pictures or files), and in a box that scrolls once they are longer than a few lines.
    auto *notes = new QLabel(breakLongRuns(offer.notes));
    notes->setObjectName(QStringLiteral("updateNotes"));
    notes->setTextFormat(Qt::PlainText);
    notes->setWordWrap(true);
    notes->setFont(Fonts::inter(13));
    notes->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    notes->setStyleSheet(QStringLiteral("background: transparent; padding: 12px; color: palette(text);"));
    auto *box = new QScrollArea;
    box->setObjectName(QStringLiteral("updateNotesBox"));
    box->setWidget(notes);
    box->setWidgetResizable(true);
    box->setFrameShape(QFrame::NoFrame);
    box->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    box->setMaximumHeight(NotesMaxHeight);
    box->setStyleSheet(QStringLiteral("QScrollArea#updateNotesBox { background: rgba(158, 158, 158, 0.15); "
                                      "border-radius: 12px; } QScrollArea#updateNotesBox > QWidget > QWidget "
                                      "{ background: transparent; }"));
    layout->addWidget(lead);
    layout->addWidget(box);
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
