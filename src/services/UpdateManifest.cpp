/*
 * Turns a manifest's JSON body into an UpdateManifest. It checks the size first, then the JSON
 * syntax and the top-level object, then reads each member through helpers that fall back to
 * defaults or throw ManifestError.
 */
#include "services/UpdateManifest.h"

#include "core/JsonInput.h"
#include "utils/UrlUtil.h"

#include <QUrl>

namespace {
// Absent or null gives `fallback`; any other non-string kind throws, so a wrong manifest is
// reported instead of being read as empty.
QString textMember(const rapidjson::Document &doc, const char *name, const QString &fallback)
{
    const auto it = doc.FindMember(name);
    if (it == doc.MemberEnd() || it->value.IsNull())
        return fallback;
    if (!it->value.IsString())
        throw ManifestError(QStringLiteral("\"%1\" is not a text").arg(QLatin1String(name)));
    // The explicit length keeps any embedded NUL characters inside the string.
    return QString::fromUtf8(it->value.GetString(), qsizetype(it->value.GetStringLength()));
}

qint64 integerMember(const rapidjson::Document &doc, const char *name, qint64 fallback)
{
    const auto it = doc.FindMember(name);
    if (it == doc.MemberEnd() || it->value.IsNull())
        return fallback;
    // Only values that fit a signed 64-bit integer are accepted; a fractional number or a string
    // such as "12" throws.
    if (!it->value.IsInt64())
        throw ManifestError(QStringLiteral("\"%1\" is not an integer").arg(QLatin1String(name)));
    return it->value.GetInt64();
}

QString cutNotes(const QString &notes)
{
    if (notes.size() <= UpdateManifest::MaxNotesChars)
        return notes;
    // The ellipsis takes the last slot: 2500 characters become 1999 kept plus "…", 2000 in all.
    qsizetype end = UpdateManifest::MaxNotesChars - 1;
    // Never split a surrogate pair: half an emoji draws as a box.
    if (notes.at(end - 1).isHighSurrogate())
        --end;
    return notes.left(end) + QChar(0x2026);
}
} // namespace

UpdateManifest UpdateManifest::parse(const QByteArray &body, const QString &defaultDownloadUrl,
                                     const QString &defaultNotes)
{
    // Checked before parsing, so an oversized body is never handed to the JSON reader.
    if (body.size() > MaxBodyBytes)
        throw ManifestError(QStringLiteral("manifest larger than %1 bytes").arg(MaxBodyBytes));
    rapidjson::Document doc;
    QString error;
    if (!JsonInput::parse(doc, body, &error))
        throw ManifestError(QStringLiteral("invalid JSON: ") + error);
    if (!doc.IsObject())
        throw ManifestError(QStringLiteral("manifest is not a JSON object"));
    UpdateManifest m;
    m.latestVersion = textMember(doc, "latest_version", QString());
    m.latestBuild = integerMember(doc, "latest_build", 0);
    m.downloadUrl = textMember(doc, "download_url", defaultDownloadUrl);
    // A missing member already holds the default; a present address that is not a web address is
    // replaced by the default as well.
    if (!UrlUtil::isWebAddress(QUrl(m.downloadUrl, QUrl::StrictMode)))
        m.downloadUrl = defaultDownloadUrl;
    m.notes = cutNotes(textMember(doc, "notes", defaultNotes));
    return m;
}
