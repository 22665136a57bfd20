/*
 * Parses bytes into a rapidjson Document with a SAX reader whose events pass through a depth
 * filter into the document's own handler. parse() hands a Reading functor to Document::Populate,
 * which runs the iterative reader over a memory stream. On any error, including the filter
 * refusing a container, the document is made null and the message tells depth from syntax, with
 * the byte offset.
 */
#include "core/JsonInput.h"

#include <rapidjson/encodedstream.h>
#include <rapidjson/error/en.h>
#include <rapidjson/memorystream.h>
#include <rapidjson/reader.h>

namespace {
// Passes every event on to the document and stops the reader once containers open deeper than the
// limit; the document's own handler does the building.
class DepthLimit
{
public:
    DepthLimit(rapidjson::Document &doc, unsigned maxDepth) : m_doc(doc), m_maxDepth(maxDepth) {}

    bool tooDeep() const { return m_tooDeep; }

    bool Null() { return m_doc.Null(); }
    bool Bool(bool b) { return m_doc.Bool(b); }
    bool Int(int i) { return m_doc.Int(i); }
    bool Uint(unsigned i) { return m_doc.Uint(i); }
    bool Int64(int64_t i) { return m_doc.Int64(i); }
    bool Uint64(uint64_t i) { return m_doc.Uint64(i); }
    bool Double(double d) { return m_doc.Double(d); }
    bool RawNumber(const char *str, rapidjson::SizeType length, bool copy)
    {
        return m_doc.RawNumber(str, length, copy);
    }
    bool String(const char *str, rapidjson::SizeType length, bool copy)
    {
        return m_doc.String(str, length, copy);
    }
    bool Key(const char *str, rapidjson::SizeType length, bool copy) { return m_doc.Key(str, length, copy); }
    // enter() counts the container before the document sees it, so with maxDepth 64 the 65th
    // nested open is refused; returning false makes the reader stop with an error.
    bool StartObject() { return enter() && m_doc.StartObject(); }
    bool EndObject(rapidjson::SizeType members)
    {
        // No check is needed on closing: a close only follows an accepted open, because the reader
        // stops at the first refused one.
        --m_depth;
        return m_doc.EndObject(members);
    }
    bool StartArray() { return enter() && m_doc.StartArray(); }
    bool EndArray(rapidjson::SizeType elements)
    {
        --m_depth;
        return m_doc.EndArray(elements);
    }

private:
    bool enter()
    {
        if (++m_depth > m_maxDepth) {
            m_tooDeep = true;
            return false;
        }
        return true;
    }

    rapidjson::Document &m_doc;
    unsigned m_maxDepth;
    unsigned m_depth = 0;
    bool m_tooDeep = false;
};

// Runs the reader for Document::Populate, which takes the root value over only when this succeeds.
struct Reading
{
    const QByteArray &bytes;
    unsigned maxDepth;
    rapidjson::ParseResult result;
    bool tooDeep = false;

    // Populate calls this with the document as the handler and moves the built value to the root
    // only when it returns true.
    bool operator()(rapidjson::Document &doc)
    {
        rapidjson::MemoryStream memory(bytes.constData(), size_t(bytes.size()));
        // Skips a byte order mark, like Document::Parse does.
        rapidjson::EncodedInputStream<rapidjson::UTF8<>, rapidjson::MemoryStream> stream(memory);
        DepthLimit limit(doc, maxDepth);
        rapidjson::Reader reader;
        // The iterative flag keeps the parse state on the heap, so nesting depth costs no
        // call-stack frames.
        result = reader.Parse<rapidjson::kParseIterativeFlag>(stream, limit);
        // Copied out because the limit object ends with this call and parse() needs the flag to
        // choose its message.
        tooDeep = limit.tooDeep();
        return !result.IsError();
    }
};
} // namespace

bool JsonInput::parse(rapidjson::Document &doc, const QByteArray &bytes, QString *error, unsigned maxDepth)
{
    // Cleared first so nothing from an earlier parse of the same document survives.
    doc.SetNull();
    Reading reading{bytes, maxDepth, {}, false};
    doc.Populate(reading);
    if (!reading.result.IsError())
        return true;
    // Made null again so a failed parse leaves the null value the header promises, whatever was
    // built before the reader stopped.
    doc.SetNull();
    if (error) {
        const QString reason = reading.tooDeep
                                   ? QStringLiteral("nested deeper than %1 levels").arg(maxDepth)
                                   : QString::fromUtf8(rapidjson::GetParseError_En(reading.result.Code()));
        *error = QStringLiteral("%1 (offset %2)").arg(reason).arg(reading.result.Offset());
    }
    return false;
}
