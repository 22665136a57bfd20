/*
 * Stores link previews as a JSON file with a version and a list of entries: address, fetch time in
 * milliseconds, outcome, texts and picture. decode and encode convert between bytes and Entries,
 * and read and write add the file and a size limit. A broken, oversized or unreadable file reads
 * as no entries.
 */
#include "services/LinkPreviewCacheFile.h"

#include "core/JsonInput.h"
#include "utils/UrlUtil.h"

#include <QFile>
#include <QSaveFile>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

namespace {
// A missing or non-string member reads as an empty string, so a damaged item loses only that
// field.
QString member(const rapidjson::Value &object, const char *name)
{
    const auto it = object.FindMember(name);
    if (it == object.MemberEnd() || !it->value.IsString())
        return QString();
    return QString::fromUtf8(it->value.GetString(), qsizetype(it->value.GetStringLength()));
}

// Any outcome other than Shown is written as "empty", and decode reads anything but "shown" as
// Empty, so only these two come back.
const char *outcomeName(LinkPreview::Outcome outcome)
{
    return outcome == LinkPreview::Outcome::Shown ? "shown" : "empty";
}
} // namespace

LinkPreviewCacheFile::Entries LinkPreviewCacheFile::decode(const QByteArray &bytes)
{
    Entries entries;
    if (bytes.size() > MaxFileBytes)
        return entries;
    rapidjson::Document doc;
    if (!JsonInput::parse(doc, bytes) || !doc.IsObject())
        return entries;
    const auto list = doc.FindMember("entries");
    if (list == doc.MemberEnd() || !list->value.IsArray())
        return entries;
    for (const rapidjson::Value &item : list->value.GetArray()) {
        if (!item.IsObject())
            continue;
        // An item without an integer fetchedAt, or without an address, is dropped, and the rest of
        // the list is still read.
        const auto at = item.FindMember("fetchedAt");
        if (at == item.MemberEnd() || !at->value.IsInt64())
            continue;
        Entry entry;
        entry.fetchedAtMs = at->value.GetInt64();
        entry.preview.address = member(item, "address");
        if (entry.preview.address.isEmpty())
            continue;
        entry.preview.outcome = member(item, "outcome") == QLatin1String("shown")
                                    ? LinkPreview::Outcome::Shown
                                    : LinkPreview::Outcome::Empty;
        entry.preview.title = member(item, "title");
        entry.preview.description = member(item, "description");
        const QUrl image(member(item, "image"));
        // The picture address is checked again on reading, so the file cannot bring a non-web
        // scheme into the image field.
        if (UrlUtil::isWebAddress(image))
            entry.preview.image = image;
        entries.insert(entry.preview.address, entry);
    }
    return entries;
}

QByteArray LinkPreviewCacheFile::encode(const Entries &entries)
{
    rapidjson::StringBuffer buffer;
    rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
    const auto text = [&writer](const QString &value) {
        const QByteArray utf8 = value.toUtf8();
        writer.String(utf8.constData(), rapidjson::SizeType(utf8.size()));
    };
    writer.StartObject();
    writer.Key("version");
    writer.Int(1);
    writer.Key("entries");
    writer.StartArray();
    for (const Entry &entry : entries) {
        writer.StartObject();
        writer.Key("address");
        text(entry.preview.address);
        writer.Key("fetchedAt");
        writer.Int64(entry.fetchedAtMs);
        writer.Key("outcome");
        writer.String(outcomeName(entry.preview.outcome));
        writer.Key("title");
        text(entry.preview.title);
        writer.Key("description");
        text(entry.preview.description);
        writer.Key("image");
        // A missing picture is written as an empty string, which decode leaves as an empty QUrl.
        text(entry.preview.image.toString());
        writer.EndObject();
    }
    writer.EndArray();
    writer.EndObject();
    return QByteArray(buffer.GetString(), qsizetype(buffer.GetSize()));
}

LinkPreviewCacheFile::Entries LinkPreviewCacheFile::read(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || file.size() > MaxFileBytes)
        return Entries();
    // Reading one byte past the limit lets decode's size check refuse a file that grew after the
    // size test.
    return decode(file.read(MaxFileBytes + 1));
}

void LinkPreviewCacheFile::write(const QString &path, const Entries &entries)
{
    // QSaveFile replaces the target only on commit, so an interrupted write leaves the old cache.
    // A file that cannot be opened is silently left unwritten.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return;
    file.write(encode(entries));
    file.commit();
}
