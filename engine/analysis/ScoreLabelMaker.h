#pragma once
// The sink a score is replayed into for analysis. Cuts the note stream into measures, merges tied
// notes and runs of rests into one note labeler each, keeps the marks in force and the phrase and
// dynamics groups; Fix converts the lyrics and completes every note, WriteLabels then gives one
// full-context label per phoneme.

#include "engine/analysis/AnalyzedLabel.h"
#include "engine/analysis/ScoreLabelMeasure.h"
#include "engine/analysis/ScoreLabelPosition.h"
#include "engine/analysis/ScoreNoteGroup.h"
#include "engine/analysis/ScoreNoteLabeler.h"
#include "engine/foundation/Configuration.h"
#include "engine/lyric/ScoreConverter.h"
#include "engine/score/ScoreLabelData.h"
#include "engine/score/ScoreProtocol.h"

#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <vector>

namespace hvsinger2
{

class ScoreLabelMaker : public IScoreWritable
{
public:
    class LabelOutputOptions
    {
    public:
        // Time modes: 0 no times, 1 every phoneme gets its note's times, 2 only a note's first
        // phoneme its begin and its last phoneme its end.
        LabelOutputOptions(bool monophone = false, int32_t phonemeFlagMode = 1, int32_t timeMode = 2)
            : monophone(monophone ? 1 : 0), phonemeFlagMode(phonemeFlagMode), timeMode(timeMode)
        {
        }
        virtual ~LabelOutputOptions() = default;

        uint8_t monophone;
        // 0 keeps bit 0x10 of every phoneme's flags, 1 clears it, 2 sets it.
        int32_t phonemeFlagMode;
        int32_t timeMode;
    };

    ScoreLabelMaker(ScoreConverter& converter, bool restSplitting);
    ~ScoreLabelMaker() override = default;
    ScoreLabelMaker(const ScoreLabelMaker&) = delete;
    ScoreLabelMaker& operator=(const ScoreLabelMaker&) = delete;

    // Every event raises std::runtime_error "ScoreLabelMaker::<operation>() already fixed" after Fix.
    void SetEncoding(const std::string& encoding) override;
    void AddTempoMark(double tempo) override;
    void AddBeatMark(const ScoreBeat& beat) override;
    void AddDynamicsMark(const ScoreDynamics& dynamics) override;
    void AddKeyMark(const ScoreKey& key) override;
    void StartCrescendo() override;
    void StartDiminuendo() override;
    void StopCrescendo() override;
    void StopDiminuendo() override;
    void AddNote(const ScoreNote& note) override;

    // ADD_CL_AT_STACCATO and REMOVE_CL_BEFORE_BR; false for a value that is no truth word.
    bool LoadOptions(const Configuration& configuration);
    // Lists the pending measures (splitting a long trailing rest at bar lines), then replays the
    // wedge marks held back while a tie or a rest was open.
    void ApplyStocks();
    void Fix();
    void WriteLabels(AnalyzedLabel& labels, const LabelOutputOptions& options) const;
    void ComposeLabel(ScoreLabelData& record, size_t note, size_t syllable, size_t phoneme,
                      int32_t phonemeFlagMode) const;

    bool IsFixed() const { return fixed_ != 0; }
    size_t GetLabelerCount() const { return labelers_.size(); }
    const ScoreNoteLabeler& GetLabeler(size_t index) const { return *labelers_[index]; }
    size_t GetMeasureCount() const { return measures_.size(); }
    const ScoreLabelMeasure& GetMeasure(size_t index) const { return *measures_[index]; }
    size_t GetPhraseCount() const { return phrases_.size(); }
    size_t GetCrescendoCount() const { return crescendos_.size(); }
    size_t GetDiminuendoCount() const { return diminuendos_.size(); }
    uint64_t GetSyllableCount() const { return syllables_; }

private:
    ScoreLabelMeasure* GetLastMeasure() const;
    void CheckNotFixed(const char* operation) const;
    void JoinOpenWedges(ScoreNoteLabeler& labeler);
    // Splits the trailing rest at a bar line; false when it stays whole.
    bool SplitLongRest(const ScoreLabelMeasure& front);
    void RelateNotes();
    void ApplyBreathAndClosureRules();
    // The index of the nearest labeler before (step -1) or after (+1) `index` that is not a rest,
    // or SIZE_MAX; after SIZE_MAX is from the first labeler on.
    size_t FindSounding(size_t index, int step) const;

    class LabelComposer;

    // Owns the labelers, made in song order in blocks of a few dozen: the passes over the whole song
    // then read memory in order instead of wherever the allocator put each labeler.
    class LabelerStore
    {
    public:
        LabelerStore() = default;
        LabelerStore(const LabelerStore&) = delete;
        LabelerStore& operator=(const LabelerStore&) = delete;
        ~LabelerStore();

        ScoreNoteLabeler& Make(const ScoreBeat& beat, const ScoreDynamics& dynamics, const ScoreKey& key);

    private:
        static constexpr size_t kBlockSize = 64;

        std::vector<ScoreNoteLabeler*> blocks_;
        // Labelers made in the last block.
        size_t used_ = kBlockSize;
    };

    ScoreConverter& converter_;
    std::string encoding_ = "utf-8";
    uint8_t restSplitting_;
    uint8_t fixed_ = 0;
    TemporalScore stock_;
    double tempo_ = 100.0;
    ScoreKey key_;
    ScoreBeat beat_;
    ScoreDynamics dynamics_;
    uint64_t syllables_ = 0;
    uint8_t continuation_ = 0;
    uint8_t crescendoOpen_ = 0;
    uint8_t diminuendoOpen_ = 0;
    ScoreLabelPosition running_;
    int64_t residual_ = 0;
    std::deque<std::unique_ptr<ScoreLabelMeasure>> pending_;
    std::vector<std::unique_ptr<ScoreLabelMeasure>> measures_;
    std::vector<std::unique_ptr<ScoreNoteGroup>> phrases_;
    std::vector<std::unique_ptr<ScoreNoteGroup>> crescendos_;
    std::vector<std::unique_ptr<ScoreNoteGroup>> diminuendos_;
    LabelerStore store_;
    std::vector<ScoreNoteLabeler*> labelers_;
    uint8_t addClAtStaccato_ = 0;
    uint8_t removeClBeforeBreath_ = 0;
};

} // namespace hvsinger2
