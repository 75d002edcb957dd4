#pragma once
// A map from one ID to another: part-of-speech tags to tag classes, or words to word classes. Built
// from a word-class text ("class: word word ...", one class per line) or read from its binary image.

#include "engine/foundation/BinaryImage.h"
#include "engine/foundation/IStringIdMapper.h"
#include "engine/foundation/Stream.h"

#include <cstdint>
#include <string>

namespace hvsinger2
{

class IdConverter : public IStreamReadable, public IStreamWritable
{
public:
    void Clear() { map_.clear(); }
    // 0 when the ID has no entry.
    uint64_t Convert(uint64_t id) const;
    // Adds the words to `words` and the class names to `classes`; false (with an empty map) for a
    // missing or malformed file, including a word listed twice.
    bool LoadText(const std::string& path, IStringIdMapper& words, IStringIdMapper& classes);

    IInputStream& FromStream(IInputStream& input) override;
    IOutputStream& ToStream(IOutputStream& output) const override;

private:
    UInt64Map map_;
};

} // namespace hvsinger2
