/*
 * Answers engine calls from a little in-memory state instead of singing. Most methods go through
 * Call first and lock the record's mutex afterwards for their own change; Call locks that same
 * non-recursive mutex, so the order matters. Analyze turns lyrics into phonemes, SetScore turns
 * the phoneme count into timing_, and the last time there is the song length for GetParameter,
 * Synthesize and RenderToFile. GetSharedVoice and the two synthesis methods bypass Call, so they
 * leave a running render alone.
 */
#include "document/testing/RecordingSingerEngine.h"

#include "document/testing/MonoWav.h"
#include "engine/voicebase/IHVScore.h"

#include <cmath>
#include <fstream>

namespace
{

// The notes of a score, in order.
class NoteCollector : public hvsinger2::IHVScore
{
public:
    int64_t AddKeyMark(uint64_t, int32_t) override { return 0; }
    int64_t AddBeatMark(uint64_t, uint64_t) override { return 0; }
    int64_t AddTempoMark(double) override { return 0; }
    int64_t AddSuddenDynamicsMark(uint64_t) override { return 0; }
    int64_t AddGradualDynamicsMark(uint64_t) override { return 0; }
    int64_t AddNote(uint64_t, const std::string& lyric, uint64_t, bool, bool, uint64_t, uint64_t, uint64_t, bool,
                    uint64_t) override
    {
        lyrics.push_back(lyric);
        return 0;
    }
    int64_t AddRest(uint64_t) override { return 0; }

    std::vector<std::string> lyrics;
};

// Empty pieces are kept: "a,,b" gives three parts and an empty text gives one empty part, so a
// lyric "[]" still yields one phoneme, an empty string.
std::vector<std::string> Split(const std::string& text)
{
    std::vector<std::string> parts;
    std::string part;
    for (char c : text)
    {
        if (c == ',')
        {
            parts.push_back(part);
            part.clear();
        }
        else
        {
            part += c;
        }
    }
    parts.push_back(part);
    return parts;
}

} // namespace

std::vector<std::string> RecordingSingerEngine::Record::Calls()
{
    std::lock_guard guard(mutex);
    return calls;
}

void RecordingSingerEngine::Record::Clear()
{
    std::lock_guard guard(mutex);
    calls.clear();
}

RecordingSingerEngine::RecordingSingerEngine() : record_(std::make_shared<Record>()) {}

RecordingSingerEngine::~RecordingSingerEngine()
{
    // The worker uses this object's members, and destroying a joinable std::thread ends the
    // program, so it is joined first.
    StopRender();
}

// Returns once the worker has finished, its NotifyEnd included. It must not run from a notifier
// callback, since a thread cannot join itself.
void RecordingSingerEngine::StopRender()
{
    if (render_.joinable())
    {
        stopRender_ = true;
        render_.join();
    }
    // Lowered after the join: earlier, the worker could miss the request, and left raised, the
    // next render would stop before its first block.
    stopRender_ = false;
}

// A failing call is logged too, as the line is added before the lookup. The bare name is tried
// first, so for "SetParameter 1 40" an entry "SetParameter" wins over "SetParameter 1", even when
// it maps to 0.
std::int64_t RecordingSingerEngine::Call(const std::string& name, const std::string& argument)
{
    StopRender();
    std::lock_guard guard(record_->mutex);
    record_->calls.push_back(argument.empty() ? name : name + " " + argument);
    if (auto it = record_->failures.find(name); it != record_->failures.end())
        return it->second;
    // The key stops at the first space, so a path with a space is matched by the part before it.
    const std::string firstArgument = argument.substr(0, argument.find(' '));
    if (auto it = record_->failures.find(name + " " + firstArgument);
        !argument.empty() && it != record_->failures.end())
        return it->second;
    return 0;
}

std::int64_t RecordingSingerEngine::LoadVoice(const std::string& path, const std::vector<std::string>&)
{
    const std::int64_t code = Call("LoadVoice", path);
    std::lock_guard guard(record_->mutex);
    // A failed load also drops the voice held before.
    voice_ = code == 0 ? std::make_shared<RecordedVoice>(path) : nullptr;
    return code;
}

void RecordingSingerEngine::ClearVoice()
{
    Call("ClearVoice");
    std::lock_guard guard(record_->mutex);
    voice_.reset();
}

std::shared_ptr<SingerEngine::SharedVoice> RecordingSingerEngine::GetSharedVoice()
{
    std::lock_guard guard(record_->mutex);
    return voice_;
}

std::int64_t RecordingSingerEngine::UseSharedVoice(std::shared_ptr<SharedVoice> voice)
{
    // A voice of another type casts to null and is logged and refused like a null one. A
    // configured failure wins over the 5, and either way the current voice stays, unlike after a
    // failed LoadVoice.
    auto recorded = std::dynamic_pointer_cast<RecordedVoice>(std::move(voice));
    const std::int64_t code = Call("UseSharedVoice", recorded ? recorded->path : "null");
    if (code != 0)
        return code;
    if (!recorded)
        return 5;
    std::lock_guard guard(record_->mutex);
    voice_ = std::move(recorded);
    return 0;
}

std::int64_t RecordingSingerEngine::LoadAnalyzer(const std::string& mode, const std::string&)
{
    return Call("LoadAnalyzer", mode);
}

void RecordingSingerEngine::ClearAnalyzer()
{
    Call("ClearAnalyzer");
}

std::int64_t RecordingSingerEngine::Analyze(hvsinger2::HVScore& score, Analysis& out)
{
    const std::int64_t code = Call("Analyze");
    if (code != 0)
        return code;
    NoteCollector notes;
    score.CopyTo(notes);
    out.phonemes = {"sil"};
    out.flags = {0};
    std::lock_guard guard(record_->mutex);
    for (const std::string& lyric : notes.lyrics)
    {
        std::vector<std::string> phonemes;
        const size_t open = lyric.find('[');
        const size_t close = lyric.find(']');
        // Brackets win over the map and text outside them is dropped: "la[l,a]" gives l and a.
        // Reversed or unpaired brackets fall through to a lookup of the whole lyric.
        if (open != std::string::npos && close != std::string::npos && open < close)
            phonemes = Split(lyric.substr(open + 1, close - open - 1));
        else if (auto it = record_->lyricPhonemes.find(lyric); it != record_->lyricPhonemes.end())
            phonemes = it->second;
        else
            phonemes = {lyric};
        for (size_t k = 0; k < phonemes.size(); ++k)
        {
            out.phonemes.push_back(phonemes[k]);
            // The value 1 marks a lyric's first phoneme and 2 its last, so a lone phoneme gets 3.
            // A score with the single lyric "do" gives sil, d, o, sil with flags 0, 1, 2, 0 under
            // the default map.
            out.flags.push_back((k == 0 ? 1u : 0u) | (k + 1 == phonemes.size() ? 2u : 0u));
        }
    }
    out.phonemes.push_back("sil");
    out.flags.push_back(0);
    return 0;
}

std::int64_t RecordingSingerEngine::Initialize(bool useGivenExcitation)
{
    return Call("Initialize", useGivenExcitation ? "1" : "0");
}

std::int64_t RecordingSingerEngine::Finalize()
{
    const std::int64_t code = Call("Finalize");
    // Timing is cleared even when a failure is returned; the rate, globals and set series stay.
    std::lock_guard guard(record_->mutex);
    timing_.clear();
    labels_ = 0;
    return code;
}

std::int64_t RecordingSingerEngine::SetSamplingFrequency(std::uint64_t rate)
{
    const std::int64_t code = Call("SetSamplingFrequency", std::to_string(rate));
    if (code == 0)
    {
        std::lock_guard guard(record_->mutex);
        rate_ = rate;
    }
    return code;
}

std::int64_t RecordingSingerEngine::SetScore(const Analysis& analysis)
{
    const std::int64_t code = Call("SetScore");
    if (code != 0)
        return code;
    std::lock_guard guard(record_->mutex);
    labels_ = analysis.phonemes.size();
    const int states = record_->states;
    const double length = record_->secondsPerPhoneme;
    timing_.clear();
    // Entries are the end times of states, counted from the song's start. With 0.1 s and 5 states
    // the first phoneme gives 0.02 up to 0.1 and the second 0.12 up to 0.2, so four phonemes end
    // at 0.4 s.
    for (size_t p = 0; p < labels_; ++p)
        for (int s = 0; s < states; ++s)
            timing_.push_back(length * static_cast<double>(p) + length * (s + 1) / states);
    // A timing series set for the earlier score would otherwise override the new length; other
    // kinds are kept.
    userSeries_.erase(1);
    return 0;
}

// The caller must hold the record's mutex. A non-empty series set for kind 1 overrides the score's
// own timing, so setting it changes the song's length.
double RecordingSingerEngine::LengthLocked() const
{
    if (auto it = userSeries_.find(1); it != userSeries_.end() && !it->second.empty())
        return it->second.back();
    return timing_.empty() ? 0.0 : timing_.back();
}

// The order of the cases decides which source answers: a generated curve, or the zeros of kinds
// 8301 to 8306, hides a series set through SetParameter. A kind without a source gives an empty
// list and 0.
std::int64_t RecordingSingerEngine::GetParameter(std::uint64_t kind, std::vector<double>& out, double begin, double end,
                                                 bool)
{
    const std::int64_t code = Call("GetParameter", std::to_string(kind));
    out.clear();
    if (code != 0)
        return code;
    std::lock_guard guard(record_->mutex);
    if (kind == 1)
    {
        auto it = userSeries_.find(1);
        out = it != userSeries_.end() ? it->second : timing_;
    }
    else if (auto curve = record_->generated.find(kind); curve != record_->generated.end())
    {
        // Frames [begin / 5 ms, end / 5 ms) of the set curve; the whole curve for the whole-song window.
        const auto size = static_cast<std::int64_t>(curve->second.size());
        // The start rounds down and the end up, so partly covered frames count: 0.012 s to 0.021 s
        // is 2.4 to 4.2 and gives frames 2, 3 and 4. A window past the curve gives nothing.
        const std::int64_t first = begin < 0.0 ? 0 : std::min(size, static_cast<std::int64_t>(begin / 0.005));
        const std::int64_t last = end < 0.0 ? size : std::min(size, static_cast<std::int64_t>(std::ceil(end / 0.005)));
        if (last > first)
            out.assign(curve->second.begin() + first, curve->second.begin() + last);
    }
    else if (kind >= 8301 && kind <= 8306)
    {
        // The window is ignored here; a song of 0.412 s gives 82 zeros, the part frame being cut
        // off.
        out.assign(static_cast<size_t>(LengthLocked() / 0.005), 0.0);
    }
    else if (auto it = userSeries_.find(kind); it != userSeries_.end())
    {
        out = it->second;
    }
    return 0;
}

std::int64_t RecordingSingerEngine::SetParameter(std::uint64_t kind, const std::vector<double>& values)
{
    const std::int64_t code = Call("SetParameter", std::to_string(kind) + " " + std::to_string(values.size()));
    if (code == 0)
    {
        std::lock_guard guard(record_->mutex);
        userSeries_[kind] = values;
    }
    return code;
}

std::int64_t RecordingSingerEngine::UnsetParameter(std::uint64_t kind)
{
    const std::int64_t code = Call("UnsetParameter", std::to_string(kind));
    if (code == 0)
    {
        std::lock_guard guard(record_->mutex);
        userSeries_.erase(kind);
    }
    return code;
}

std::int64_t RecordingSingerEngine::SetGlobalParameter(int j, double value)
{
    const std::int64_t code = Call("SetGlobalParameter", std::to_string(j));
    if (code == 0 && j >= 0 && j < 5)
    {
        std::lock_guard guard(record_->mutex);
        globals_[j] = value;
    }
    return code;
}

// A configured failure has no effect here, as the return value is the parameter itself.
double RecordingSingerEngine::GetGlobalParameter(int j)
{
    Call("GetGlobalParameter", std::to_string(j));
    std::lock_guard guard(record_->mutex);
    return j >= 0 && j < 5 ? globals_[j] : 0.0;
}

std::int64_t RecordingSingerEngine::SetVocoderLogF0Shift(double)
{
    return Call("SetVocoderLogF0Shift");
}

std::int64_t RecordingSingerEngine::SetGlobalInterpolationRatio(const std::vector<double>& ratios)
{
    std::string text;
    // The six decimals of to_string are cut to four characters in all: 0.25 and 1 are logged as
    // "0.25,1.00".
    for (double ratio : ratios)
        text += (text.empty() ? "" : ",") + std::to_string(ratio).substr(0, 4);
    const std::int64_t code = Call("SetGlobalInterpolationRatio", text);
    if (code == 0)
    {
        std::lock_guard guard(record_->mutex);
        record_->ratios = ratios;
    }
    return code;
}

std::int64_t RecordingSingerEngine::GetGlobalInterpolationRatio(std::vector<double>& ratios)
{
    const std::int64_t code = Call("GetGlobalInterpolationRatio");
    std::lock_guard guard(record_->mutex);
    ratios = record_->ratios;
    return code;
}

std::int64_t RecordingSingerEngine::Synthesize(const Window& window, std::vector<double>& out)
{
    std::int64_t code = 0;
    {
        std::lock_guard guard(record_->mutex);
        if (record_->logSynthesis)
            record_->calls.push_back("Synthesize");
        if (auto it = record_->failures.find("Synthesize"); it != record_->failures.end())
            code = it->second;
    }
    out.clear();
    if (code != 0)
        return code;
    std::lock_guard guard(record_->mutex);
    const double end = std::min(window.end, LengthLocked());
    // Both edges are rounded as positions from the song's start, so adjoining windows meet without
    // a gap. At 48000 Hz, 0.3 s to 0.5 s on a 0.4 s song gives 14400 to 19200, 4800 samples. An
    // empty window gets no extra samples either.
    const auto first = static_cast<std::int64_t>(std::llround(window.begin * static_cast<double>(rate_)));
    const auto last = static_cast<std::int64_t>(std::llround(end * static_cast<double>(rate_)));
    if (last > first)
        out.assign(static_cast<size_t>(last - first + record_->extraSamples), record_->sample);
    return 0;
}

// Not being ready is no error: it gives 0, an empty out and no log line.
std::int64_t RecordingSingerEngine::SynthesizeIfReady(const Window& window, std::vector<double>& out, bool& ready)
{
    ready = record_->ready.load();
    out.clear();
    if (!ready)
        return 0;
    return Synthesize(window, out);
}

std::int64_t RecordingSingerEngine::RenderToFile(const std::string& path, hvsinger2::IHVNotifier& notifier)
{
    const std::int64_t code = Call("RenderToFile", path);
    if (code != 0)
        return code;
    std::uint64_t total = 0;
    std::uint64_t rate = 0;
    bool wav = false;
    {
        // The worker gets copies taken here, so it runs without the mutex and later changes don't
        // alter its length.
        std::lock_guard guard(record_->mutex);
        rate = rate_;
        wav = record_->writeWav;
        total = static_cast<std::uint64_t>(LengthLocked() * static_cast<double>(rate_));
    }
    // Call has joined any earlier render, which assigning over a std::thread requires. The
    // notifier is held by reference and must outlive the render.
    render_ = std::thread(
        [this, path, total, rate, wav, &notifier]
        {
            notifier.NotifyBegin(rate);
            std::uint64_t done = 0;
            while (done < total && !stopRender_)
            {
                const std::vector<double> block(std::min(kRenderBlock, total - done), kSample);
                notifier.NotifySamples(block);
                done += block.size();
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
            // Judged by the count, not the flag: a stop after the last block still ends with 0,
            // and a zero-length song completes at once. A finished render writes its file before
            // NotifyEnd, a stopped one writes none.
            const bool complete = done == total;
            if (complete && wav)
                document_testing::WriteMonoWav16(
                    path, std::vector<std::int16_t>(total, static_cast<std::int16_t>(RecordingSingerEngine::kSample)),
                    static_cast<std::uint32_t>(rate));
            else if (complete)
                std::ofstream(path, std::ios::binary) << "rendered " << total;
            notifier.NotifyEnd(complete ? 0 : 1);
        });
    return 0;
}

std::int64_t RecordingSingerEngine::Stop()
{
    return Call("Stop");
}
