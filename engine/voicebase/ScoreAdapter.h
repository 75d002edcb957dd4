#pragma once
// Turns the engine's score events back into IHVScore calls; a refused call throws, which ends the
// replay.

#include <cstdint>

#include "engine/score/ScoreProtocol.h"
#include "engine/voicebase/IHVScore.h"

namespace hvsinger2
{

class ScoreAdapter : public IScoreWritable
{
public:
    // `divisions`: clocks per quarter note of the durations received.
    // Raises std::invalid_argument for 0 divisions.
    ScoreAdapter(IHVScore* target, uint64_t divisions);

    void SetEncoding(const std::string&) override {}
    void AddTempoMark(double tempo) override;
    void AddBeatMark(const ScoreBeat& beat) override;
    void AddDynamicsMark(const ScoreDynamics& dynamics) override;
    void AddKeyMark(const ScoreKey& key) override;
    void StartCrescendo() override;
    void StartDiminuendo() override;
    void StopCrescendo() override;
    void StopDiminuendo() override;
    void AddNote(const ScoreNote& note) override;

private:
    IHVScore* target_;
    uint64_t divisions_;
};

} // namespace hvsinger2
