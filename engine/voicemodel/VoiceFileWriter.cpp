/*
 * Builds a whole voice file in memory and then puts it on disk through a temporary file. Small
 * helpers append raw values and length-prefixed images, the section functions join these, and
 * VoiceFileBytes sets the final order. No tag is written between sections, so the order of the
 * appends is the format; ModelSetImage matches what OnnxRuntimeModelSet::FromStream reads.
 */
#include "engine/voicemodel/VoiceFileWriter.h"

#include "engine/foundation/MemoryStream.h"
#include "engine/foundation/Stream.h"

#include <cstdio>
#include <fstream>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace hvsinger2
{
namespace
{

// Writes the value's bytes in the machine's own order. The width of T becomes part of the format,
// so sizes name uint64_t explicitly.
template <typename T>
void Append(std::string& bytes, T value)
{
    bytes.append(reinterpret_cast<const char*>(&value), sizeof(T));
}

std::string ImageOf(const Configuration& settings)
{
    MemoryStream stream;
    settings.ToStream(stream);
    return std::string(reinterpret_cast<const char*>(stream.GetData()), stream.GetSize());
}

// A 3-byte image becomes 11 bytes, and an empty one just the 8-byte zero length.
std::string SizedImage(const std::string& image)
{
    std::string bytes;
    Append<uint64_t>(bytes, image.size());
    return bytes + image;
}

// Without the check, 256 entries would be stored as a count of 0.
uint8_t CountByte(size_t count, const char* what)
{
    if (count > 255)
        throw std::invalid_argument(std::string("more than 255 ") + what);
    return static_cast<uint8_t>(count);
}

} // namespace

OnnxModelSetImage::OnnxModelSetImage()
{
    settings.Set("NUM_THREADS", "1");
}

// Delegates so that NUM_THREADS is set here too; `this->` is needed because the parameter hides
// the member.
OnnxModelSetImage::OnnxModelSetImage(std::vector<std::string> models) : OnnxModelSetImage()
{
    this->models = std::move(models);
}

VoiceFileImage::VoiceFileImage()
{
    settings.Set("RUNTIME_TYPE", "onnxruntime");
}

std::string LabelCompilerImage(const std::string& questions)
{
    return SizedImage(questions);
}

std::string ModelSetImage(const OnnxModelSetImage& set)
{
    std::string bytes = ImageOf(set.settings);
    Append(bytes, CountByte(set.models.size(), "models in a model set"));
    for (const std::string& model : set.models)
        bytes += SizedImage(model);
    return bytes;
}

std::string HmmVoiceSetImage(const std::vector<std::string>& voices)
{
    std::string bytes;
    Append(bytes, CountByte(voices.size(), "HMM voices in a set"));
    for (const std::string& voice : voices)
        bytes += SizedImage(voice);
    return bytes;
}

std::string AcousticModelSection(const VoiceFileImage& voice)
{
    std::string bytes = LabelCompilerImage(voice.commonQuestions);
    // commonContext is written only when there is at least one group, and after all of them. The
    // number of groups is not stored in this section.
    if (!voice.uniqueContext.empty())
    {
        for (const ContextModelImage& group : voice.uniqueContext)
            bytes += LabelCompilerImage(group.questions) + ModelSetImage(group.models);
        bytes += LabelCompilerImage(voice.commonContext.questions) + ModelSetImage(voice.commonContext.models);
    }
    // A set without models still takes its place, as its settings and a zero count byte.
    for (const OnnxModelSetImage* set : {&voice.ffnn, &voice.cnn1, &voice.cnn2, &voice.durnn})
        bytes += ModelSetImage(*set);
    return bytes;
}

std::string VoiceFileBytes(const VoiceFileImage& voice)
{
    std::string bytes;
    Append(bytes, voice.header[0]);
    Append(bytes, voice.header[1]);
    Append(bytes, voice.kind);
    bytes += ImageOf(voice.settings);
    bytes += AcousticModelSection(voice);
    for (const std::vector<std::string>& set : voice.hmmVoiceSets)
        bytes += HmmVoiceSetImage(set);
    // vocoderModels count only when vocoderSettings are present.
    if (voice.vocoderSettings)
    {
        bytes += ImageOf(*voice.vocoderSettings);
        if (voice.vocoderModels)
            bytes += ModelSetImage(*voice.vocoderModels);
    }
    return bytes;
}

std::string WriteVoiceFile(const std::string& path, const VoiceFileImage& voice)
{
    const std::string bytes = VoiceFileBytes(voice);
    const std::string part = path + ".part";
    {
        std::ofstream file(part, std::ios::binary | std::ios::trunc);
        file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        // Closing flushes the last bytes, so the test below also catches a write that fails this
        // late, as well as a failed open.
        file.close();
        if (!file)
        {
            std::remove(part.c_str());
            throw std::runtime_error("WriteVoiceFile() Cannot write the voice file " + path);
        }
    }
    // The finished file takes its final name only now, so a failed write leaves an existing file
    // at `path` as it was.
    if (std::rename(part.c_str(), path.c_str()) != 0)
    {
        std::remove(part.c_str());
        throw std::runtime_error("WriteVoiceFile() Cannot write the voice file " + path);
    }
    return path;
}

} // namespace hvsinger2
