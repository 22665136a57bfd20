#pragma once

#include <QList>
#include <QRgb>
#include <QStringList>
#include <QWidget>

class QAbstractButton;

// The design choices of the room editor: "색상 팔레트" (ten 36-pixel swatches with a white ring,
// wrapping over lines) and "배경 패턴" (one chip per pattern, the chip of the current pattern
// shown selected). It only reports choices; the editor decides what they make of the design.
class RoomDesignPicker : public QWidget
{
    Q_OBJECT
public:
    static constexpr int SwatchSize = 36;
    static constexpr int Gap = 12;

    static const QList<QRgb> &palette();
    static const QStringList &patterns();
    // A colour as the design text writes it: ARGB in lower-case hexadecimal, no prefix.
    static QString colorText(QRgb argb);

    explicit RoomDesignPicker(QWidget *parent = nullptr);

    // Marks the chip whose pattern name the design begins with.
    void setDesign(const QString &design);
    QAbstractButton *swatch(int index) const;
    QAbstractButton *chip(const QString &pattern) const;
    // The editor's section caption: Outfit, bold, 14, dark grey.
    static QWidget *sectionLabel(const QString &text, bool dark);

Q_SIGNALS:
    void colorChosen(const QString &color);
    void patternChosen(const QString &pattern);

private:
    QList<QAbstractButton *> m_swatches;
    QList<QAbstractButton *> m_chips;
};
