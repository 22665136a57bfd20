#pragma once

#include <QList>
#include <QPair>
#include <QString>
#include <QWidget>

class AppBar;

// "개인정보 처리방침": the privacy policy as static scrolling text. The effective date, the privacy
// officer and the operator named at the end are settings of the build.
class PrivacyPolicyScreen : public QWidget
{
    Q_OBJECT
public:
    static const QString Title;
    static const QString Heading;
    // Names of the settings the page reads.
    static constexpr const char *EffectiveDateSetting = "PRIVACY_EFFECTIVE_DATE";
    static constexpr const char *OfficerNameSetting = "PRIVACY_OFFICER_NAME";
    static constexpr const char *OfficerRoleSetting = "PRIVACY_OFFICER_ROLE";
    static constexpr const char *OfficerContactSetting = "PRIVACY_OFFICER_CONTACT";
    static constexpr const char *OperatorSetting = "PRIVACY_OPERATOR";

    explicit PrivacyPolicyScreen(QWidget *parent = nullptr);

    // The seven sections, heading and body, as shown.
    static QList<QPair<QString, QString>> sections();
    static QString effectiveDateLine();
    static QString closingLine();

protected:
    void changeEvent(QEvent *event) override;

private:
    void recolor();

    AppBar *m_appBar;
    QList<class QLabel *> m_bodies;
};
