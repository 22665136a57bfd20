/*
 * Tells why the store cannot be used, reading everything from a StoreHealth. The labels are made
 * once; refresh fills them either for an open error or for a store locked by another program, and
 * an open error wins when both hold. Each change from the health object refreshes the labels and
 * then re-emits changed. The retry button forwards its click as retryRequested and is shown only
 * for an open error. When there is no problem, refresh leaves the last texts in place.
 */
#include "components/StoreProblemView.h"

#include "database/MirelDatabase.h"
#include "database/StoreHealth.h"
#include "ui/Fonts.h"
#include "ui/Icons.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
const QColor kMuted(0x75, 0x75, 0x75);
const QColor kError(0xCF, 0x66, 0x79);
const QColor kAmber(0xFF, 0xB3, 0x00);

// The reason and advice lines shown for one kind of open error.
struct Words
{
    QString reason;
    QString advice;
};

// The damaged, newer-schema and unrecognised cases prefix their advice with a note that the file
// was left untouched; CannotOpen falls out of the switch to the shared fallback, which also
// catches any unlisted kind.
Words wordsFor(const StoreOpenError &e)
{
    const QString kept = QStringLiteral("파일은 그대로 두었습니다. ");
    switch (e.kind()) {
    case StoreOpenError::Kind::Damaged:
        return {QStringLiteral("이 파일은 미렐메모 저장소가 아니거나 손상되었습니다."),
                kept + QStringLiteral("백업에서 복원하거나, 이 파일을 다른 곳으로 옮긴 뒤 다시 시도하면 새 "
                                      "저장소로 시작합니다.")};
    case StoreOpenError::Kind::ReadOnly:
        return {QStringLiteral("저장소 파일이 읽기 전용이라 기록할 수 없습니다."),
                QStringLiteral("파일과 그 폴더에 쓰기 권한을 준 뒤 다시 시도하세요.")};
    // For a file version of 7 and a schemaVersion of 5, the reason names both numbers and the
    // advice asks for an app that reads version 7.
    case StoreOpenError::Kind::NewerSchema:
        return {
            QStringLiteral("이 저장소는 더 새로운 버전의 미렐메모가 만든 것입니다 (저장소 버전 %1, 이 앱은 "
                           "버전 %2까지 읽습니다).")
                .arg(e.fileVersion())
                .arg(MirelDatabase::schemaVersion),
            kept + QStringLiteral("저장소 버전 %1을 읽을 수 있는 최신 미렐메모로 업데이트하세요.")
                       .arg(e.fileVersion())};
    case StoreOpenError::Kind::Unrecognised:
        // section(": ", 1) keeps everything after the first ": ", so a detail "unknown tables: a,
        // b" yields "a, b"; a detail without that separator yields an empty list.
        return {QStringLiteral("이 파일에는 미렐메모가 알지 못하는 표가 있습니다: ") +
                    e.detail().section(QStringLiteral(": "), 1),
                kept + QStringLiteral("다른 데이터 폴더(--data-dir)를 지정하거나 이 파일을 옮긴 뒤 다시 "
                                      "시도하세요.")};
    case StoreOpenError::Kind::CannotOpen:
        break;
    }
    // The raw detail is appended unchanged, whatever it says.
    return {QStringLiteral("저장소 파일을 열 수 없습니다: ") + e.detail(),
            QStringLiteral("이 경로에 폴더나 접근할 수 없는 파일이 있지 않은지 확인한 뒤 다시 시도하세요.")};
}

// Centred, wrapped label; the colour goes through a style sheet as its #rrggbb name.
QLabel *textLabel(const QString &name, qreal size, int weight, const QColor &color)
{
    auto *label = new QLabel;
    label->setObjectName(name);
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    label->setFont(Fonts::inter(size, weight));
    label->setStyleSheet(QStringLiteral("color: %1;").arg(color.name()));
    return label;
}
} // namespace

StoreProblemView::StoreProblemView(StoreHealth *health, QWidget *parent)
    : QWidget(parent), m_health(health), m_icon(new QLabel),
      m_title(textLabel(QStringLiteral("storeProblemTitle"), 18, QFont::Bold, QColor(0x42, 0x42, 0x42))),
      m_reason(textLabel(QStringLiteral("storeProblemReason"), 14, QFont::Normal, QColor(0x42, 0x42, 0x42))),
      m_path(textLabel(QStringLiteral("storeProblemPath"), 12, QFont::Normal, kMuted)),
      m_advice(textLabel(QStringLiteral("storeProblemAdvice"), 13, QFont::Normal, kMuted)),
      m_retry(new QPushButton(QStringLiteral("다시 시도")))
{
    setObjectName(QStringLiteral("storeProblemView"));
    m_icon->setAlignment(Qt::AlignCenter);
    // The path can be selected so the user can copy it.
    m_path->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_retry->setObjectName(QStringLiteral("storeProblemRetry"));
    m_retry->setCursor(Qt::PointingHandCursor);
    m_retry->setFont(Fonts::inter(14, QFont::DemiBold));
    m_retry->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: black; border: none; "
                                          "border-radius: 18px; padding: 8px 28px; }")
                               .arg(kAmber.name()));
    // Signal-to-signal: the view does nothing itself on retry; whoever listens decides.
    connect(m_retry, &QPushButton::clicked, this, &StoreProblemView::retryRequested);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(32, 24, 32, 24);
    layout->setSpacing(10);
    // The stretches above and below centre the block vertically.
    layout->addStretch(1);
    layout->addWidget(m_icon);
    layout->addSpacing(6);
    layout->addWidget(m_title);
    layout->addWidget(m_reason);
    layout->addWidget(m_path);
    layout->addSpacing(4);
    layout->addWidget(m_advice);
    layout->addSpacing(10);
    layout->addWidget(m_retry, 0, Qt::AlignHCenter);
    layout->addStretch(1);

    // Without a health object hasProblem stays false and the labels stay empty.
    if (m_health)
        connect(m_health, &StoreHealth::changed, this, [this]() {
            refresh();
            Q_EMIT changed();
        });
    refresh();
}

bool StoreProblemView::hasProblem() const
{
    // The QPointer turns null once the health object is destroyed, which also counts as no
    // problem.
    return m_health && (m_health->openError() || m_health->isBusy());
}

QString StoreProblemView::busyTitle()
{
    return QStringLiteral("저장소가 사용 중입니다");
}

QString StoreProblemView::openFailedTitle()
{
    return QStringLiteral("저장소를 열 수 없습니다");
}

void StoreProblemView::refresh()
{
    // With no problem nothing is rewritten; the room list hides the view in that state.
    if (!hasProblem())
        return;
    const std::optional<StoreOpenError> &error = m_health->openError();
    // The open error is checked first, so it outranks a busy store.
    if (error) {
        const Words words = wordsFor(*error);
        m_icon->setPixmap(Icons::pixmap(QStringLiteral("error_outline"), kError, 56));
        m_title->setText(openFailedTitle());
        m_reason->setText(words.reason);
        m_path->setText(error->path());
        m_advice->setText(words.advice);
        m_retry->show();
        return;
    }
    m_icon->setPixmap(Icons::pixmap(QStringLiteral("hourglass_empty"), kAmber, 56));
    m_title->setText(busyTitle());
    m_reason->setText(QStringLiteral("다른 프로그램(백업 도구 등)이 저장소 파일을 잠그고 있습니다."));
    m_path->setText(m_health->databasePath());
    m_advice->setText(
        QStringLiteral("잠금이 풀리면 저절로 이어집니다. 그 프로그램의 작업이 끝나기를 기다리거나 "
                       "프로그램을 닫아 주세요."));
    // While the store is busy the retry button is hidden.
    m_retry->hide();
}
