#pragma once
// The HMM voices of one language of a voice package, which the HMM timing generator takes its
// phoneme durations from, and the language modules that pair each set with its language and its
// duration codes. Filled while the voice loads; read-only (and read by any number of synthesizers)
// afterwards.

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/foundation/Stream.h"
#include "engine/hmm/HmmVoice.h"
#include "engine/score/LabelAnalyzer.h"

namespace hvsinger2
{

class HmmVoiceSet
{
public:
    HmmVoiceSet() = default;
    virtual ~HmmVoiceSet() = default;
    HmmVoiceSet(const HmmVoiceSet&) = delete;
    HmmVoiceSet& operator=(const HmmVoiceSet&) = delete;

    // A count byte, then per voice a 64-bit size and that many bytes of HMM voice image. False at
    // the first image that does not load or is longer than the stream still holds (the voices before it stay until the
    // next Clear); a stream that ends inside a count or size raises StreamException. `analyzer` must outlive the
    // voices.
    bool Load(const LabelAnalyzer* analyzer, IInputStream& input);
    void Clear() { voices_.clear(); }

    // Raises std::out_of_range "HmmVoiceSet::GetVoice() Voice index is out of range.".
    const HmmVoice& GetVoice(uint64_t index) const;
    uint64_t GetVoiceCount() const { return voices_.size(); }

private:
    std::vector<std::unique_ptr<HmmVoice>> voices_;
};

class HmmVoiceSetManager
{
public:
    class LanguageModule
    {
    public:
        explicit LanguageModule(int32_t language) : language_(language) {}
        virtual ~LanguageModule() = default;
        LanguageModule(const LanguageModule&) = delete;
        LanguageModule& operator=(const LanguageModule&) = delete;

        int32_t GetLanguage() const { return language_; }
        HmmVoiceSet& GetVoiceSet() { return voiceSet_; }
        const HmmVoiceSet& GetVoiceSet() const { return voiceSet_; }
        const std::vector<std::vector<double>>& GetDurationCodes() const { return durationCodes_; }
        void SetDurationCodes(const std::vector<std::vector<double>>& codes) { durationCodes_ = codes; }

    private:
        int32_t language_;
        HmmVoiceSet voiceSet_;
        std::vector<std::vector<double>> durationCodes_;
    };

    HmmVoiceSetManager() = default;
    virtual ~HmmVoiceSetManager() = default;
    HmmVoiceSetManager(const HmmVoiceSetManager&) = delete;
    HmmVoiceSetManager& operator=(const HmmVoiceSetManager&) = delete;

    // Reads the language's voice set from `input` and appends its module; false (and nothing
    // appended) when the set does not load.
    bool AddLanguage(int32_t language, const LabelAnalyzer* analyzer,
                     const std::vector<std::vector<double>>& durationCodes, IInputStream& input);
    void Clear() { modules_.clear(); }

    // The first module of the language, else the first of language 0, else null (a voice that
    // lists only other languages has no module for this one).
    const LanguageModule* FindModule(int32_t language) const;
    // Null at or past the module count.
    const LanguageModule* GetModule(uint64_t position) const;
    uint64_t GetModuleCount() const { return modules_.size(); }

private:
    std::vector<std::unique_ptr<LanguageModule>> modules_;
};

} // namespace hvsinger2
