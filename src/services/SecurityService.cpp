/*
 * Keeps the app-lock settings only in the preference store, going through Preferences on every
 * call, with PasswordHash turning passcodes and recovery answers into stored hashes. Each public
 * operation except setSecurityQuestion first runs upgradeClearTextAnswer, so a clear-text answer
 * is rewritten before any other read or write. Nothing inside the coroutines suspends, so each one
 * runs to its end on the calling thread.
 */
#include "services/SecurityService.h"

#include "platform/Preferences.h"
#include "services/PasswordHash.h"

namespace {
// Turns one of the class's Latin-1 key constants into the QString the preference store takes.
QString key(const char *name)
{
    return QString::fromLatin1(name);
}
} // namespace

SecurityService &SecurityService::instance()
{
    static SecurityService service;
    return service;
}

QString SecurityService::normaliseAnswer(const QString &answer)
{
    // For example, "  Seoul " and "seoul" both become "seoul" before hashing.
    return answer.trimmed().toLower();
}

void SecurityService::upgradeClearTextAnswer()
{
    const auto answer = Preferences::getString(key(AnswerKey));
    // No stored answer, or one that is already a hash, leaves the store untouched.
    if (!answer || PasswordHash::isHashed(*answer))
        return;
    // Normalised like a freshly set answer, so the stored hash means the same thing either way.
    Preferences::setString(key(AnswerKey), PasswordHash::hash(normaliseAnswer(*answer)));
}

QCoro::Task<bool> SecurityService::hasPasscode()
{
    upgradeClearTextAnswer();
    // Only checks that a passcode entry exists; its value is not read.
    co_return Preferences::contains(key(PasscodeKey));
}

QCoro::Task<bool> SecurityService::verifyPasscode(QString input)
{
    upgradeClearTextAnswer();
    const auto stored = Preferences::getString(key(PasscodeKey));
    if (!stored)
        co_return false;
    // A hashed entry is checked by PasswordHash; the clear-text rewrite below runs only for an
    // older plain value.
    if (PasswordHash::isHashed(*stored))
        co_return PasswordHash::verify(input, *stored);
    if (input != *stored)
        co_return false;
    // A clear-text passcode from an earlier version: the first correct entry is the moment to stop
    // keeping it readable.
    Preferences::setString(key(PasscodeKey), PasswordHash::hash(input));
    co_return true;
}

QCoro::Task<> SecurityService::setPasscode(std::optional<QString> passcode)
{
    upgradeClearTextAnswer();
    if (passcode)
        Preferences::setString(key(PasscodeKey), PasswordHash::hash(*passcode));
    else
        Preferences::remove(key(PasscodeKey));
    co_return;
}

QCoro::Task<> SecurityService::clearPasscode()
{
    co_await setPasscode(std::nullopt);
}

QCoro::Task<bool> SecurityService::isBiometricEnabled()
{
    upgradeClearTextAnswer();
    // A missing flag counts as disabled.
    co_return Preferences::getBool(key(BiometricsKey)).value_or(false);
}

QCoro::Task<bool> SecurityService::hasSecurityQuestion()
{
    upgradeClearTextAnswer();
    co_return Preferences::contains(key(QuestionKey));
}

QCoro::Task<> SecurityService::setSecurityQuestion(QString question, QString answer)
{
    // The question goes in first and the answer second; each overwrites whatever was stored, so no
    // clear-text upgrade is needed here.
    Preferences::setString(key(QuestionKey), question);
    Preferences::setString(key(AnswerKey), PasswordHash::hash(normaliseAnswer(answer)));
    co_return;
}
