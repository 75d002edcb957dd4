#include "engine/score/ScoreProtocol.h"

namespace hvsinger2
{

void TemporalScore::Append(std::unique_ptr<ITempData> event)
{
    events_.push_back(std::move(event));
}

void TemporalScore::SetEncoding(const std::string& encoding)
{
    Append(std::make_unique<EncodingSetter>(encoding));
}

void TemporalScore::AddTempoMark(double tempo)
{
    Append(std::make_unique<TempoChanger>(tempo));
}

void TemporalScore::AddBeatMark(const ScoreBeat& beat)
{
    Append(std::make_unique<BeatChanger>(beat));
}

void TemporalScore::AddDynamicsMark(const ScoreDynamics& dynamics)
{
    Append(std::make_unique<DynamicsChanger>(dynamics));
}

void TemporalScore::AddKeyMark(const ScoreKey& key)
{
    Append(std::make_unique<KeyChanger>(key));
}

void TemporalScore::StartCrescendo()
{
    Append(std::make_unique<CrescendoStarter>());
}

void TemporalScore::StartDiminuendo()
{
    Append(std::make_unique<DiminuendoStarter>());
}

void TemporalScore::StopCrescendo()
{
    Append(std::make_unique<CrescendoStopper>());
}

void TemporalScore::StopDiminuendo()
{
    Append(std::make_unique<DiminuendoStopper>());
}

void TemporalScore::AddNote(const ScoreNote& note)
{
    Append(std::make_unique<NoteAdder>(note));
}

void TemporalScore::Clear()
{
    events_.clear();
}

void TemporalScore::Write(IScoreWritable& sink)
{
    for (const auto& event : events_)
        event->Write(sink);
}

} // namespace hvsinger2
