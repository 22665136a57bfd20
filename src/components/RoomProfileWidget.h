#pragma once

#include <QImage>
#include <QRgb>
#include <QString>
#include <QWidget>

class QPainter;

// The round picture of a room. A room's picture design is the text "<pattern>:<colour>" kept in its
// profileUrl, the colour being ARGB in hexadecimal; without a design the picture is the room's
// initial in amber on a pale disc.
class RoomProfileWidget : public QWidget
{
    Q_OBJECT
public:
    // What a design text asks for.
    struct ProfileSpec
    {
        bool designed = false;
        QString pattern;
        QRgb argb = 0;

        bool operator==(const ProfileSpec &other) const = default;
    };

    static constexpr QRgb DefaultColor = 0xFF4285F4;
    static constexpr QRgb InitialAmber = 0xFFFFB300;
    static constexpr QRgb PlainDisc = 0xFFFAF9F6;

    RoomProfileWidget(QString profile, QString title, qreal size, QWidget *parent = nullptr);

    void setProfile(const QString &profile);
    void setTitle(const QString &title);
    void setDiameter(qreal size);

    QString profile() const { return m_profile; }
    QString title() const { return m_title; }
    qreal diameter() const { return m_size; }

    QSize sizeHint() const override;

    // Splits a design text at ":" (pieces after the second are ignored); a colour that is not hexadecimal
    // falls back to the default blue, and the number's low 32 bits are taken as they are (six digits give
    // alpha 0).
    static ProfileSpec parseProfile(const QString &profile);
    // The first UTF-16 code unit of the title (half of a surrogate pair for an emoji), or "?".
    static QString initialOf(const QString &title);
    // Draws the picture into the square `rect`; `grain` is the "dots" texture, null while missing.
    static void paintPicture(QPainter &painter, const QRectF &rect, const QString &profile,
                             const QString &title, const QImage &grain);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    static void _buildDecoration(QPainter &painter, const QRectF &rect, const ProfileSpec &spec,
                                 const QImage &grain);
    static QImage _initialShadow(const QString &initial, const QFont &font, const QSizeF &size, qreal dpr);
    void watchTexture();

    QString m_profile;
    QString m_title;
    qreal m_size;
    bool m_watchingTexture = false;
};
