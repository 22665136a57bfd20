/*
 * Runs the vault-lock settings: each tile starts a flow of PIN or question dialogs, and every
 * stored value is read and written through SecurityService. beginFlow sets m_busy so only one flow
 * runs at a time. Each flow clears the flag with endFlow when cancelled, refused or failed, or
 * through finishFlow after a successful write, which first rereads both status flags. refresh
 * turns those flags into the subtitles, the switch position and whether the change tile is shown.
 * Each coroutine holds a QPointer to the screen and stops touching it if the screen is destroyed
 * during an await.
 */
#include "screens/SecuritySettingsScreen.h"

#include "components/PinDialog.h"
#include "components/SecurityQuestionDialog.h"
#include "components/SettingsTileBrick.h"
#include "core/ConsoleLog.h"
#include "platform/Haptics.h"
#include "services/SecurityService.h"
#include "ui/AppBar.h"
#include "ui/Fonts.h"
#include "ui/Navigator.h"
#include "ui/SnackBar.h"

#include <QLabel>
#include <QPointer>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
const QString kVerifyTitle = QStringLiteral("본인 확인");
const QString kVerifyMessage = QStringLiteral("현재 사용 중인\n비밀번호를 입력하세요.");
const QString kWrongCurrent = QStringLiteral("기존 비밀번호가 일치하지 않습니다.");
const QString kConfirmMessage = QStringLiteral("확인을 위해\n한 번 더 입력해 주세요.");
const QString kSetupTitle = QStringLiteral("비밀번호 설정");
const QString kSetupMessage = QStringLiteral("보관소 잠금에 사용할\n4자리 숫자를 입력하세요.");
const QString kSetupConfirmTitle = QStringLiteral("비밀번호 확인");
const QString kNewTitle = QStringLiteral("새 비밀번호 설정");
const QString kNewMessage = QStringLiteral("변경할 신규 비밀번호\n4자리를 입력하세요.");
const QString kNewConfirmTitle = QStringLiteral("새 비밀번호 확인");
} // namespace

SecuritySettingsScreen::SecuritySettingsScreen(QWidget *parent)
    : QWidget(parent), m_appBar(new AppBar(this)),
      m_passcodeTile(new SettingsTileBrick(QStringLiteral("lock"), QStringLiteral("보관소 비밀번호"),
                                           QStringLiteral("설정된 비밀번호가 없습니다"), true)),
      m_changeTile(new SettingsTileBrick(QStringLiteral("vpn_key"), QStringLiteral("비밀번호 변경"),
                                         QStringLiteral("기존 비밀번호를 새 번호로 바꿉니다"))),
      m_questionTile(new SettingsTileBrick(QStringLiteral("help_outline"),
                                           QStringLiteral("비밀번호 복구 질문"),
                                           QStringLiteral("분실을 대비해 질문을 등록하세요"))),
      m_biometricsTile(
          new SettingsTileBrick(QStringLiteral("fingerprint"), QStringLiteral("생체 인증 사용 (추후 추가)"),
                                QStringLiteral("지문 또는 FaceID로 더 빠르게 잠금을 해제할 수 있습니다"))),
      m_note(new QLabel(
          QStringLiteral("※ 비밀번호를 분실할 경우 잠긴 보관소의 내용을 확인할 수 없으니 주의해 주세요.")))
{
    setObjectName(QStringLiteral("securitySettingsScreen"));
    QToolButton *back = m_appBar->createIconButton(QStringLiteral("arrow_back"), QStringLiteral("뒤로"),
                                                   QStringLiteral("backButton"));
    m_appBar->setLeading(back);
    m_appBar->setCentered(false);
    m_appBar->setTitle(QStringLiteral("보안 및 잠금 설정"));
    connect(back, &QToolButton::clicked, this, [this]() {
        Haptics::lightImpact();
        if (Navigator *nav = Navigator::of(this))
            nav->pop();
    });

    m_passcodeTile->setObjectName(QStringLiteral("passcodeTile"));
    m_passcodeTile->switchButton()->setObjectName(QStringLiteral("passcodeSwitch"));
    m_changeTile->setObjectName(QStringLiteral("changePasscodeTile"));
    m_questionTile->setObjectName(QStringLiteral("securityQuestionTile"));
    m_biometricsTile->setObjectName(QStringLiteral("biometricsTile"));
    // Hidden until the status says a passcode exists; from then on refresh sets its visibility.
    m_changeTile->hide();
    m_note->setObjectName(QStringLiteral("securityNote"));
    m_note->setWordWrap(true);
    m_note->setFont(Fonts::inter(12));
    m_note->setStyleSheet(QStringLiteral("color: #E53935; background: transparent;"));

    auto *list = new QWidget;
    list->setObjectName(QStringLiteral("securityList"));
    auto *column = new QVBoxLayout(list);
    column->setContentsMargins(0, 8, 0, 24);
    column->setSpacing(0);
    column->addWidget(sectionHeader(QStringLiteral("비밀번호 설정")));
    column->addWidget(m_passcodeTile);
    column->addWidget(m_changeTile);
    column->addWidget(m_questionTile);
    column->addWidget(sectionHeader(QStringLiteral("추가 보안")));
    column->addWidget(m_biometricsTile);
    auto *noteBox = new QWidget;
    auto *noteLayout = new QVBoxLayout(noteBox);
    noteLayout->setContentsMargins(24, 24, 24, 0);
    noteLayout->addWidget(m_note);
    column->addWidget(noteBox);
    column->addStretch(1);

    auto *scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("securityScroll"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setWidget(list);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->viewport()->setAutoFillBackground(false);
    list->setAutoFillBackground(false);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_appBar);
    layout->addWidget(scroll, 1);

    // The switch only asks for a change, through switchRequested; a tap elsewhere on the tile is
    // the plain clicked signal and goes to onPasscodeTap.
    connect(m_passcodeTile, &SettingsTileBrick::switchRequested, this,
            &SecuritySettingsScreen::onPasscodeSwitch);
    connect(m_passcodeTile, &QAbstractButton::clicked, this, &SecuritySettingsScreen::onPasscodeTap);
    connect(m_changeTile, &QAbstractButton::clicked, this, [this]() {
        Haptics::lightImpact();
        if (beginFlow())
            _changePasscode();
    });
    connect(m_questionTile, &QAbstractButton::clicked, this, [this]() {
        Haptics::lightImpact();
        if (beginFlow())
            _setupSecurityQuestion();
    });
    connect(m_biometricsTile, &QAbstractButton::clicked, this, [this]() {
        Haptics::lightImpact();
        // This tile starts no flow, so it does not take the busy flag.
        snack(QStringLiteral("생체 인증 기능은 추후 업데이트를 통해 제공될 예정입니다."));
    });

    // refresh shows the no-passcode state at once from the default false flags; _checkStatus
    // replaces it when the asynchronous read returns.
    refresh();
    _checkStatus();
}

QWidget *SecuritySettingsScreen::sectionHeader(const QString &text)
{
    auto *label = new QLabel(text);
    label->setObjectName(QStringLiteral("sectionHeader"));
    label->setFont(Fonts::outfit(14, QFont::Bold));
    // Each call creates a new label, which gets its parent when the caller adds it to a layout.
    label->setStyleSheet(
        QStringLiteral("color: #FFB300; background: transparent; padding: 20px 24px 8px 24px;"));
    return label;
}

void SecuritySettingsScreen::refresh()
{
    m_passcodeTile->setSubtitle(_hasPasscode ? QStringLiteral("현재 비밀번호가 설정되어 있습니다")
                                             : QStringLiteral("설정된 비밀번호가 없습니다"));
    // This is what moves the switch after a flow, because onPasscodeSwitch never flips it itself.
    m_passcodeTile->setSwitchOn(_hasPasscode);
    m_changeTile->setVisible(_hasPasscode);
    m_questionTile->setSubtitle(_hasSecurityQuestion ? QStringLiteral("이미 복구 질문이 등록되어 있습니다")
                                                     : QStringLiteral("분실을 대비해 질문을 등록하세요"));
}

void SecuritySettingsScreen::snack(const QString &text, bool error)
{
    SnackBar::show(this, text, error ? SnackBar::Kind::Error : SnackBar::Kind::Normal, SnackMs);
}

void SecuritySettingsScreen::reportStoreFailure(const std::exception &error)
{
    ConsoleLog::debug(QStringLiteral("Security settings error: ") + QString::fromUtf8(error.what()));
    snack(QStringLiteral("보안 설정을 읽거나 저장하지 못했습니다."), true);
}

bool SecuritySettingsScreen::beginFlow()
{
    // Busy means a dialog or store call from an earlier flow is still pending, and the caller then
    // returns without doing anything.
    if (m_busy)
        return false;
    m_busy = true;
    return true;
}

void SecuritySettingsScreen::onPasscodeSwitch(bool on)
{
    Haptics::lightImpact();
    // The switch keeps showing the stored state; only the flow's outcome moves it.
    if (!beginFlow())
        return;
    // The requested state picks the flow. Turning on sets a new passcode; turning off verifies the
    // current one and then clears it.
    if (on)
        _setupPasscode();
    else
        _clearPasscode();
}

void SecuritySettingsScreen::onPasscodeTap()
{
    Haptics::lightImpact();
    if (!beginFlow())
        return;
    // With a passcode stored, a tap changes it; without one, a tap sets one up, matching what the
    // switch offers.
    if (_hasPasscode)
        _changePasscode();
    else
        _setupPasscode();
}

QCoro::Task<> SecuritySettingsScreen::_checkStatus()
{
    QPointer<SecuritySettingsScreen> self(this);
    bool passcode = false;
    bool question = false;
    // The two reads run one after the other. If either throws, neither flag changes,
    // m_statusLoaded keeps its value and statusChanged is not emitted.
    try {
        passcode = co_await SecurityService::instance().hasPasscode();
        question = co_await SecurityService::instance().hasSecurityQuestion();
    } catch (const std::exception &e) {
        if (self)
            reportStoreFailure(e);
        co_return;
    }
    if (!self)
        co_return;
    // The flags are written only after both reads succeed, so the screen never mixes one new value
    // with one old value.
    _hasPasscode = passcode;
    _hasSecurityQuestion = question;
    m_statusLoaded = true;
    refresh();
    Q_EMIT statusChanged();
}

QCoro::Task<std::optional<QString>> SecuritySettingsScreen::_showPinDialog(QString title, QString message)
{
    // heavyImpact, not the lightImpact used for taps, each time a PIN dialog opens.
    Haptics::heavyImpact();
    co_return co_await PinDialog::ask(this, title, message);
}

QCoro::Task<std::optional<QString>>
SecuritySettingsScreen::askNewPasscode(QString title, QString message, QString confirmTitle, QString mismatch)
{
    QPointer<SecuritySettingsScreen> self(this);
    const std::optional<QString> first = co_await _showPinDialog(title, message);
    // The first entry must be exactly PinDialog::MaxLength characters; a shorter one ends the ask
    // quietly, with no snack. The confirmation needs no length check of its own because it must
    // equal the first entry.
    if (!self || !first || first->size() != PinDialog::MaxLength)
        co_return std::nullopt;
    const std::optional<QString> second = co_await _showPinDialog(confirmTitle, kConfirmMessage);
    if (!self || !second)
        co_return std::nullopt;
    // For example, "1234" then "1243" differ, so the caller's mismatch text is shown and nothing
    // is returned; every caller treats that like a cancel and ends the flow.
    if (*first != *second) {
        snack(mismatch, true);
        co_return std::nullopt;
    }
    co_return first;
}

QCoro::Task<bool> SecuritySettingsScreen::verifyCurrentPasscode()
{
    QPointer<SecuritySettingsScreen> self(this);
    const std::optional<QString> current = co_await _showPinDialog(kVerifyTitle, kVerifyMessage);
    if (!self || !current)
        co_return false;
    // verifyPasscode may throw, and there is no catch here, so the error reaches the try block in
    // _changePasscode or _clearPasscode.
    const bool ok = co_await SecurityService::instance().verifyPasscode(*current);
    if (self && !ok)
        snack(kWrongCurrent, true);
    co_return ok;
}

QCoro::Task<> SecuritySettingsScreen::finishFlow(QString done)
{
    QPointer<SecuritySettingsScreen> self(this);
    // The status is reread even after a successful write, so the switch and tiles show what the
    // store holds. The flow is then ended and `done` is shown whether or not that read succeeded.
    co_await _checkStatus();
    if (!self)
        co_return;
    endFlow();
    snack(done);
}

QCoro::Task<> SecuritySettingsScreen::_setupPasscode()
{
    QPointer<SecuritySettingsScreen> self(this);
    const std::optional<QString> chosen =
        co_await askNewPasscode(kSetupTitle, kSetupMessage, kSetupConfirmTitle,
                                QStringLiteral("비밀번호가 일치하지 않습니다. 다시 시도해 주세요."));
    if (!self)
        co_return;
    // A cancel, a short entry or a mismatch all arrive here as an empty result and end the flow
    // without touching the store.
    if (!chosen) {
        endFlow();
        co_return;
    }
    // Only the store write is inside try; askNewPasscode calls no SecurityService method.
    try {
        co_await SecurityService::instance().setPasscode(*chosen);
    } catch (const std::exception &e) {
        if (self) {
            endFlow();
            reportStoreFailure(e);
        }
        co_return;
    }
    if (self)
        co_await finishFlow(QStringLiteral("비밀번호가 안전하게 설정되었습니다."));
}

QCoro::Task<> SecuritySettingsScreen::_changePasscode()
{
    QPointer<SecuritySettingsScreen> self(this);
    // One try covers both the check of the old passcode and the new write, so a failure in either
    // is reported the same way and ends the flow.
    try {
        const bool verified = co_await verifyCurrentPasscode();
        if (!self)
            co_return;
        if (!verified) {
            endFlow();
            co_return;
        }
        const std::optional<QString> next =
            co_await askNewPasscode(kNewTitle, kNewMessage, kNewConfirmTitle,
                                    QStringLiteral("신규 비밀번호가 일치하지 않습니다. 다시 시도해 주세요."));
        if (!self)
            co_return;
        if (!next) {
            endFlow();
            co_return;
        }
        // The new passcode replaces the old one through the same setPasscode call used for a first
        // setup.
        co_await SecurityService::instance().setPasscode(*next);
    } catch (const std::exception &e) {
        if (self) {
            endFlow();
            reportStoreFailure(e);
        }
        co_return;
    }
    if (self)
        co_await finishFlow(QStringLiteral("비밀번호가 성공적으로 변경되었습니다."));
}

QCoro::Task<> SecuritySettingsScreen::_clearPasscode()
{
    QPointer<SecuritySettingsScreen> self(this);
    try {
        // Clearing requires the current passcode first; a cancel or a wrong entry ends the flow
        // with the switch still on.
        const bool verified = co_await verifyCurrentPasscode();
        if (!self)
            co_return;
        if (!verified) {
            endFlow();
            co_return;
        }
        co_await SecurityService::instance().clearPasscode();
    } catch (const std::exception &e) {
        if (self) {
            endFlow();
            reportStoreFailure(e);
        }
        co_return;
    }
    if (self)
        co_await finishFlow(QStringLiteral("비밀번호가 해제되었습니다."));
}

QCoro::Task<> SecuritySettingsScreen::_setupSecurityQuestion()
{
    QPointer<SecuritySettingsScreen> self(this);
    // The dialog returns the question and the answer together, or nothing when cancelled; in that
    // case the flow ends and nothing is stored.
    const std::optional<SecurityQuestionDialog::Answer> saved = co_await SecurityQuestionDialog::ask(this);
    if (!self)
        co_return;
    if (!saved) {
        endFlow();
        co_return;
    }
    try {
        co_await SecurityService::instance().setSecurityQuestion(saved->question, saved->answer);
    } catch (const std::exception &e) {
        if (self) {
            endFlow();
            reportStoreFailure(e);
        }
        co_return;
    }
    if (self)
        co_await finishFlow(QStringLiteral("복구 질문이 설정되었습니다."));
}
