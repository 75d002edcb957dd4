#pragma once
// A song track for curve-panel tests: the real wrapper, document and undo manager over the document
// layer's recording engine, with a voice set and one note analysed, at 125 BPM so that one cell
// (10 clocks) is exactly one engine frame (5 ms). The engine answers the curves a test sets per cell
// (pitch, vibrato amplitude and frequency, pitch with vibrato: types 8 to 11) for the window it is
// asked, as a singer does.
//
// Message thread only.

#include "document/HVSingerWrapper.h"
#include "document/testing/WrapperTestSupport.h"

#include <juce_data_structures/juce_data_structures.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <map>
#include <memory>
#include <vector>

namespace editor_testing
{

// Every write through it, and every engine read, in order; it forwards to the wrapper.
class RecordedFrameParameter : public IFrameParameter
{
public:
    explicit RecordedFrameParameter(IFrameParameter& target) : target_(target) {}
    ~RecordedFrameParameter() override { InvalidateFrameParameterReferences(); }

    struct Write
    {
        juce::String name; // "ChangeFrameParameter" or "ChangeVibrato"
        int type = 0, start = 0;
        std::vector<double> values;
        int otherType = 0, otherStart = 0;
        std::vector<double> otherValues;
    };
    struct EngineRead
    {
        int type, start, count;
        bool fetch;
    };
    std::vector<Write> writes;
    std::vector<EngineRead> engineReads;

    void GetFrameParameter(int type, std::vector<double>& out, bool generated, int position, int count,
                           bool computeMissing) override;
    double GetFrameParameterValue(int type, bool generated, int position) override;
    bool ChangeFrameParameter(int type, const std::vector<double>& values, int position) override;
    bool ChangeVibrato(int type1, const std::vector<double>& values1, int position1, int type2,
                       const std::vector<double>& values2, int position2) override;
    int GetEndPosition() override { return target_.GetEndPosition(); }

private:
    IFrameParameter& target_;
};

class CurveSong
{
public:
    // A song of `cells` cells (200 cells a second); the wrapper is ready unless `withVoice` is false
    // (then it knows no song length either).
    explicit CurveSong(int cells = 1000, bool withVoice = true);
    ~CurveSong();
    CurveSong(const CurveSong&) = delete;
    CurveSong& operator=(const CurveSong&) = delete;

    HVSingerWrapper& wrapper() { return *wrapper_; }
    // The wrapper's frame parameters through a recorder.
    RecordedFrameParameter& frames() { return *frames_; }
    Score& score() { return wrapper_->GetScore(); }
    juce::UndoManager& undo() { return undo_; }

    // The engine's curve of a frame-parameter type (8, 9, 10 or 11), one value per cell from cell 0.
    void setEngineCurve(int type, std::vector<double> perCell);
    // The wrapper's edited values of a type over the whole song.
    std::vector<double> edited(int type);
    // The undo history, oldest first.
    std::vector<juce::String> history() const;
    // Destroys the wrapper now (a test of what outlives it).
    void destroyWrapper();

private:
    ScopedTrackFolders folders_;
    BreadcrumbLog log_;
    juce::UndoManager undo_{1000000, 200};
    std::shared_ptr<std::map<std::uint64_t, std::vector<double>>> curves_;
    std::unique_ptr<HVSingerWrapper> wrapper_;
    std::unique_ptr<RecordedFrameParameter> frames_;
};

// True for a curve panel that is still loading the sung curve it shows (one chunk a timer tick); for
// pumpUntilPaintLoadsNothing.
bool loadingCurve(juce::Component& component);

} // namespace editor_testing
