#pragma once

#include <QString>
#include <QWidget>
#include <optional>
#include <qcoro/qcorotask.h>

class AppBar;
class QLabel;
class SettingsTileBrick;

// "보안 및 잠금 설정": the vault passcode (set, change, remove), the recovery question, and the
// biometrics entry that is still to come. Every stored value goes through SecurityService; the
// screen keeps only the two flags it shows and reads them again after every change it makes.
class SecuritySettingsScreen : public QWidget
{
    Q_OBJECT
public:
    static constexpr int SnackMs = 1500;

    explicit SecuritySettingsScreen(QWidget *parent = nullptr);

    bool hasPasscode() const { return _hasPasscode; }
    bool hasSecurityQuestion() const { return _hasSecurityQuestion; }
    // True once the first status read has arrived.
    bool isStatusLoaded() const { return m_statusLoaded; }

    SettingsTileBrick *passcodeTile() const { return m_passcodeTile; }
    SettingsTileBrick *changeTile() const { return m_changeTile; }
    SettingsTileBrick *questionTile() const { return m_questionTile; }
    SettingsTileBrick *biometricsTile() const { return m_biometricsTile; }

    QCoro::Task<> _checkStatus();
    // The entered text, or nothing when the dialog was cancelled.
    QCoro::Task<std::optional<QString>> _showPinDialog(QString title, QString message);
    QCoro::Task<> _setupPasscode();
    QCoro::Task<> _changePasscode();
    QCoro::Task<> _clearPasscode();
    QCoro::Task<> _setupSecurityQuestion();

Q_SIGNALS:
    // After every status read (tests and the side menu wait on it).
    void statusChanged();

private:
    // A new passcode typed twice: nothing when cancelled, shorter than a full PIN, or the two differ
    // (said with `mismatch`).
    QCoro::Task<std::optional<QString>> askNewPasscode(QString title, QString message, QString confirmTitle,
                                                       QString mismatch);
    // The current passcode asked and checked (a wrong one is said); false when cancelled or wrong.
    // Store failures are thrown.
    QCoro::Task<bool> verifyCurrentPasscode();
    // Reads the status again, ends the flow and says `done`.
    QCoro::Task<> finishFlow(QString done);
    void refresh();
    void snack(const QString &text, bool error = false);
    void onPasscodeSwitch(bool on);
    void onPasscodeTap();
    // One flow at a time: a second click while a dialog is up does nothing.
    bool beginFlow();
    void endFlow() { m_busy = false; }
    // A preference store that refuses a read or write: said on screen, nothing else changes.
    void reportStoreFailure(const std::exception &error);
    QWidget *sectionHeader(const QString &text);

    AppBar *m_appBar;
    SettingsTileBrick *m_passcodeTile;
    SettingsTileBrick *m_changeTile;
    SettingsTileBrick *m_questionTile;
    SettingsTileBrick *m_biometricsTile;
    QLabel *m_note;
    bool _hasPasscode = false;
    bool _hasSecurityQuestion = false;
    bool m_statusLoaded = false;
    bool m_busy = false;
};
