/*
 * A plain value of colour roles, text weights, card radius and font family names, whose defaults
 * the two factories start from.
 */
#pragma once

#include <QColor>
#include <QString>

// The two looks of the app. Each read builds a fresh value.
struct MirelTheme
{
    bool dark = false;
    QColor primary;
    QColor onPrimary;
    QColor secondary;
    QColor error;
    QColor surface;
    QColor onSurface;
    QColor scaffoldBackground;
    QColor appBarBackground;
    QColor appBarForeground;
    QColor card;
    QColor bodyLarge;
    QColor bodyMedium;
    QColor bodySmall;
    QColor labelSmall;
    // 400 unless a theme sets otherwise; the dark theme sets 500 for both body weights.
    int bodyLargeWeight = 400;
    int bodyMediumWeight = 400;
    int cardRadius = 24;
    QString headingFamily = QStringLiteral("Outfit");
    QString bodyFamily = QStringLiteral("Inter");

    static MirelTheme lightTheme();
    static MirelTheme darkTheme();
};
