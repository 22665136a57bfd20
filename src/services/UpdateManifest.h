#pragma once

#include <QByteArray>
#include <QString>
#include <stdexcept>

// A manifest that cannot be used; the text says why.
class ManifestError : public std::runtime_error
{
public:
    explicit ManifestError(const QString &reason) : std::runtime_error(reason.toStdString()) {}
};

// The version manifest on the maker's web server, decoded from its JSON body. Pure: no settings, no
// network, safe on any thread.
struct UpdateManifest
{
    // The body is read only this far; a larger answer is not a manifest.
    static constexpr qint64 MaxBodyBytes = 64 * 1024;
    // Release notes are cut to this many characters (and end in "…"): they fill a small box.
    static constexpr qsizetype MaxNotesChars = 2000;

    QString latestVersion;
    qint64 latestBuild = 0;
    QString downloadUrl;
    QString notes;

    // Absent and null members take their defaults. A member of another kind, a body that is not a
    // JSON object, or one nested too deep raises ManifestError. A "download_url" that is not an
    // http(s) address with a host is replaced by `defaultDownloadUrl`: only web pages are opened
    // from what a server says.
    static UpdateManifest parse(const QByteArray &body, const QString &defaultDownloadUrl,
                                const QString &defaultNotes);
};
