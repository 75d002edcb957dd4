/*
 * Builds a short song on a recording engine and lets a test decide which curves that engine
 * answers. The curves live in a map shared by the song and the engine, so setEngineCurve takes
 * effect on the next engine read even though the wrapper has taken the engine over. Reads and
 * writes made through the recorder are noted first and then forwarded to the same wrapper. The
 * recorder refers to the wrapper, so it is torn down before it.
 */
#include "editor/testing/CurveSong.h"

#include "document/EventTrees.h"
#include "document/testing/RecordingSingerEngine.h"
#include "editor/curves/AcousticFeaturePanel.h"
#include "editor/curves/DetailedVibratoPanel.h"
#include "editor/curves/SimplifiedVibratoPanel.h"
#include "editor/testing/Pump.h"

#include <gtest/gtest.h>

namespace editor_testing
{
namespace
{

constexpr double kFrameSeconds = 0.005;

// The recording engine, answering the curves the test set for the frames of the asked window.
class CurveEngine : public RecordingSingerEngine
{
public:
    // The map is shared, not copied, because the test goes on filling it after the engine has
    // moved into the wrapper.
    explicit CurveEngine(std::shared_ptr<std::map<std::uint64_t, std::vector<double>>> curves)
        : curves_(std::move(curves))
    {
    }

    std::int64_t GetParameter(std::uint64_t kind, std::vector<double>& out, double begin, double end,
                              bool flag) override
    {
        // A kind without a curve set by the test gets the recording engine's own answer.
        const auto it = curves_->find(kind);
        if (it == curves_->end())
            return RecordingSingerEngine::GetParameter(kind, out, begin, end, flag);
        out.clear();
        const auto& series = it->second;
        // As the wrapper counts frames: the first is the one the window's start falls in.
        const auto first = static_cast<std::int64_t>(begin / kFrameSeconds);
        // The window is cut at the end of the series, so a late window gives fewer values or none.
        // For 0.012 to 0.026 s, first is 2 and last is 5, which answers frames 2, 3 and 4; with a
        // series of four values last becomes 4 and only frames 2 and 3 come back.
        const auto last =
            std::min(static_cast<std::int64_t>(series.size()), static_cast<std::int64_t>(end / kFrameSeconds));
        // A window that starts before the song begins at frame 0, which also keeps the index from
        // going negative.
        for (std::int64_t k = std::max<std::int64_t>(first, 0); k < last; ++k)
            out.push_back(series[static_cast<size_t>(k)]);
        return 0;
    }

private:
    std::shared_ptr<std::map<std::uint64_t, std::vector<double>>> curves_;
};

// The result must equal the kind that reaches GetParameter, since it is the key under which
// setEngineCurve stores the curve.
std::uint64_t engineKind(int type)
{
    return type == 11 ? 11u : static_cast<std::uint64_t>(8295 + type); // 8 -> 8303, 9 -> 8304, 10 -> 8305
}

} // namespace

void RecordedFrameParameter::GetFrameParameter(int type, std::vector<double>& out, bool generated, int position,
                                               int count, bool computeMissing)
{
    // Reads of edited values are forwarded without being noted.
    if (generated)
        engineReads.push_back({type, position, count, computeMissing});
    target_.GetFrameParameter(type, out, generated, position, count, computeMissing);
}

double RecordedFrameParameter::GetFrameParameterValue(int type, bool generated, int position)
{
    // A single value is noted as a read of one cell with fetch false, as this call has no such
    // flag.
    if (generated)
        engineReads.push_back({type, position, 1, false});
    return target_.GetFrameParameterValue(type, generated, position);
}

bool RecordedFrameParameter::ChangeFrameParameter(int type, const std::vector<double>& values, int position)
{
    // Noted before forwarding, so a write that the wrapper refuses is in the list too.
    writes.push_back({"ChangeFrameParameter", type, position, values, 0, 0, {}});
    return target_.ChangeFrameParameter(type, values, position);
}

bool RecordedFrameParameter::ChangeVibrato(int type1, const std::vector<double>& values1, int position1, int type2,
                                           const std::vector<double>& values2, int position2)
{
    writes.push_back({"ChangeVibrato", type1, position1, values1, type2, position2, values2});
    return target_.ChangeVibrato(type1, values1, position1, type2, values2, position2);
}

CurveSong::CurveSong(int cells, bool withVoice)
    : curves_(std::make_shared<std::map<std::uint64_t, std::vector<double>>>())
{
    auto engine = std::make_unique<CurveEngine>(curves_);
    // Taken while the engine is still owned here; it moves into the wrapper below. 1000 cells last
    // 5 s at 200 cells a second, so each of the two phonemes gets 2.5 s.
    auto record = engine->GetRecord();
    // One note "[a]": the song ends with the second of its phonemes.
    record->secondsPerPhoneme = cells / 200.0 / 2.0;
    wrapper_ = std::make_unique<HVSingerWrapper>(log_.pointer, juce::Identifier("SignerConfig"), &undo_, nullptr,
                                                 nullptr, nullptr, std::move(engine));
    frames_ = std::make_unique<RecordedFrameParameter>(*wrapper_);
    wrapper_->SetRealtime(false);
    EXPECT_TRUE(score().GetTempoTrack().ChangeEvent(0, CreateTempoTree(0, 125.0), nullptr));
    EXPECT_TRUE(score().GetNoteTrack().AddEvent(CreateNoteTree(960, 960, "[a]", 60, 0, 0, false, false, false, false),
                                                nullptr));
    // Without a voice the score still holds its tempo and note, but neither is sent to the engine
    // here.
    if (!withVoice)
        return;
    VoiceEvents events;
    // The listener is a local, so it has to be removed again before the constructor returns.
    wrapper_->AddVoiceListener(&events);
    const juce::ValueTree voice = InstallVoice(folders_.voices, "Test.voice", "1.0", "voice bytes");
    EXPECT_TRUE(wrapper_->SetVoice(voice));
    pumpUntil([&] { return events.finished; }, "the voice check");
    wrapper_->RemoveVoiceListener(&events);
    EXPECT_TRUE(wrapper_->IsReady());
    EXPECT_TRUE(wrapper_->SetScoreToHVSinger());
    EXPECT_TRUE(wrapper_->SetFrameParametersToHVSinger());
    // Confirms that the phoneme length set above really gave the song the number of cells asked
    // for.
    EXPECT_EQ(wrapper_->GetEndPosition(), cells);
}

CurveSong::~CurveSong()
{
    // The history goes while the wrapper still exists. After destroyWrapper these steps find
    // nothing left to do.
    undo_.clearUndoHistory();
    frames_.reset();
    wrapper_.reset();
}

void CurveSong::setEngineCurve(int type, std::vector<double> perCell)
{
    (*curves_)[engineKind(type)] = std::move(perCell);
}

std::vector<double> CurveSong::edited(int type)
{
    // Asks the wrapper directly, so this read does not show up in the recorder's lists.
    std::vector<double> out;
    wrapper_->GetFrameParameter(type, out, false, 0, wrapper_->GetEndPosition(), false);
    return out;
}

std::vector<juce::String> CurveSong::history() const
{
    const juce::StringArray names = undo_.getUndoDescriptions();
    std::vector<juce::String> out;
    // The undo manager lists the step it would undo next first, so walking backwards puts the
    // oldest at the front.
    for (int i = names.size(); --i >= 0;)
        out.push_back(names[i]);
    return out;
}

// From here on wrapper(), frames(), score() and edited() must not be called; undo() and history()
// still work.
void CurveSong::destroyWrapper()
{
    undo_.clearUndoHistory();
    frames_.reset();
    wrapper_.reset();
}

bool loadingCurve(juce::Component& component)
{
    // A running timer alone is not enough, since other components may run timers for other
    // reasons; the component must also be one of the three curve panels.
    const auto* timer = dynamic_cast<juce::Timer*>(&component);
    return timer != nullptr && timer->isTimerRunning() &&
           (dynamic_cast<AcousticFeaturePanel*>(&component) != nullptr ||
            dynamic_cast<DetailedVibratoPanel*>(&component) != nullptr ||
            dynamic_cast<SimplifiedVibratoPanel*>(&component) != nullptr);
}

} // namespace editor_testing
