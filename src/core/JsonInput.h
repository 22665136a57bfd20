#pragma once

#include <QByteArray>
#include <QString>
#include <rapidjson/document.h>

// Parses JSON that comes from outside the process (network answers, files others may have written).
// The reader keeps its stack on the heap (iterative parsing) and refuses documents nested deeper than
// a limit, so a body of a few hundred thousand "[" neither overflows the stack nor builds a tree that
// later recursive code could trip over. None of our formats nests more than a handful of levels.
class JsonInput
{
public:
    static constexpr unsigned DefaultMaxDepth = 64;

    // Fills `doc` and returns true, or leaves it null and returns false with the reason in `error`
    // ("Invalid value. (offset 0)", "nested deeper than 64 levels (offset 64)").
    static bool parse(rapidjson::Document &doc, const QByteArray &bytes, QString *error = nullptr,
                      unsigned maxDepth = DefaultMaxDepth);
};
