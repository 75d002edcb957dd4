#pragma once
// The score-event protocol: a source (IScoreWriter) replays a score as a sequence of marks and notes
// into a sink (IScoreWritable). A mark takes effect at the sum of the note durations sent before it.
// TemporalScore records every event and replays them unchanged.

#include "engine/score/ScoreElements.h"

#include <memory>
#include <string>
#include <vector>

namespace hvsinger2
{

class IScoreWritable
{
public:
    virtual ~IScoreWritable() = default;
    // Optional; when sent it comes once, before every other event.
    virtual void SetEncoding(const std::string& encoding) = 0;
    virtual void AddTempoMark(double tempo) = 0;
    virtual void AddBeatMark(const ScoreBeat& beat) = 0;
    virtual void AddDynamicsMark(const ScoreDynamics& dynamics) = 0;
    virtual void AddKeyMark(const ScoreKey& key) = 0;
    virtual void StartCrescendo() = 0;
    virtual void StartDiminuendo() = 0;
    virtual void StopCrescendo() = 0;
    virtual void StopDiminuendo() = 0;
    // Advances the position by the note's duration.
    virtual void AddNote(const ScoreNote& note) = 0;
};

class IScoreWriter
{
public:
    virtual ~IScoreWriter() = default;
    // Replays the whole score into `sink`; exceptions of the sink pass through.
    virtual void Write(IScoreWritable& sink) = 0;
};

class TemporalScore : public IScoreWritable, public IScoreWriter
{
public:
    // One stored event.
    class ITempData : public IScoreWriter
    {
    };

    class EncodingSetter;
    class TempoChanger;
    class BeatChanger;
    class DynamicsChanger;
    class KeyChanger;
    class CrescendoStarter;
    class DiminuendoStarter;
    class CrescendoStopper;
    class DiminuendoStopper;
    class NoteAdder;

    TemporalScore() = default;
    TemporalScore(const TemporalScore&) = delete;
    TemporalScore& operator=(const TemporalScore&) = delete;
    ~TemporalScore() override = default;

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
    virtual void Clear();

    void Write(IScoreWritable& sink) override;

    size_t GetEventCount() const { return events_.size(); }

protected:
    void Append(std::unique_ptr<ITempData> event);

private:
    std::vector<std::unique_ptr<ITempData>> events_;
};

class TemporalScore::EncodingSetter : public TemporalScore::ITempData
{
public:
    explicit EncodingSetter(const std::string& encoding) : encoding_(encoding) {}
    void Write(IScoreWritable& sink) override { sink.SetEncoding(encoding_); }

private:
    std::string encoding_;
};

class TemporalScore::TempoChanger : public TemporalScore::ITempData
{
public:
    explicit TempoChanger(double tempo) : tempo_(tempo) {}
    void Write(IScoreWritable& sink) override { sink.AddTempoMark(tempo_); }

private:
    double tempo_;
};

class TemporalScore::BeatChanger : public TemporalScore::ITempData
{
public:
    explicit BeatChanger(const ScoreBeat& beat) : beat_(beat) {}
    void Write(IScoreWritable& sink) override { sink.AddBeatMark(beat_); }

private:
    ScoreBeat beat_;
};

class TemporalScore::DynamicsChanger : public TemporalScore::ITempData
{
public:
    explicit DynamicsChanger(const ScoreDynamics& dynamics) : dynamics_(dynamics) {}
    void Write(IScoreWritable& sink) override { sink.AddDynamicsMark(dynamics_); }

private:
    ScoreDynamics dynamics_;
};

class TemporalScore::KeyChanger : public TemporalScore::ITempData
{
public:
    explicit KeyChanger(const ScoreKey& key) : key_(key) {}
    void Write(IScoreWritable& sink) override { sink.AddKeyMark(key_); }

private:
    ScoreKey key_;
};

class TemporalScore::CrescendoStarter : public TemporalScore::ITempData
{
public:
    void Write(IScoreWritable& sink) override { sink.StartCrescendo(); }
};

class TemporalScore::DiminuendoStarter : public TemporalScore::ITempData
{
public:
    void Write(IScoreWritable& sink) override { sink.StartDiminuendo(); }
};

class TemporalScore::CrescendoStopper : public TemporalScore::ITempData
{
public:
    void Write(IScoreWritable& sink) override { sink.StopCrescendo(); }
};

class TemporalScore::DiminuendoStopper : public TemporalScore::ITempData
{
public:
    void Write(IScoreWritable& sink) override { sink.StopDiminuendo(); }
};

class TemporalScore::NoteAdder : public TemporalScore::ITempData
{
public:
    explicit NoteAdder(const ScoreNote& note) : note_(note) {}
    void Write(IScoreWritable& sink) override { sink.AddNote(note_); }

private:
    ScoreNote note_;
};

} // namespace hvsinger2
