#pragma once

#include <QString>
#include <QUrl>

// A page preview of one address, as a link card shows it.
struct LinkPreview
{
    enum class Outcome
    {
        Shown,   // the page gave a title or a description worth showing
        Empty,   // the page was fetched but says nothing of itself
        Invalid, // the address is not a web address; nothing was requested
        Failed   // the request failed, timed out or was answered with an error status
    };

    QString address;
    Outcome outcome = Outcome::Failed;
    QString title;
    QString description;
    QUrl image;
    QString error; // why, for Invalid and Failed

    bool isShown() const { return outcome == Outcome::Shown; }
};
