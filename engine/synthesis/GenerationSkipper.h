#pragma once
// Keeps its upper stage from generating frames of states that match skipping patterns: those frames
// get a fixed value, and the upper stage is asked only for runs of generated states and sought past
// the skipped ones. Patterns are label patterns, each with the states it skips ("sil[1-3]": states
// 1 to 3 of phonemes matching sil; no brackets: every state).

#include "engine/score/LabelAnalyzer.h"
#include "engine/score/LabelPatternPool.h"
#include "engine/stages/GeneratedParameters.h"
#include "engine/stages/IAvailableParameterReader.h"
#include "engine/stages/IParameterCache.h"
#include "engine/stages/IStateCarrier.h"
#include "engine/stages/ITimingInfoGetter.h"
#include "engine/stages/Matrix.h"
#include "engine/stages/PassThroughParameter.h"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace hvsinger2
{

template <typename T>
class GenerationSkipper : public IRandomAccessParameter<T>,
                          public IAvailableParameterReader<T>,
                          public IParameterCacheReleaser
{
public:
    enum class PhonemeType : uint32_t
    {
        Generated = 0,
        Skipped = 1,
    };

    // The analyzer reads the patterns and must outlive the skipper; nothing is owned but the patterns.
    GenerationSkipper(IRandomAccessParameter<T>* upper, ITimingInfoGetter* timing, const LabelAnalyzer* analyzer,
                      T skipValue, uint64_t statesPerPhoneme);

    // Comma-separated patterns, each optionally followed by "[first-last]"; replaces the patterns.
    // False at the first field that does not parse (the fields before it stay).
    bool SetSkippingPatterns(const std::string& text);
    bool AddSkippingPattern(const std::string& field);
    // "a-b", "-b" (from 0), "a-" (to the last state) or "a"; the last state is limited to N - 1.
    bool ParseStateRange(const std::string& text, std::vector<uint64_t>& states) const;

    // Marks the skipped states of every label (rules take effect here).
    bool Open(const ILabel& labels) override;
    void Close() override;
    int64_t Seek(int32_t offset, int32_t origin) override;
    int64_t GetPosition() override;
    uint64_t Read(uint64_t count, IParameters<T>& out) override;
    // Skipped frames are always ready; generated ones as the upper stage's ReadAvailable says, or
    // always when it has none.
    uint64_t ReadAvailable(uint64_t count, IParameters<T>& out, Availability& availability) override;

    bool IsSkipped(uint64_t phoneme, uint64_t state) const;

    // For an upper stage whose frames depend on the frames before them (a filter, an excitation):
    // a seek resets its state, and in sequence it is sought only at the start of each generated run.
    // So that a frame comes out the same whatever was read before, the upper stage is then moved
    // only to run starts and read on from there up to a frame inside a run, never sought into one.
    void SetUpperCarriesState(bool carries) { upperCarriesState_ = carries; }

    // Checkpoints, for an upper stage that carries state: while it is read in sequence, the state of
    // `carriers` (every stage of the upper chain whose output depends on earlier frames, up to the
    // stages it reads at random) is kept at every frame inside a run that is a multiple of
    // `interval`, so that a move into a run goes on from the last kept frame at or before the
    // target instead of from the run's start: the same frames, with at most `interval` read again.
    // At most `byteLimit` bytes are kept (then no more are taken). Set while building.
    void SetCheckpoints(std::vector<IStateCarrier*> carriers, uint64_t interval, uint64_t byteLimit);
    // The thread that changes the synthesizer (its tasks cancelled): forgets the checkpoints at or
    // after `frame`, whose upper frames may have changed.
    void DropCheckpointsFrom(uint64_t frame);
    // The thread that changes the synthesizer: the checkpoints at or after `frame` may have been
    // made from upper frames that a new score changed. A waiting move that would restore one of
    // them first asks the check (SetCheckpointCheck) from which frame they did change, drops them
    // from there and ends the doubt; a non-waiting move, which may not wait for the check,
    // restores none of them. A drop that reaches the doubted ones ends the doubt too.
    void DoubtCheckpointsFrom(uint64_t frame);
    bool HasCheckpointDoubt() const;
    void ClearCheckpointDoubt();
    void SetCheckpointCheck(std::function<uint64_t()> check) { checkpointCheck_ = std::move(check); }
    // While held, ReleaseCache, Open and Close keep the checkpoints: a new score keeps those before
    // what it changed and drops the rest itself. Unheld, each of them forgets them all.
    void HoldCheckpoints(bool held) { checkpointsHeld_ = held; }
    void ReleaseCache() override;
    uint64_t GetCheckpointCount() const { return checkpoints_.size(); }
    uint64_t GetCheckpointBytes() const { return checkpointBytes_; }
    // The thread that reads: the first frame a move to `frame` reads the upper stage from (the last
    // checkpoint of its run at or before it, and before the doubted ones while they wait for their
    // check, or the run's start; `frame` itself when the upper stage carries no state), so that the
    // workers can make what that read needs first. `pastDoubted`: the doubted ones count, as they
    // will once the check keeps them.
    uint64_t FirstUpperFrameFor(uint64_t frame, bool pastDoubted = false);
    // Frames read from the upper stage since construction (work done on moves and reads).
    uint64_t GetUpperFramesRead() const { return upperFramesRead_; }

private:
    struct Rule
    {
        int32_t pattern;
        std::vector<uint64_t> states;
    };

    // The first frame after the run of states of kind `skipped` that starts at `frame`; the walk
    // stops at `limit` (returned then).
    uint64_t EndOfRun(uint64_t frame, bool skipped, uint64_t limit);
    // The first frame of the run of generated states that holds `frame`.
    uint64_t StartOfGeneratedRun(uint64_t frame);
    // Moves the upper stage to `frame`, reading on from the run's start when it carries state; false
    // when it delivered fewer frames on the way (not ready, or the end).
    bool MoveUpperTo(uint64_t frame, uint64_t width, Availability* availability, Availability& upperAvailability);
    // Reads `count` frames from the upper stage into `out` from row `row` on, stopping at every
    // checkpoint frame to keep its state; how many it delivered.
    uint64_t ReadUpper(uint64_t count, IParameters<T>& out, uint64_t row, uint64_t width, Availability* availability,
                       Availability& upperAvailability);
    // Keeps the carriers' state when the upper stage stands on a checkpoint frame inside a run.
    void TakeCheckpoint(uint64_t frame);
    // The last checkpoint in [first, last], or none.
    const std::vector<std::unique_ptr<StageState>>* FindCheckpoint(uint64_t first, uint64_t last,
                                                                   uint64_t& frame) const;
    // The last checkpoint in [first, frame] that a move may restore: before the doubted ones while
    // they wait for their check.
    const std::vector<std::unique_ptr<StageState>>* UsableCheckpoint(uint64_t first, uint64_t frame,
                                                                     uint64_t& kept) const;
    // Read, or ReadAvailable when `availability` is given: then it stops at the first generated
    // frame the upper stage does not have ready.
    uint64_t ReadFrames(uint64_t count, IParameters<T>& out, Availability* availability);

    IRandomAccessParameter<T>* upper_;
    IAvailableParameterReader<T>* availableUpper_;
    ITimingInfoGetter* timing_;
    LabelPatternPool patterns_;
    std::vector<Rule> rules_;
    T skipValue_;
    uint64_t statesPerPhoneme_;
    Matrix<PhonemeType> skipMatrix_;
    const ILabel* labels_ = nullptr;
    uint64_t position_ = 0;
    bool upperCarriesState_ = false;
    // The frames read on the way to a frame inside a run, thrown away.
    GeneratedParameters<T> passedFrames_;
    std::vector<IStateCarrier*> carriers_;
    uint64_t checkpointInterval_ = 0;
    uint64_t checkpointByteLimit_ = 0;
    uint64_t checkpointBytes_ = 0;
    bool checkpointsHeld_ = false;
    // The list and the doubt change only on the thread that reads the skipper (or the owner's, its
    // tasks cancelled), while FirstUpperFrameFor may look from the synthesizer's reader: changes and
    // that look take the lock.
    mutable std::mutex checkpointsMutex_;
    std::map<uint64_t, std::vector<std::unique_ptr<StageState>>> checkpoints_;
    static constexpr uint64_t kNoDoubt = UINT64_MAX;
    uint64_t doubtFrom_ = kNoDoubt;
    std::function<uint64_t()> checkpointCheck_;
    uint64_t upperFramesRead_ = 0;
};

extern template class GenerationSkipper<double>;

} // namespace hvsinger2
