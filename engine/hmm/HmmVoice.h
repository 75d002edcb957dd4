#pragma once
// An HMM voice read from its file: a text header ([GLOBAL], [STREAM], [POSITION], [DATA]) whose
// [POSITION] section names byte ranges of the data part that hold decision trees and questions
// (text), PDF tables (binary) and delta windows (text). The synthesizer uses its duration-kind
// models and duration rules; its streams are loaded, checked and held.

#include "engine/foundation/Stream.h"
#include "engine/hmm/HmmDuration.h"
#include "engine/hmm/HmmStream.h"
#include "engine/hmm/HmmVoiceData.h"
#include "engine/score/LabelAnalyzer.h"
#include "engine/score/LabelPatternList.h"
#include "engine/score/LabelPatternPool.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace hvsinger2
{

class HmmVoice : public IStreamable
{
public:
    // The [GLOBAL] section.
    class GlobalOptions : public IStreamable
    {
    public:
        // Lines "KEY:value" up to the line "[STREAM]"; false for a line without ":", an unknown
        // key, the end of the stream, or a zero sampling frequency, frame period, state count or
        // stream count.
        bool Load(IInputStream& input);
        void Clear();

        IInputStream& FromStream(IInputStream& input) override;
        IOutputStream& ToStream(IOutputStream& output) const override;

        std::string voiceVersion;
        uint32_t samplingFrequency = 0;
        uint32_t framePeriod = 0;
        uint32_t statesPerPhoneme = 0;
        uint32_t streamCount = 0;
        std::string streamTypes;
        std::string fullContextFormat;
        std::string fullContextVersion;
        std::string comment;
    };

    // The analyzer (the package's full-context label format) must outlive the voice.
    explicit HmmVoice(const LabelAnalyzer* analyzer);
    HmmVoice(const HmmVoice&) = delete;
    HmmVoice& operator=(const HmmVoice&) = delete;
    ~HmmVoice() override;

    // Loads a whole voice file from the stream's start. False when the header or a byte range it
    // names does not hold up; a data part that does not hold what its header promises raises
    // StreamException "Failed to load voice file.". A failed voice is partly filled: delete it.
    bool Load(IInputRandomAccessStream& stream);
    // Empties everything, the pattern pool included.
    void Clear();

    // The [STREAM] lines up to "[POSITION]". Raises std::logic_error when the streams have not
    // been made for the stream types yet.
    bool LoadStreamOptions(IInputStream& input);
    // The [POSITION] lines up to "[DATA]": "KEY: first-last, ..." with offsets from the data part.
    bool LoadPositions(IInputStream& input, PositionMap& positions);

    const GlobalOptions& GetGlobalOptions() const { return options_; }
    uint32_t GetStatesPerPhoneme() const { return options_.statesPerPhoneme; }
    const HmmDuration& GetDuration() const { return duration_; }
    const HmmModel& GetStateDurationModel() const { return duration_.GetStateDurationModel(); }
    const HmmModel& GetPhonemeDurationModel() const { return duration_.GetPhonemeDurationModel(); }
    const HmmModel& GetRealignmentCoreModel() const { return duration_.GetRealignmentCoreModel(); }
    const HmmModel& GetRealignmentShiftModel() const { return duration_.GetRealignmentShiftModel(); }
    const HmmDuration::Rules& GetStateDurationRules() const { return duration_.GetStateDurationRules(); }
    const HmmDuration::Rules& GetPhonemeDurationRules() const { return duration_.GetPhonemeDurationRules(); }
    const std::vector<std::unique_ptr<HmmStream>>& GetStreams() const { return streams_; }
    const LabelPatternList& GetSlurSmoothingPatterns() const { return slurPatterns_; }
    uint8_t GetSmoothingType() const { return smoothingType_; }
    const LabelPatternPool& GetPatternPool() const { return pool_; }

    // Header (major 1, minor 0); pattern pool; global options; duration; stream count and streams;
    // slur pattern list; smoothing type. An image whose rules or patterns do not fit the voice
    // raises StreamException.
    IInputStream& FromStream(IInputStream& input) override;
    IOutputStream& ToStream(IOutputStream& output) const override;

private:
    bool ApplyStreamLine(const std::string& line);
    bool AddModificationRule(const std::string& line, size_t keyEnd);
    HmmStream* FindStream(const std::string& name);
    void ReadImage(IInputStream& input);

    LabelPatternPool pool_;
    GlobalOptions options_;
    HmmDuration duration_;
    std::vector<std::unique_ptr<HmmStream>> streams_;
    LabelPatternList slurPatterns_;
    uint8_t smoothingType_ = 0;
};

} // namespace hvsinger2
