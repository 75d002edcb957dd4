/*
 * Checks the user's settings, stores them and decides which results a change makes stale. A
 * numeric type is first mapped to a table entry and an element, and an unknown type or missing
 * entry is refused before any work is cancelled. An accepted change goes through Change, which
 * cancels and releases, and is written last, since pending work may still read the old value. The
 * overwriters and the timing generator are borrowed, while the ratio objects by label and by frame
 * are owned.
 */
#include "engine/synthesis/UserOverrides.h"

#include "engine/stages/ParameterMarkers.h"
#include "engine/stages/SynthesizerException.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace hvsinger2
{

namespace
{

// Global parameter types: the table entry and the element of its value.
struct GlobalParameterName
{
    // Key into the changer tables and, for the per-frame curves, into overwriters_ as well.
    const char* name;
    uint64_t index;
};

// Types 6 and 7 share one entry and differ in the element, so name and index together identify a
// parameter. On false `out` is left as it was.
bool GlobalParameterOf(int32_t type, GlobalParameterName& out)
{
    switch (type)
    {
    case 3:
        out = {"ALPHA", 0};
        return true;
    case 4:
        out = {"C0", 0};
        return true;
    case 5:
        out = {"LF0", 0};
        return true;
    case 6:
        out = {"VIB", 0};
        return true;
    case 7:
        out = {"VIB", 1};
        return true;
    case 13:
        out = {"HUSKY", 0};
        return true;
    case 14:
        out = {"PITCH_TUNE", 0};
        return true;
    default:
        return false;
    }
}

// Every full row of n values is all no-override markers or holds none; a trailing part row holds
// only markers.
bool PassesRowCheck(const std::vector<double>& values, uint64_t n)
{
    // A row of one value cannot be mixed, and n = 0 has to leave before the division below.
    if (n <= 1)
        return true;
    // With n = 3 and M the marker, {M, M, M, 1, 2, 3, M} passes: rows with 3 and 0 markers, then a
    // tail of one. {M, 1, 2} fails with 1 marker in a row of 3.
    const uint64_t fullRows = values.size() / n;
    for (uint64_t row = 0; row < fullRows; ++row)
    {
        const auto begin = values.begin() + static_cast<std::ptrdiff_t>(row * n);
        const auto markers = std::count(begin, begin + static_cast<std::ptrdiff_t>(n), kNoOverrideValue);
        if (markers != 0 && static_cast<uint64_t>(markers) != n)
            return false;
    }
    return std::all_of(values.begin() + static_cast<std::ptrdiff_t>(fullRows * n), values.end(),
                       [](double v) { return v == kNoOverrideValue; });
}

constexpr const char* kStateCurve = "STATE_STATE_PARAM";

} // namespace

UserOverrides::UserOverrides(const DnnVoice& voice, std::function<void()> cancel, std::function<void(int)> release)
    : voice_(voice), cancel_(std::move(cancel)), release_(std::move(release))
{
}

// Has to run before the new value is stored. A lower level reaches further, because the later ones
// go with it: level 1 releases more than level 6.
void UserOverrides::Change(int level)
{
    cancel_();
    release_(level);
}

// Cancels and releases nothing, yet destroys the label and frame ratios, so work that reads them
// must have ended before the call.
void UserOverrides::Reset()
{
    globalParameters_.clear();
    vocoderParameters_.clear();
    overwriters_.clear();
    styleRatio_.SetRatios({1.0});
    styleValues_ = {1.0};
    labelRatio_.reset();
    frameRatio_.reset();
    timbreRatio_.SetRatios({1.0});
    timbreValues_ = {1.0};
    timingGenerator_ = nullptr;
}

// Empties the ratio objects instead of destroying them, since raw pointers to them are handed out
// by the getters. State values stay in place.
void UserOverrides::ForgetScoreOverrides()
{
    if (labelRatio_)
        labelRatio_->SetOverrides({});
    if (frameRatio_)
        frameRatio_->SetOverrides({});
}

// Comparing a state column with nullptr asks whether dropping its values would change anything,
// which is true while an override is stored.
bool UserOverrides::HasScoreOverrides() const
{
    if ((labelRatio_ && !labelRatio_->GetOverrides().empty()) || (frameRatio_ && !frameRatio_->GetOverrides().empty()))
        return true;
    const auto state = overwriters_.find(kStateCurve);
    return state != overwriters_.end() &&
           (state->second->IsChanged(0, nullptr) || state->second->IsChanged(1, nullptr));
}

void UserOverrides::SetStartingStyles(const std::vector<double>& styles)
{
    styleRatio_.SetRatios(styles);
    styleValues_ = styles;
}

// The first registration of a name wins; a second returns false and the old pointer stays.
bool UserOverrides::RegisterOverwriter(const std::string& name, IParameterOverwriter<double>* overwriter)
{
    return overwriters_.emplace(name, overwriter).second;
}

IParameterOverwriter<double>* UserOverrides::FindOverwriter(const std::string& name) const
{
    auto found = overwriters_.find(name);
    return found == overwriters_.end() ? nullptr : found->second;
}

// Without a timing generator GetSpeed throws here, before anything is cancelled, so the pointer is
// valid further down.
void UserOverrides::SetSpeed(double speed)
{
    if (GetSpeed() == speed)
        return;
    Change(2);
    timingGenerator_->SetSpeed(speed);
}

double UserOverrides::GetSpeed() const
{
    if (timingGenerator_ == nullptr)
        throw SynthesizerException("DnnSynthesizer::GetSpeed() Not constructed.");
    return timingGenerator_->GetSpeed();
}

void UserOverrides::SetTimingTune(double tune)
{
    if (GetTimingTune() == tune)
        return;
    Change(2);
    timingGenerator_->SetTimingTune(tune);
}

double UserOverrides::GetTimingTune() const
{
    if (timingGenerator_ == nullptr)
        throw SynthesizerException("DnnSynthesizer::GetTimingTune() Not constructed.");
    return timingGenerator_->GetTimingTune();
}

// Missing ratios are filled with 0 and a sum of 0 becomes equal shares. With 3 targets {0.7} is
// stored as {0.7, 0, 0}, while {}, {0, 0} and {1, -1} each give 1/3 three times.
bool UserOverrides::SetGlobalRatio(GlobalInterpolationRatio& ratio, std::vector<double>& given, uint64_t targets,
                                   const std::vector<double>& values)
{
    if (voice_.samplingFrequency == 0 || values.size() > targets)
        return false;
    std::vector<double> stored = values;
    double sum = 0.0;
    for (double v : values)
        sum += v;
    if (values.size() < targets || sum == 0.0)
    {
        stored.resize(targets, 0.0);
        if (sum == 0.0)
            std::fill(stored.begin(), stored.end(), 1.0 / static_cast<double>(targets));
    }
    // Reached without targets: there is nothing to mix, and no work has been cancelled yet.
    if (stored.empty())
        return false;
    Change(1);
    ratio.SetRatios(stored);
    given = stored;
    return true;
}

bool UserOverrides::SetGlobalInterpolationRatio(const std::vector<double>& ratios)
{
    return SetGlobalRatio(styleRatio_, styleValues_, voice_.GetInterpolationTargetCount(), ratios);
}

bool UserOverrides::SetTimbreInterpolationRatio(const std::vector<double>& ratios)
{
    return SetGlobalRatio(timbreRatio_, timbreValues_, voice_.timbreCodes.size(), ratios);
}

// An equal value returns true without cancelling work; false means an unknown type or an entry the
// graph has not made.
bool UserOverrides::SetGlobalParameter(int32_t type, double value)
{
    GlobalParameterName parameter{};
    if (!GlobalParameterOf(type, parameter))
        return false;
    auto found = globalParameters_.find(parameter.name);
    if (found == globalParameters_.end())
        return false;
    if (!(found->second.GetChange(parameter.index) == value))
    {
        Change(4);
        found->second.SetChange(parameter.index, value);
    }
    return true;
}

double UserOverrides::GetGlobalParameter(int32_t type) const
{
    GlobalParameterName parameter{};
    if (!GlobalParameterOf(type, parameter))
        return 0.0;
    auto found = globalParameters_.find(parameter.name);
    return found == globalParameters_.end() ? 0.0 : found->second.GetChange(parameter.index);
}

bool UserOverrides::SetVocoderParameter(int32_t type, double value)
{
    if (type != 5)
        return false;
    auto found = vocoderParameters_.find("LF0");
    if (found == vocoderParameters_.end())
        return false;
    if (!(found->second.GetChange(0) == value))
    {
        Change(6);
        found->second.SetChange(0, value);
    }
    return true;
}

double UserOverrides::GetVocoderParameter(int32_t type) const
{
    if (type != 5)
        return 0.0;
    auto found = vocoderParameters_.find("LF0");
    return found == vocoderParameters_.end() ? 0.0 : found->second.GetChange(0);
}

// Rows lie one after the other: with 2 ratios per label, label 3 fills out[6] and out[7]. If a
// label fails, `out` is already resized and holds the earlier rows.
bool UserOverrides::GetTimingParameter(int32_t type, uint64_t labels, std::vector<double>& out)
{
    if (type != 1 || !labelRatio_)
        return false;
    const uint64_t n = labelRatio_->GetNumberOfRatios();
    out.resize(labels * n);
    for (uint64_t i = 0; i < labels; ++i)
    {
        if (!labelRatio_->GetRatios(i, out.data() + i * n))
            return false;
    }
    return true;
}

// Null means dropping the overrides and travels on as an empty vector. The row check comes first
// so that a refused vector cancels nothing, and an unchanged one succeeds without a release.
bool UserOverrides::SetRatioOverrides(InterpolationRatio* ratio, int level, const std::vector<double>* values)
{
    if (ratio == nullptr)
        return false;
    static const std::vector<double> none;
    const std::vector<double>& given = values != nullptr ? *values : none;
    if (values != nullptr && !PassesRowCheck(given, voice_.GetInterpolationTargetCount()))
        return false;
    if (!ratio->IsChanged(given))
        return true;
    Change(level);
    ratio->SetOverrides(given);
    return true;
}

bool UserOverrides::SetTimingParameter(int32_t type, const std::vector<double>* values)
{
    if (type != 1)
        return false;
    return SetRatioOverrides(labelRatio_.get(), 1, values);
}

bool UserOverrides::SetDurations(const std::vector<double>* values)
{
    if (timingGenerator_ == nullptr)
        return false;
    if (values == nullptr)
    {
        Change(2);
        timingGenerator_->UnsetTimingParameters();
        return true;
    }
    // Converted and checked before anything is released: a refused vector changes nothing.
    std::vector<uint64_t> frames(values->size());
    // Frames per second: 48000 / 240 gives 200, and 0.013 s then becomes floor(2.6 + 0.5) = 3
    // frames.
    const double rate = static_cast<double>(voice_.samplingFrequency) / static_cast<double>(voice_.framePeriod);
    for (size_t i = 0; i < values->size(); ++i)
    {
        const double v = (*values)[i];
        if (v == kNoOverrideValue)
        {
            // Marks a duration without override. No converted value can equal it, as the largest
            // double below 2^64 is 2^64 - 2048.
            frames[i] = std::numeric_limits<uint64_t>::max();
            continue;
        }
        // Negative durations become 0 frames. NaN passes through max unchanged and fails the test
        // below, as does infinity; casting 2^64 or more to uint64_t would be undefined.
        const double converted = std::floor(std::max(v, 0.0) * rate + 0.5);
        // The unset marker, NaN, and values no frame count can hold are refused.
        if (v == kUnsetValue || std::isnan(v) || !(converted < 18446744073709551616.0))
            return false;
        frames[i] = static_cast<uint64_t>(converted);
    }
    if (!timingGenerator_->IsTimingParametersChanged(frames))
        return true;
    Change(2);
    return timingGenerator_->SetTimingParameters(frames);
}

bool UserOverrides::SetDurationParameter(int32_t type, const std::vector<double>* values)
{
    if (type == 2)
        return SetDurations(values);
    if (type != 4 && type != 5)
        return false;
    auto found = overwriters_.find(kStateCurve);
    if (found == overwriters_.end())
        return false;
    // The order is crossed: type 4 is column 1, type 5 is column 0.
    const uint64_t column = type == 4 ? 1 : 0;
    if (found->second->IsChanged(column, values))
    {
        Change(3);
        found->second->SetParameter(column, values);
    }
    return true;
}

bool UserOverrides::SetFrameParameter(int32_t type, const std::vector<double>* values)
{
    if (type == 1)
        return SetRatioOverrides(frameRatio_.get(), 3, values);
    GlobalParameterName parameter{};
    if (!GlobalParameterOf(type, parameter))
        return false;
    auto found = overwriters_.find(parameter.name);
    if (found == overwriters_.end())
        return false;
    if (found->second->IsChanged(parameter.index, values))
    {
        // Type 14 releases from level 4, as its global value does; the other curves leave the rows
        // of level 4 in place.
        Change(type == 14 ? 4 : 5);
        found->second->SetParameter(parameter.index, values);
    }
    return true;
}

} // namespace hvsinger2
