#pragma once

#include <QObject>
#include <QString>
#include <optional>

// The user's name and profile picture path, read from the preference store ("user_name",
// "profile_image"). Nothing in the app writes these keys.
class ProfileService : public QObject
{
    Q_OBJECT
public:
    explicit ProfileService(QObject *parent = nullptr);

    std::optional<QString> userName() const { return m_userName; }
    std::optional<QString> profileImage() const { return m_profileImage; }

Q_SIGNALS:
    void changed();

private:
    void load();

    std::optional<QString> m_userName;
    std::optional<QString> m_profileImage;
};
