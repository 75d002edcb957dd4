#pragma once
// What the user has set over the voice's own results, apart from the graph that applies it: the
// curves that overwrite frames and states (the overwriters, by name), the timing (the style ratio
// by label, the durations, speed and timing tune of the timing generator) and the global values
// (the changer tables, the style and timbre mixing, the style ratio by frame). A value that differs
// from the stored one first cancels the pending work and releases the level it reaches, so only
// the rows made with the old value are made again.
//
// Threads: the synthesizer's caller only.

#include "engine/stages/IParameterOverwriter.h"
#include "engine/stages/InterpolationRatio.h"
#include "engine/stages/ParameterChangerSet.h"
#include "engine/synthesis/IAdvancedTimingGenerator.h"
#include "engine/voicemodel/DnnVoice.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace hvsinger2
{

class UserOverrides
{
public:
    // `cancel` stops the pending work; `release` then releases a level and every later one.
    UserOverrides(const DnnVoice& voice, std::function<void()> cancel, std::function<void(int)> release);

    // Forgets every table, ratio and pointer the graph entered.
    void Reset();
    // The style ratios by label and by frame hold for one score.
    void ForgetScoreOverrides();
    // True when the score's rows depend on overrides that a new score drops or moves: style ratios
    // by label or frame, or state values (which go by state index).
    bool HasScoreOverrides() const;

    // Tables the graph assembly fills.
    bool RegisterOverwriter(const std::string& name, IParameterOverwriter<double>* overwriter);
    IParameterOverwriter<double>* FindOverwriter(const std::string& name) const;
    ParameterChangerTable& GetGlobalParameters() { return globalParameters_; }
    ParameterChangerTable& GetVocoderParameters() { return vocoderParameters_; }
    GlobalInterpolationRatio& GetStyleRatio() { return styleRatio_; }
    GlobalInterpolationRatio& GetTimbreRatio() { return timbreRatio_; }
    void SetLabelRatio(std::unique_ptr<InterpolationRatio> ratio) { labelRatio_ = std::move(ratio); }
    void SetFrameRatio(std::unique_ptr<InterpolationRatio> ratio) { frameRatio_ = std::move(ratio); }
    InterpolationRatio* GetLabelRatio() const { return labelRatio_.get(); }
    InterpolationRatio* GetFrameRatio() const { return frameRatio_.get(); }
    // The style mixing a new graph starts with; releases nothing.
    void SetStartingStyles(const std::vector<double>& styles);
    // Borrowed from the graph; null until it has one.
    void SetTimingGenerator(IAdvancedTimingGenerator* generator) { timingGenerator_ = generator; }

    // The setters and getters of the synthesizer's interface, with its results.
    void SetSpeed(double speed);
    double GetSpeed() const;
    void SetTimingTune(double tune);
    double GetTimingTune() const;
    bool SetGlobalInterpolationRatio(const std::vector<double>& ratios);
    bool SetTimbreInterpolationRatio(const std::vector<double>& ratios);
    const std::vector<double>& GetGlobalInterpolationRatio() const { return styleValues_; }
    const std::vector<double>& GetTimbreInterpolationRatio() const { return timbreValues_; }
    bool SetGlobalParameter(int32_t type, double value);
    double GetGlobalParameter(int32_t type) const;
    bool SetVocoderParameter(int32_t type, double value);
    double GetVocoderParameter(int32_t type) const;
    // The style ratios of `labels` labels (type 1).
    bool GetTimingParameter(int32_t type, uint64_t labels, std::vector<double>& out);
    bool SetTimingParameter(int32_t type, const std::vector<double>* values);
    // Type 2: durations in seconds; 4 and 5: state values.
    bool SetDurationParameter(int32_t type, const std::vector<double>* values);
    bool SetFrameParameter(int32_t type, const std::vector<double>* values);

private:
    void Change(int level);
    // The ratio procedure of the timing and per-frame style overrides.
    bool SetRatioOverrides(InterpolationRatio* ratio, int level, const std::vector<double>* values);
    bool SetGlobalRatio(GlobalInterpolationRatio& ratio, std::vector<double>& given, uint64_t targets,
                        const std::vector<double>& values);
    bool SetDurations(const std::vector<double>* values);

    const DnnVoice& voice_;
    std::function<void()> cancel_;
    std::function<void(int)> release_;
    IAdvancedTimingGenerator* timingGenerator_ = nullptr;
    std::map<std::string, IParameterOverwriter<double>*> overwriters_;
    ParameterChangerTable globalParameters_;
    ParameterChangerTable vocoderParameters_;
    GlobalInterpolationRatio styleRatio_;
    GlobalInterpolationRatio timbreRatio_;
    // The ratio vectors as given (padded), which the getters answer.
    std::vector<double> styleValues_{1.0};
    std::vector<double> timbreValues_{1.0};
    std::unique_ptr<InterpolationRatio> labelRatio_;
    std::unique_ptr<InterpolationRatio> frameRatio_;
};

} // namespace hvsinger2
