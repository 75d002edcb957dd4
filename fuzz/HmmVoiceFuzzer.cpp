// HMM voice files as a voice package hands them over: the header sections, the byte ranges they
// name and the trees, PDF tables and windows there. A first byte of 0 feeds the rest as a voice
// file, anything else as a voice image. A loaded voice answers every model for sample labels,
// applies its duration rules, and its image reads back to the same bytes.
#include "engine/foundation/MemoryStream.h"
#include "engine/hmm/HmmVoice.h"
#include "engine/score/ScoreLabelData.h"
#include "fuzz/HmmVoiceUse.h"

#include <cstdlib>

const std::vector<hvsinger2::fuzz::DocumentedFailure> hvsinger2::fuzz::kDocumentedFailures = HmmVoiceFailures();

namespace
{

using namespace hvsinger2;

std::string ImageOf(const HmmVoice& voice)
{
    MemoryStream image;
    voice.ToStream(image);
    return std::string(reinterpret_cast<const char*>(image.GetData()), image.GetSize());
}

// What a voice writes, it reads back. Image strings end at an embedded NUL (the engine's string
// rule), so the first copy may be shorter; from there on the image must stay the same.
HmmVoice* ReadBack(const std::string& image, HmmVoice& copy)
{
    try
    {
        ConverterFromStringToInputStream input(image);
        copy.FromStream(input);
    }
    catch (const std::exception&)
    {
        std::abort();
    }
    return &copy;
}

void RoundTrip(const HmmVoice& voice)
{
    HmmVoice first(&test::SingingAnalyzer());
    HmmVoice second(&test::SingingAnalyzer());
    const std::string image = ImageOf(*ReadBack(ImageOf(voice), first));
    if (ImageOf(*ReadBack(image, second)) != image)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    const std::string bytes = fuzz::AsString(data + 1, size - 1);
    HmmVoice voice(&test::SingingAnalyzer());
    bool loaded = false;
    fuzz::ExpectOnlyCleanFailures(
        [&]
        {
            if (data[0] == 0)
            {
                MemoryStream stream;
                stream.Write(bytes.data(), bytes.size());
                loaded = voice.Load(stream);
            }
            else
            {
                ConverterFromStringToInputStream input(bytes);
                voice.FromStream(input);
                loaded = true;
            }
        });
    if (loaded)
    {
        fuzz::UseHmmVoice(voice);
        RoundTrip(voice);
    }
    return 0;
}
