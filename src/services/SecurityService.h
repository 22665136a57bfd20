#pragma once

#include <QString>
#include <optional>
#include <qcoro/qcorotask.h>

// The app-lock settings: the vault passcode, the recovery question with its answer, and the
// biometric flag. It keeps nothing in memory; every operation reads or writes the preference store,
// so a re-pointed data directory takes effect at once. A failure of the store reaches the caller
// as the operation's exception (PreferenceError).
//
// Hashing runs on the calling thread (about 20 ms for one derivation). That keeps every operation
// free of suspension points, so a read-compare-rewrite such as the clear-text upgrade can never
// interleave with another operation and write back a stale value.
class SecurityService
{
public:
    static SecurityService &instance();

    QCoro::Task<bool> hasPasscode();
    // Compared exactly as typed. A passcode an earlier version kept in the clear is replaced by its
    // hash as soon as it matches.
    QCoro::Task<bool> verifyPasscode(QString input);
    // Stores the hash of `passcode`; without a value the passcode is removed.
    QCoro::Task<> setPasscode(std::optional<QString> passcode);
    // Leaves the recovery question and answer in place.
    QCoro::Task<> clearPasscode();
    QCoro::Task<bool> isBiometricEnabled();
    QCoro::Task<bool> hasSecurityQuestion();
    // The question is kept as given; the answer is normalised and hashed.
    QCoro::Task<> setSecurityQuestion(QString question, QString answer);

    // Answers that differ only in surrounding white space or letter case are the same answer.
    static QString normaliseAnswer(const QString &answer);

    // Preference keys.
    static constexpr const char *PasscodeKey = "passcode";
    static constexpr const char *QuestionKey = "security_question";
    static constexpr const char *AnswerKey = "security_answer";
    static constexpr const char *BiometricsKey = "use_biometrics";

private:
    SecurityService() = default;
    // Earlier versions kept the recovery answer in the clear; whichever operation comes first after
    // an update replaces it by its hash.
    static void upgradeClearTextAnswer();
};
