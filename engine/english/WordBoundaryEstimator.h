#pragma once
// Aligns a sung phoneme sequence with the analysed words: a transducer built per text from the words'
// phonemes (with insertion, deletion and substitution arcs and a boundary symbol after every word)
// is decoded with the sung phonemes, giving one phoneme list per word and the pauses after words.

#include "engine/english/StructuredText.h"
#include "engine/foundation/StringIdTree.h"
#include "engine/foundation/WfstNetwork.h"

#include <string>
#include <vector>

namespace hvsinger2
{

class Configuration;

class WordBoundaryEstimator
{
public:
    class Result
    {
    public:
        virtual ~Result() = default;

        void AddPhonemeList(const std::vector<std::string>& phonemes, bool pauseAfter);
        // Raises std::out_of_range past the last list.
        const std::vector<std::string>& GetPhonemeList(size_t index) const;
        bool HasPauseAfter(size_t index) const;
        size_t GetCount() const { return phonemeLists_.size(); }
        void Clear();

        // True when every word that takes part in the alignment has exactly one list.
        bool CheckWordCount(const StructuredText& text) const;
        // Makes the words followed by a pause end their acoustic phrases; false when lists run out.
        bool ApplyPauses(StructuredText& text) const;

    private:
        std::vector<std::vector<std::string>> phonemeLists_;
        std::vector<bool> pauseFlags_;
    };

    WordBoundaryEstimator();
    virtual ~WordBoundaryEstimator();
    WordBoundaryEstimator(const WordBoundaryEstimator&) = delete;
    WordBoundaryEstimator& operator=(const WordBoundaryEstimator&) = delete;

    // Takes SILENCE_PHONEME and PAUSE_PHONEME when they are not empty; always true.
    bool Load(const Configuration& configuration);
    bool Estimate(const StructuredText& text, const std::vector<std::string>& phonemes, Result& result);

    const std::string& GetSilencePhoneme() const { return silencePhoneme_; }
    const std::string& GetPausePhoneme() const { return pausePhoneme_; }

    // The transducer in its text form, as BuildNetwork loads it.
    std::string BuildNetworkText(const StructuredText& text, const std::vector<std::string>& phonemes) const;

private:
    bool BuildNetwork(const StructuredText& text, const std::vector<std::string>& phonemes);
    bool Decode(const std::vector<std::string>& phonemes, Result& result);

    WfstNetwork network_;
    StringIdTree symbols_;
    std::string silencePhoneme_ = "sil";
    std::string pausePhoneme_ = "pau";
};

// A word that gets a phoneme list from the alignment: an ordinary word with syllables. Every step
// that walks the lists against the words uses this one test, so the two never drift apart.
bool TakesPartInAlignment(const StructuredText::Word& word);

// Acoustic phrases made only of words without syllables join their neighbours.
void TidyAcousticPhraseEnds(StructuredText& text);
// "phoneme" = the symbols, "," inside a syllable and "|" between syllables.
void SetPhonemeAttributes(StructuredText& text);
// Every word ends with a "phoneme" and a "pronunciation" attribute, empty when it had none.
void SetDefaultAttributes(StructuredText& text);

} // namespace hvsinger2
