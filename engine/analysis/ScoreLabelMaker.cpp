/*
 * Builds the labels of a song in three stages. Marks and notes are first collected in song order
 * into labelers, measures and wedge groups; Fix() then closes the last measure, relates the notes
 * to each other, runs the converter and locks the maker; finally WriteLabels() or ComposeLabel()
 * puts together one label per phoneme through LabelComposer. While a rest or tied note is still
 * open (continuation_), measures begun under it wait in pending_ and wedge marks in stock_, and
 * ApplyStocks() releases both when the item ends. Labelers live in LabelerStore and are passed
 * around by pointer, so they must never move.
 */
#include "engine/analysis/ScoreLabelMaker.h"

#include "engine/foundation/StringUtil.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>
#include <stdexcept>
#include <utility>

namespace hvsinger2
{

namespace
{

// Puts pitches on one scale of twelve steps per octave so that they can be subtracted: octave 4,
// step 9 gives 57. The octave is widened first, so the multiplication is done in 64 bits.
int64_t Semitones(const ScorePitch& pitch)
{
    return 12 * static_cast<int64_t>(pitch.GetOctave()) + pitch.GetStep();
}

// Clamps rather than wraps, so a difference too large for 32 bits keeps its sign.
int32_t ToInt32(int64_t value)
{
    return static_cast<int32_t>(
        std::clamp<int64_t>(value, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}

// Missing or empty gives off; false when the value is no truth word.
bool ReadSwitch(const Configuration& configuration, const std::string& key, uint8_t& value)
{
    // On an unknown word the function returns before assigning, and `value` keeps what it held.
    const std::string text = configuration.GetValue(key);
    if (text.empty() || IsFalseWord(text))
        value = 0;
    else if (IsTrueWord(text))
        value = 1;
    else
        return false;
    return true;
}

// A place in the phoneme sequence of the whole song.
struct PhonemePlace
{
    // Indexes into labelers_, into that note's syllables and into that syllable's phonemes. A
    // place always names an existing phoneme, which is why stepping has to skip syllables that
    // have none.
    size_t note;
    size_t syllable;
    size_t phoneme;
};

} // namespace

// Destroys just the labelers that were constructed: each block before the last is full, the last
// one holds used_ of them. The memory goes back with the size it was allocated with, however full
// the block is.
ScoreLabelMaker::LabelerStore::~LabelerStore()
{
    std::allocator<ScoreNoteLabeler> allocator;
    for (size_t b = 0; b < blocks_.size(); ++b)
    {
        const size_t made = b + 1 == blocks_.size() ? used_ : kBlockSize;
        std::destroy_n(blocks_[b], made);
        allocator.deallocate(blocks_[b], kBlockSize);
    }
}

// Constructs a labeler in place. Only the vector of block pointers grows, never a block, so the
// returned reference stays valid as long as the store. labelers_ and SplitLongRest() rely on this
// when they hold pointers while more labelers are made.
ScoreNoteLabeler& ScoreLabelMaker::LabelerStore::Make(const ScoreBeat& beat, const ScoreDynamics& dynamics,
                                                      const ScoreKey& key)
{
    if (used_ == kBlockSize)
    {
        std::allocator<ScoreNoteLabeler> allocator;
        // Room first, so that a block once allocated is always recorded and freed.
        if (blocks_.size() == blocks_.capacity())
            blocks_.reserve(std::max<size_t>(8, 2 * blocks_.capacity()));
        blocks_.push_back(allocator.allocate(kBlockSize));
        used_ = 0;
    }
    ScoreNoteLabeler* labeler = std::construct_at(blocks_.back() + used_, beat, dynamics, key);
    // Raised after construction: if the constructor throws, the slot is not counted and the
    // destructor leaves it alone.
    ++used_;
    return *labeler;
}

ScoreLabelMaker::ScoreLabelMaker(ScoreConverter& converter, bool restSplitting)
    : converter_(converter), restSplitting_(restSplitting ? 1 : 0)
{
}

// Refuses changes once Fix() has run to its end. Fix() calls it as well, so a second Fix() raises
// std::runtime_error.
void ScoreLabelMaker::CheckNotFixed(const char* operation) const
{
    if (fixed_ != 0)
        throw std::runtime_error(std::string("ScoreLabelMaker::") + operation + "() already fixed");
}

// Only stored here and handed to the converter in Fix(), so the last encoding set holds for the
// whole song.
void ScoreLabelMaker::SetEncoding(const std::string& encoding)
{
    CheckNotFixed("SetEncoding");
    encoding_ = encoding;
}

// Takes effect with the next piece added, even in the middle of a tie: AddNote() passes the tempo
// along with each piece, and it is not stocked as wedge marks are.
void ScoreLabelMaker::AddTempoMark(double tempo)
{
    CheckNotFixed("AddTempoMark");
    tempo_ = tempo;
}

// Reaches the next measure opened and the next labeler made. A measure that is already open keeps
// its length.
void ScoreLabelMaker::AddBeatMark(const ScoreBeat& beat)
{
    CheckNotFixed("AddBeatMark");
    beat_ = beat;
}

// Goes into labelers made from now on; an open rest or tied note keeps the key it was made with.
void ScoreLabelMaker::AddKeyMark(const ScoreKey& key)
{
    CheckNotFixed("AddKeyMark");
    key_ = key;
}

void ScoreLabelMaker::AddDynamicsMark(const ScoreDynamics& dynamics)
{
    CheckNotFixed("AddDynamicsMark");
    dynamics_ = dynamics;
}

// While a rest or tied note is open, the mark is stocked and replayed when that item ends.
// Otherwise a new group is opened, and a start inside an open crescendo is ignored, so two starts
// in a row give one wedge.
void ScoreLabelMaker::StartCrescendo()
{
    CheckNotFixed("StartCrescendo");
    if (continuation_ != 0)
    {
        stock_.StartCrescendo();
    }
    else if (crescendoOpen_ == 0)
    {
        crescendos_.push_back(std::make_unique<ScoreNoteGroup>());
        crescendoOpen_ = 1;
    }
}

// Follows the same rules with its own flag, so a crescendo and a diminuendo can be open together.
void ScoreLabelMaker::StartDiminuendo()
{
    CheckNotFixed("StartDiminuendo");
    if (continuation_ != 0)
    {
        stock_.StartDiminuendo();
    }
    else if (diminuendoOpen_ == 0)
    {
        diminuendos_.push_back(std::make_unique<ScoreNoteGroup>());
        diminuendoOpen_ = 1;
    }
}

// Clears the flag only. The group stays in crescendos_ with the notes that have joined it, and the
// next start opens a new one. A stop without an open wedge changes nothing.
void ScoreLabelMaker::StopCrescendo()
{
    CheckNotFixed("StopCrescendo");
    if (continuation_ != 0)
        stock_.StopCrescendo();
    else
        crescendoOpen_ = 0;
}

void ScoreLabelMaker::StopDiminuendo()
{
    CheckNotFixed("StopDiminuendo");
    if (continuation_ != 0)
        stock_.StopDiminuendo();
    else
        diminuendoOpen_ = 0;
}

// Pending measures lie later in the song than the listed ones, so they are looked at first. Null
// until a measure has been opened.
ScoreLabelMeasure* ScoreLabelMaker::GetLastMeasure() const
{
    if (!pending_.empty())
        return pending_.back().get();
    if (!measures_.empty())
        return measures_.back().get();
    return nullptr;
}

// Called when an item is complete, not for each tied piece, so a note joins a wedge once however
// many pieces it has.
void ScoreLabelMaker::JoinOpenWedges(ScoreNoteLabeler& labeler)
{
    if (crescendoOpen_ != 0 && !crescendos_.empty())
        labeler.JoinCrescendo(*crescendos_.back());
    if (diminuendoOpen_ != 0 && !diminuendos_.empty())
        labeler.JoinDiminuendo(*diminuendos_.back());
}

// Adds one written note or rest. Rests in a row, and tied notes of one pitch, run together into a
// single labeler. Bar lines cut the duration only to open measures: the labeler stays whole and
// belongs to the measure in which it starts.
void ScoreLabelMaker::AddNote(const ScoreNote& note)
{
    CheckNotFixed("AddNote");
    // Durations are counted in signed 32 bits from here on.
    if (note.duration > static_cast<uint64_t>(std::numeric_limits<int32_t>::max()))
        throw std::out_of_range("ScoreLabelMaker::AddNote() duration is out of range");
    int64_t duration = static_cast<int64_t>(note.duration);

    // The song has to begin with a rest, so a whole measure of it goes before a sounding first
    // note. The call nests only once, because the inserted item is itself a rest.
    if (!note.rest && measures_.empty())
    {
        ScoreNote rest;
        rest.duration = beat_.GetMeasureLength();
        AddNote(rest);
    }

    if (continuation_ != 0)
    {
        ScoreNoteLabeler& last = *labelers_.back();
        const bool lastRest = last.IsRest();
        // An open item continues only with its like: a rest with a rest, a tied note with the same
        // pitch. Anything else ends it here, even if no tie stop was given.
        const bool continues = (lastRest && note.rest) || (!lastRest && !note.rest && last.GetPitch() == note.pitch);
        if (!continues)
        {
            // Cleared first, as ApplyStocks() requires. The ended item joins the wedges open so
            // far before the stock is replayed, so a wedge marked during a rest begins with the
            // note after it.
            continuation_ = 0;
            JoinOpenWedges(last);
            ApplyStocks();
        }
    }

    // residual_ is the room left in the current measure; each pass uses it up and opens another
    // measure. With 480 ticks left, a note of 720 and measures of 960, the old measure takes 480,
    // 240 remain, and the new measure ends up with 720 left. A note that fits exactly leaves
    // residual_ at 0, and the next measure is opened only when something needs it.
    while (residual_ < duration)
    {
        const int64_t residual = residual_;
        if (residual > 0)
        {
            running_.Add(residual, tempo_);
            GetLastMeasure()->SetReached(running_);
            duration -= residual;
        }
        // Numbered from 0; the pending measures count too, since they come after the listed ones.
        auto measure = std::make_unique<ScoreLabelMeasure>(beat_, measures_.size() + pending_.size());
        const int64_t length = measure->GetLength();
        // A measure that holds nothing could never be filled.
        if (length <= 0)
            throw std::out_of_range("ScoreLabelMaker::AddNote() measure length is zero");
        pending_.push_back(std::move(measure));
        // Here a new item starts right at the bar line, so its measure must be listed before the
        // labeler joins measures_.back(). In the other cases an item is running across the line,
        // and the measure stays pending until that item ends.
        if (residual == 0 && continuation_ == 0)
            ApplyStocks();
        residual_ = length;
        running_ = ScoreLabelPosition(0, tempo_);
    }
    running_.Add(duration, tempo_);
    // There may be no measure yet if nothing with a length has been added.
    if (ScoreLabelMeasure* measure = GetLastMeasure())
        measure->SetReached(running_);
    residual_ -= duration;

    // Only the first piece of an item makes a labeler; later pieces add their data to it below.
    // measures_.back() is the measure where the item starts, because measures it runs into are
    // still pending.
    if (continuation_ == 0)
    {
        ScoreNoteLabeler& labeler = store_.Make(beat_, dynamics_, key_);
        if (!measures_.empty())
            labeler.JoinMeasure(*measures_.back());
        labelers_.push_back(&labeler);
    }

    if (note.rest)
    {
        // A rest always stays open, so that a following rest can extend it; the next sounding note
        // ends it at the top of this method.
        continuation_ = 1;
    }
    else
    {
        // The stop is looked at before the start, so a note with both marks, in the middle of a
        // chain, stays open. A note with neither leaves the state as it was.
        if (note.tieStop)
            continuation_ = 0;
        if (note.tieStart)
            continuation_ = 1;
    }

    labelers_.back()->AddNoteData(note, tempo_);

    // The item ends with this piece. The stock is replayed before the item joins, so a wedge begun
    // during the tie takes the note in, and one stopped during it leaves the note out.
    if (continuation_ == 0)
    {
        ApplyStocks();
        JoinOpenWedges(*labelers_.back());
    }
}

// The reads are chained: if the first value is no truth word, loading ends with false and the
// second option is not touched.
bool ScoreLabelMaker::LoadOptions(const Configuration& configuration)
{
    return ReadSwitch(configuration, "ADD_CL_AT_STACCATO", addClAtStaccato_) &&
           ReadSwitch(configuration, "REMOVE_CL_BEFORE_BR", removeClBeforeBreath_);
}

// Cuts the last rest in two at a bar line and gives the second part a labeler of its own. After a
// cut the target measure has received its fill here, so ApplyStocks() skips its own carry-over.
// The caller ensures that measures_ is not empty and that `front` is the first pending measure.
bool ScoreLabelMaker::SplitLongRest(const ScoreLabelMeasure& front)
{
    if (restSplitting_ == 0 || labelers_.empty() || !labelers_.back()->IsRest())
        return false;
    const ScoreLabelMeasure& lastListed = *measures_.back();
    // Fill carried over a bar line is added with its count set to 0, so it does not by itself let
    // a measure pass this check.
    if (lastListed.GetFill().GetCount() <= 0)
        return false;

    ScoreNoteLabeler& rest = *labelers_.back();
    // All in ticks: `before` is the part of the rest's own measure from the start of the rest to
    // the bar line, `next` the whole measure after it.
    const int64_t start = rest.GetPositionInMeasure().GetTicks();
    const int64_t before = lastListed.GetLength() - start;
    const int64_t next = front.GetLength();
    const int64_t total = rest.GetTicks();
    if (before < 0)
        throw std::runtime_error("ScoreLabelMaker::ApplyStocks() duration has invalud value");

    // A rest that fills whole measures is cut at the first bar line that leaves a whole measure
    // after it: at the end of its own measure when it starts on a bar line, else one measure later.
    ScoreLabelMeasure* target = nullptr;
    int64_t offset = 0;
    if (start == 0)
    {
        // With measures of 960 ticks, a rest of 1920 or more from the bar line is cut at 960,
        // while one of 1440 stays whole. The piece starts on a bar line in turn, so the next pass
        // of ApplyStocks() may cut it again, down to one measure each.
        if (total >= before + next)
        {
            target = pending_.front().get();
            offset = before;
        }
    }
    else if (pending_.size() >= 2)
    {
        // A rest that starts inside a measure must also fill the second pending one. With measures
        // of 960 and a start at 480, `before` is 480 and `next` 960: a rest of 2400 is cut at
        // 1440, one of 2000 is left whole.
        ScoreLabelMeasure& second = *pending_[1];
        if (!(total <= before + next || total < before + next + second.GetLength()))
        {
            target = &second;
            offset = before + next;
        }
    }
    if (target == nullptr || offset == 0)
        return false;

    // Beat, dynamics and key come from the rest, because the maker's own marks may have changed
    // while the rest was open.
    ScoreNoteLabeler* piece = &store_.Make(rest.GetBeat(), rest.GetDynamics(), rest.GetKey());
    piece->JoinMeasure(*target);
    rest.SplitNoteData(*piece, offset);
    // The piece now starts its measure, so its whole length fills the measure as a note's would; the
    // part that runs on is carried from there. Without this the notes after it would stand at the
    // start of their measures.
    ScoreLabelPosition length = piece->GetLength();
    length.SetCount(0);
    target->AddFill(length);
    // The piece is now the last labeler, so rests still to come extend it and the next cut applies
    // to it.
    labelers_.push_back(piece);
    JoinOpenWedges(*piece);
    return true;
}

// Lists the pending measures in order, then replays the stocked wedge marks. continuation_ must be
// 0 on entry: the marks come back through StartCrescendo() and its siblings, which would otherwise
// put them into the stock again, just before it is cleared.
void ScoreLabelMaker::ApplyStocks()
{
    while (!pending_.empty())
    {
        ScoreLabelMeasure& front = *pending_.front();
        if (!measures_.empty() && !SplitLongRest(front))
        {
            const ScoreLabelMeasure& last = *measures_.back();
            // A note fills its starting measure with its whole length, while `reached` stops at
            // the bar line. The excess moves on: a note of 720 ticks with 480 left overruns by
            // 240, and these go to `front`. If they overrun that measure too, the next pass
            // carries the remainder further.
            if (last.GetFill().GetTime() > last.GetReached().GetTime())
            {
                ScoreLabelPosition overflow = last.GetFill() - last.GetReached();
                overflow.SetCount(0);
                front.AddFill(overflow);
            }
        }
        // Only the owning pointer moves; the measure keeps its address, so labelers that joined it
        // while it was pending still refer to the right one.
        measures_.push_back(std::move(pending_.front()));
        pending_.pop_front();
    }
    if (stock_.GetEventCount() != 0)
    {
        stock_.Write(*this);
        stock_.Clear();
    }
}

// Gives each labeler what depends on other notes: phrase, slur state, pitch differences, distances
// to marks and neighbouring phrases. It needs the final list of labelers, so Fix() calls it after
// the closing rest is in.
void ScoreLabelMaker::RelateNotes()
{
    int slur = 0;
    ScoreNoteLabeler* lastSounding = nullptr;
    for (size_t i = 0; i < labelers_.size(); ++i)
    {
        ScoreNoteLabeler& labeler = *labelers_[i];
        const bool rest = labeler.IsRest();
        if (!rest)
        {
            // A phrase opens at a sounding note that is first, follows a rest or follows a breath
            // mark. The first sounding note always meets one of these, so phrases_ is not empty
            // when a note joins.
            if (i == 0 || labelers_[i - 1]->IsRest() || labelers_[i - 1]->HasBreathMark())
                phrases_.push_back(std::make_unique<ScoreNoteGroup>());
            labeler.JoinPhrase(*phrases_.back());
        }

        // A negative event leaves the slur state alone. Three notes with the events 1, none and 0
        // get in and out as off/on, on/on and on/off.
        const int slurIn = slur;
        const int event = labeler.GetLastSlurEvent();
        if (event >= 0)
            slur = event;
        labeler.SetSlurs(slurIn != 0, slur != 0);

        if (!rest)
        {
            if (lastSounding != nullptr)
            {
                const int64_t previous = Semitones(lastSounding->GetPitch());
                const int64_t current = Semitones(labeler.GetPitch());
                // Both differences are the neighbour's pitch minus the note's own. Going from 60
                // to 64, the second note gets -4 from its previous one and the first gets 4 to its
                // next. Rests do not reset lastSounding, so the differences reach across them.
                labeler.SetPitchDifferenceFromPrev(ToInt32(previous - current));
                lastSounding->SetPitchDifferenceToNext(ToInt32(current - previous));
            }
            lastSounding = &labeler;
        }
    }

    // Distances to and from accented (staccato) notes never reach across a rest.
    const auto distances = [this](bool (ScoreNoteLabeler::*marked)() const,
                                  void (ScoreNoteLabeler::*setToNext)(const ScoreLabelPosition&),
                                  void (ScoreNoteLabeler::*setFromPrev)(const ScoreLabelPosition&))
    {
        ScoreLabelPosition accumulator;
        bool armed = false;
        for (size_t i = labelers_.size(); i-- > 0;)
        {
            ScoreNoteLabeler& labeler = *labelers_[i];
            if (labeler.IsRest())
            {
                accumulator = ScoreLabelPosition();
                armed = false;
                continue;
            }
            // The own length is added before the distance is set, so distances run from start to
            // start. Lengths 1, 2, 3 with the mark on the last give the second note 2 and the
            // first 3. A marked note takes its distance to the next mark before the count
            // restarts.
            accumulator += labeler.GetLength();
            if (armed)
                (labeler.*setToNext)(accumulator);
            if ((labeler.*marked)())
            {
                accumulator = ScoreLabelPosition();
                armed = true;
            }
        }
        accumulator = ScoreLabelPosition();
        armed = false;
        // The forward walk sets the distance before adding the own length, which again measures
        // from start to start. Lengths 1, 2, 3 with the mark on the first give the second note 1
        // and the third 3. A marked note restarts the count with its own length.
        for (auto& pointer : labelers_)
        {
            ScoreNoteLabeler& labeler = *pointer;
            if (labeler.IsRest())
            {
                accumulator = ScoreLabelPosition();
                armed = false;
                continue;
            }
            if (armed)
            {
                (labeler.*setFromPrev)(accumulator);
                accumulator += labeler.GetLength();
            }
            if ((labeler.*marked)())
            {
                accumulator = labeler.GetLength();
                armed = true;
            }
        }
    };
    distances(&ScoreNoteLabeler::HasAccent, &ScoreNoteLabeler::SetLengthToNextAccent,
              &ScoreNoteLabeler::SetLengthFromPrevAccent);
    distances(&ScoreNoteLabeler::HasStaccato, &ScoreNoteLabeler::SetLengthToNextStaccato,
              &ScoreNoteLabeler::SetLengthFromPrevStaccato);

    // `previous` changes only where the item before belongs to another phrase, so all notes of a
    // phrase see the same earlier one. For phrase A, a rest and phrase B, the rest and B get A,
    // while A gets null.
    ScoreNoteGroup* previous = nullptr;
    for (size_t i = 0; i < labelers_.size(); ++i)
    {
        if (i > 0)
        {
            ScoreNoteGroup* before = labelers_[i - 1]->GetPhrase();
            if (before != nullptr && before != labelers_[i]->GetPhrase())
                previous = before;
        }
        labelers_[i]->SetPrevPhrase(previous);
    }
    // The mirror walk from the end: in the same example A and the rest get B, and B gets null.
    ScoreNoteGroup* following = nullptr;
    for (size_t i = labelers_.size(); i-- > 0;)
    {
        if (i + 1 < labelers_.size())
        {
            ScoreNoteGroup* after = labelers_[i + 1]->GetPhrase();
            if (after != nullptr && after != labelers_[i]->GetPhrase())
                following = after;
        }
        labelers_[i]->SetNextPhrase(following);
    }
}

// Works on the phonemes left by the converter, so it must run after the conversion. A note before
// a rest, and the last item of the song, are passed over.
void ScoreLabelMaker::ApplyBreathAndClosureRules()
{
    for (size_t i = 0; i + 1 < labelers_.size(); ++i)
    {
        ScoreNoteLabeler& labeler = *labelers_[i];
        if (labeler.IsRest() || labelers_[i + 1]->IsRest())
            continue;
        const std::string last = labeler.GetLastPhoneme();
        // The breath rule comes first and excludes the other: a note with both marks gets "br" and
        // no added "cl".
        if (labeler.HasBreathMark())
        {
            if (removeClBeforeBreath_ != 0 && last == "cl")
                labeler.RemoveLastPhoneme();
            labeler.AppendPhoneme("b", "br");
        }
        else if (addClAtStaccato_ != 0 && labeler.HasStaccato() && last != "cl")
        {
            labeler.AppendPhoneme("c", "cl");
        }
    }
}

// Completes the song and locks it. The order matters: closing rests need AddNote() while it still
// accepts calls, the breath and closure rules need converted phonemes, and syllables are filled,
// numbered and counted after those rules have changed the phonemes.
void ScoreLabelMaker::Fix()
{
    CheckNotFixed("Fix");
    // The song has to end on a rest. An unfinished measure is filled up with one; a measure filled
    // exactly by a sounding note is followed by a whole measure of rest. A maker without items
    // gets none.
    if (residual_ != 0)
    {
        ScoreNote rest;
        rest.duration = static_cast<uint64_t>(residual_);
        AddNote(rest);
    }
    else if (!labelers_.empty() && !labelers_.back()->IsRest())
    {
        ScoreNote rest;
        rest.duration = beat_.GetMeasureLength();
        AddNote(rest);
    }
    // The closing rest is still open, as every rest is, so it is ended by hand to release its
    // pending measures and stocked marks.
    continuation_ = 0;
    ApplyStocks();

    RelateNotes();

    std::vector<IConvertable*> units;
    units.reserve(labelers_.size());
    for (ScoreNoteLabeler* labeler : labelers_)
        units.push_back(labeler);
    converter_.Convert(encoding_, units.data(), units.data() + units.size());

    ApplyBreathAndClosureRules();

    syllables_ = 0;
    for (auto& labeler : labelers_)
    {
        labeler->FillEmptySyllables();
        labeler->NumberSyllables();
        syllables_ += labeler->GetSyllableCount();
    }
    // Set last, because AddNote() is still needed above. An exception on the way leaves the maker
    // unlocked.
    fixed_ = 1;
}

// Fields of a record, rendered back to back once so that many labels can copy them as one block;
// fields the record never set come out as "xx".
class FieldRun
{
public:
    // A record keeps the texts of fields set one after the other back to back, so most of a run is
    // copied in a few pieces rather than field by field.
    void Render(const ScoreLabelData& record, uint64_t first, uint64_t count)
    {
        // The total is summed first, so that text_ is sized once and `out` stays valid during the
        // copying.
        uint64_t size = 0;
        for (uint64_t i = 0; i < count; ++i)
            size += record.GetField(first + i).size();
        text_.resize(size);
        ends_.resize(count);
        char* out = text_.data();
        uint32_t end = 0;
        const char* pieceBegin = nullptr;
        const char* pieceEnd = nullptr;
        for (uint64_t i = 0; i < count; ++i)
        {
            const std::string_view field = record.GetField(first + i);
            // A piece grows while each field starts where the one before it ended; a gap copies
            // the piece and starts another. ends_ holds running totals: fields of 1, 2 and 2
            // characters give 1, 3 and 5.
            if (field.data() != pieceEnd)
            {
                if (pieceEnd != pieceBegin)
                    std::memcpy(out, pieceBegin, static_cast<size_t>(pieceEnd - pieceBegin));
                out += pieceEnd - pieceBegin;
                pieceBegin = field.data();
            }
            pieceEnd = field.data() + field.size();
            end += static_cast<uint32_t>(field.size());
            ends_[i] = end;
        }
        // The last piece has no gap after it and is still waiting to be copied.
        if (pieceEnd != pieceBegin)
            std::memcpy(out, pieceBegin, static_cast<size_t>(pieceEnd - pieceBegin));
    }
    void Render(const std::string_view* fields, uint64_t count)
    {
        RenderFields([fields](uint64_t i) { return fields[i]; }, count);
    }

private:
    // Gives the same layout as the copying by pieces, for fields that may lie anywhere in memory,
    // such as phoneme names from several records.
    template <typename Field>
    void RenderFields(const Field& field, uint64_t count)
    {
        uint64_t size = 0;
        for (uint64_t i = 0; i < count; ++i)
            size += field(i).size();
        text_.resize(size);
        ends_.resize(count);
        char* out = text_.data();
        uint32_t end = 0;
        for (uint64_t i = 0; i < count; ++i)
        {
            // Most fields are two or three characters: a call to memcpy would cost more.
            for (const char c : field(i))
                out[end++] = c;
            ends_[i] = end;
        }
    }

public:
    // The first `count` fields.
    AnalyzedContext::FieldRun View(uint64_t count) const
    {
        // The ends are running totals, so the end of the last wanted field is the length of the
        // text. Zero is handled apart because there is no end before the first field. The view
        // points into this run and holds only until the next Render().
        return {std::string_view(text_).substr(0, count == 0 ? 0 : ends_[count - 1]), ends_.data(), count};
    }
    AnalyzedContext::FieldRun View() const { return View(ends_.size()); }

private:
    std::string text_;
    std::vector<uint32_t> ends_;
};

// Composes labels in song order. The fields of a note and of a syllable depend on it alone, so they
// are worked out once, when it is first needed as a neighbour or as the current item, and copied into
// every label that shows them. They are worked out in the same order as label by label, so an error
// stops the same label.
class ScoreLabelMaker::LabelComposer
{
public:
    explicit LabelComposer(const ScoreLabelMaker& maker);

    // Works out every field of one label; the parts stay until the next call. The neighbouring
    // sounding notes (SIZE_MAX for none) are the caller's to find.
    void Compose(size_t note, size_t previousNote, size_t nextNote, size_t syllable, size_t phoneme,
                 int32_t phonemeFlagMode);
    // Writes the fields the composed label sets into the record, leaving its other fields alone.
    void CopyTo(ScoreLabelData& record) const;
    // Writes the whole composed label.
    void Write(AnalyzedContext& context, bool monophone);

private:
    // Each kind of fields is kept for the few items around the current label; `used` is when the
    // item was last asked for (0: the slot holds nothing).
    struct NoteFields
    {
        size_t key = 0;
        size_t used = 0;
        // All fields of the current note, not only those a neighbour shows.
        bool complete = false;
        // Always written as the current note, category e, even when the note is first needed as a
        // neighbour; Write() and CopyTo() put the fields in their place.
        ScoreLabelData record;
        FieldRun note;
        FieldRun phrases;
    };
    struct SyllableFields
    {
        // The address is the key, so the labelers must not change while a composer is in use.
        const ScoreSyllableLabeler* key = nullptr;
        size_t used = 0;
        ScoreLabelData record;
        FieldRun run;
    };
    // A phoneme's fields as the current phoneme; as a neighbour it shows its name and flags only.
    struct PhonemeFields
    {
        // The flag mode is not part of the key. One composer must therefore be used with a single
        // mode, as WriteLabels() and ComposeLabel() do.
        const ScorePhonemeLabeler* key = nullptr;
        size_t used = 0;
        ScoreLabelData record;
    };

    // The slot holding `key`, or the one asked for longest ago, emptied; true when it holds the key.
    // More slots than a label needs, so that the slots of one label never push each other out.
    template <typename Slot, size_t N>
    std::pair<Slot*, bool> FindSlot(std::array<Slot, N>& slots, const decltype(Slot::key)& key)
    {
        // An empty slot has `used` at 0 and so counts as the oldest, which means empty slots are
        // taken before any kept item is dropped.
        Slot* slot = &slots[0];
        for (Slot& candidate : slots)
        {
            if (candidate.used != 0 && candidate.key == key)
            {
                candidate.used = ++clock_;
                return {&candidate, true};
            }
            if (candidate.used < slot->used)
                slot = &candidate;
        }
        // The slot stays empty until Fill(). If describing the new item throws, the slot does not
        // claim to hold it.
        slot->used = 0;
        return {slot, false};
    }
    template <typename Slot>
    void Fill(Slot& slot, const decltype(Slot::key)& key)
    {
        slot.key = key;
        slot.used = ++clock_;
    }

    const NoteFields& Note(size_t labeler, bool complete);
    const SyllableFields& Syllable(const ScoreSyllableLabeler& syllable);
    const PhonemeFields& Phoneme(const ScorePhonemeLabeler& phoneme, int32_t phonemeFlagMode);
    // Shows a phoneme at its offset from the current one.
    void ShowPhoneme(const PhonemeFields& fields, int offset);

    const ScoreLabelMaker& maker_;
    ScoreLabelData songRecord_;
    FieldRun song_;
    // A label shows three notes, three syllables and five phonemes.
    std::array<NoteFields, 4> notes_;
    std::array<SyllableFields, 4> syllables_;
    std::array<PhonemeFields, 6> phonemes_;
    // Raised before each use, so a filled slot never has the value 0 that marks an empty one.
    size_t clock_ = 0;
    // The phoneme fields p1 ... p16 of the label composed last, and which of them it sets.
    std::array<std::string_view, 16> phonemeFields_;
    std::array<bool, 16> phonemeFieldSet_{};
    FieldRun phonemeRun_;
    // The parts of the label composed last.
    const NoteFields* current_ = nullptr;
    const NoteFields* previousNote_ = nullptr;
    const NoteFields* nextNote_ = nullptr;
    const SyllableFields* syllable_ = nullptr;
    const SyllableFields* previousSyllable_ = nullptr;
    const SyllableFields* nextSyllable_ = nullptr;
};

namespace
{

constexpr uint64_t kPhonemeFields = ScoreLabelData::FieldIndex('p', 1);
constexpr uint64_t kPrevSyllableFields = ScoreLabelData::FieldIndex('a', 1);
constexpr uint64_t kSyllableFields = ScoreLabelData::FieldIndex('b', 1);
constexpr uint64_t kNextSyllableFields = ScoreLabelData::FieldIndex('c', 1);
constexpr uint64_t kPrevNoteFields = ScoreLabelData::FieldIndex('d', 1);
constexpr uint64_t kNoteFields = ScoreLabelData::FieldIndex('e', 1);
constexpr uint64_t kNextNoteFields = ScoreLabelData::FieldIndex('f', 1);
constexpr uint64_t kPhraseFields = ScoreLabelData::FieldIndex('g', 1);
constexpr uint64_t kSongFields = ScoreLabelData::FieldIndex('j', 1);
constexpr uint64_t kPhonemeFieldCount = 16;
constexpr uint64_t kSyllableFieldCount = 5;
constexpr uint64_t kNoteFieldCount = 60;
// A neighbouring note shows the first eight note fields; its ninth field stays unset.
constexpr uint64_t kNeighbourFieldCount = 8;
// Six fields from g on cover g, h and i in one run, so these categories must lie side by side in
// the record.
constexpr uint64_t kPhraseFieldCount = 6;
constexpr uint64_t kSongFieldCount = 3;

// Runs of unset fields, for neighbours that do not exist.
const uint32_t kUnsetEnds[] = {2, 4, 6, 8, 10, 12, 14, 16, 18};
// An unset field is always two characters, so one table of ends serves all three runs: five fields
// end at 10, nine at 18.
const AnalyzedContext::FieldRun kUnsetSyllable{"xxxxxxxxxx", kUnsetEnds, kSyllableFieldCount};
const AnalyzedContext::FieldRun kUnsetNote{"xxxxxxxxxxxxxxxxxx", kUnsetEnds, kNeighbourFieldCount + 1};
const AnalyzedContext::FieldRun kUnsetField{"xx", kUnsetEnds, 1};

// The fields of the current note beyond those every note category has.
class RestOfNoteLabel : public label_adapters::NoteLabel
{
public:
    using NoteLabel::NoteLabel;
    // Empty, because the record already holds these fields from when the note was described as a
    // neighbour.
    void SetPitch(const ScorePitch&) override {}
    void SetRelativePitch(const ScorePitch&, const ScoreKey&) override {}
    void SetKey(const ScoreKey&) override {}
    void SetBeat(const ScoreBeat&) override {}
    void SetTempo(double) override {}
    void SetSyllableCount(uint64_t) override {}
    void SetLength(const ScoreLabelPosition&) override {}
};

// Copies the set fields among `count` from `from` on into the record from `to` on.
void CopySet(ScoreLabelData& record, const ScoreLabelData& fields, uint64_t from, uint64_t to, uint64_t count)
{
    for (uint64_t i = 0; i < count; ++i)
        if (fields.IsFieldSet(from + i))
            record.SetField(to + i, fields.GetField(from + i));
}

} // namespace

ScoreLabelMaker::LabelComposer::LabelComposer(const ScoreLabelMaker& maker) : maker_(maker)
{
    const uint64_t measures = maker.measures_.size();
    // Without measures (a score of nothing but empty rests) the song averages are unknown.
    if (measures != 0)
    {
        // Whole-number averages, held to 99 at most: 25 syllables in 8 measures give 3. The number
        // of labelers includes rests.
        songRecord_.SetNumber(singing_label::kSongSyllablesPerMeasure,
                              std::min<uint64_t>(maker.syllables_ / measures, 99));
        songRecord_.SetNumber(singing_label::kSongNotesPerMeasure,
                              std::min<uint64_t>(maker.labelers_.size() / measures, 99));
    }
    songRecord_.SetNumber(singing_label::kSongPhraseCount, maker.phrases_.size());
    song_.Render(songRecord_, kSongFields, kSongFieldCount);
}

// Fields made for a neighbour serve another label that needs a neighbour, but are completed or
// made anew when the note becomes the current one and they are not whole.
const ScoreLabelMaker::LabelComposer::NoteFields& ScoreLabelMaker::LabelComposer::Note(size_t labeler, bool complete)
{
    const auto [slot, found] = FindSlot(notes_, labeler);
    if (found && (slot->complete || !complete))
        return *slot;
    // Given up during the work, so that a record left half written by an exception is not found
    // again later.
    slot->used = 0;
    const ScoreNoteLabeler& note = *maker_.labelers_[labeler];
    bool whole = true;
    if (found)
    {
        // The fields a neighbour shows are there already.
        RestOfNoteLabel label(slot->record);
        note.SetLabel(label);
    }
    else
    {
        // All fields at once, even for a neighbour: the note is then described once. A note whose
        // other fields cannot be written is described as a neighbour only, so that the analysis
        // stops at its own label.
        try
        {
            slot->record.Reset();
            label_adapters::NoteLabel label(slot->record);
            note.SetLabel(label);
        }
        catch (const std::exception&)
        {
            // The current note needs every field, so its error goes to the caller. For a neighbour
            // the seven basic setters are tried alone, and an error from those does stop the
            // label.
            if (complete)
                throw;
            slot->record.Reset();
            label_adapters::NoteLabelBase label(slot->record, 'e');
            note.SetLabel(label);
            whole = false;
        }
    }
    // A note that is not whole gets only the fields a neighbour shows; the long run is rendered
    // when the rest has been added.
    slot->note.Render(slot->record, kNoteFields, whole ? kNoteFieldCount : kNeighbourFieldCount);
    slot->phrases.Render(slot->record, kPhraseFields, whole ? kPhraseFieldCount : 0);
    slot->complete = whole;
    Fill(*slot, labeler);
    return *slot;
}

// Describes a syllable once, under category b. As its neighbours slide past, the same slot serves
// as next, current and previous syllable.
const ScoreLabelMaker::LabelComposer::SyllableFields&
ScoreLabelMaker::LabelComposer::Syllable(const ScoreSyllableLabeler& syllable)
{
    const auto [slot, found] = FindSlot(syllables_, &syllable);
    if (found)
        return *slot;
    slot->record.Reset();
    label_adapters::CurrentSyllableLabel label(slot->record);
    syllable.SetLabel(label);
    slot->run.Render(slot->record, kSyllableFields, kSyllableFieldCount);
    Fill(*slot, &syllable);
    return *slot;
}

// Describes a phoneme with all its fields, since a neighbour in this label is usually the current
// phoneme of another one.
const ScoreLabelMaker::LabelComposer::PhonemeFields&
ScoreLabelMaker::LabelComposer::Phoneme(const ScorePhonemeLabeler& phoneme, int32_t phonemeFlagMode)
{
    const auto [slot, found] = FindSlot(phonemes_, &phoneme);
    if (found)
        return *slot;
    slot->record.Reset();
    label_adapters::CurrentPhonemeLabel label(slot->record);
    phoneme.SetLabel(label, phonemeFlagMode);
    Fill(*slot, &phoneme);
    return *slot;
}

void ScoreLabelMaker::LabelComposer::ShowPhoneme(const PhonemeFields& fields, int offset)
{
    // A neighbour's name and flags lie as far off the current phoneme's as the neighbour itself.
    constexpr uint64_t kName = ScoreLabelData::FieldIndex(singing_label::kPhoneme);
    constexpr uint64_t kFlags = ScoreLabelData::FieldIndex(singing_label::kPhonemeFlags);
    // A field that was not set is passed over, so the "xx" and the cleared flag from Compose()
    // stand.
    const auto show = [&](uint64_t field, uint64_t at)
    {
        if (fields.record.IsFieldSet(field))
        {
            phonemeFields_[at - kPhonemeFields] = fields.record.GetField(field);
            phonemeFieldSet_[at - kPhonemeFields] = true;
        }
    };
    // The offset is added in unsigned arithmetic: -2 wraps around and lands two fields below, as
    // intended.
    show(kName, kName + offset);
    show(kFlags, kFlags + offset);
    if (offset != 0)
        return;
    show(ScoreLabelData::FieldIndex(singing_label::kPhonemeKind),
         ScoreLabelData::FieldIndex(singing_label::kPhonemeKind));
    for (uint64_t number = 12; number <= 16; ++number)
        show(ScoreLabelData::FieldIndex('p', number), ScoreLabelData::FieldIndex('p', number));
}

void ScoreLabelMaker::LabelComposer::Compose(size_t note, size_t previousNote, size_t nextNote, size_t syllable,
                                             size_t phoneme, int32_t phonemeFlagMode)
{
    const auto& labelers = maker_.labelers_;
    // at() rejects a note index out of range before anything is read; syllable and phoneme are
    // checked next, and only then are the parts replaced.
    const ScoreNoteLabeler& current = *labelers.at(note);
    if (syllable >= current.GetSyllableCount() || phoneme >= current.GetSyllable(syllable).GetPhonemeCount())
        throw std::out_of_range("ScoreLabelMaker::ComposeLabel() index is out of range");
    // At the edge of a note the neighbouring syllable comes from the nearest sounding note, so
    // rests are skipped here, unlike for phonemes. It is the last syllable of the previous note or
    // the first of the next.
    const ScoreSyllableLabeler* previousSyllable = nullptr;
    if (syllable > 0)
        previousSyllable = &current.GetSyllable(syllable - 1);
    else if (previousNote != SIZE_MAX && labelers[previousNote]->GetSyllableCount() > 0)
        previousSyllable = &labelers[previousNote]->GetSyllable(labelers[previousNote]->GetSyllableCount() - 1);
    const ScoreSyllableLabeler* nextSyllable = nullptr;
    if (syllable + 1 < current.GetSyllableCount())
        nextSyllable = &current.GetSyllable(syllable + 1);
    else if (nextNote != SIZE_MAX && labelers[nextNote]->GetSyllableCount() > 0)
        nextSyllable = &labelers[nextNote]->GetSyllable(0);

    // Neighbouring phonemes run through syllables and notes, rests included.
    const auto phonemeAt = [&labelers](const PhonemePlace& place) -> const ScorePhonemeLabeler&
    { return labelers[place.note]->GetSyllable(place.syllable).GetPhoneme(place.phoneme); };
    // Moves to the phoneme before, or returns false at the start of the song and leaves `place`
    // unchanged. `s` counts the syllables of note `n` still to be tried, so 0 means going on to
    // the note before.
    const auto stepBack = [&labelers](PhonemePlace& place) -> bool
    {
        if (place.phoneme > 0)
        {
            --place.phoneme;
            return true;
        }
        size_t n = place.note;
        size_t s = place.syllable;
        while (true)
        {
            if (s == 0)
            {
                if (n == 0)
                    return false;
                --n;
                s = labelers[n]->GetSyllableCount();
                continue;
            }
            --s;
            const size_t count = labelers[n]->GetSyllable(s).GetPhonemeCount();
            if (count > 0)
            {
                place = {n, s, count - 1};
                return true;
            }
        }
    };
    // The same search towards the end of the song: syllables without phonemes and notes without
    // syllables are passed over, and `place` changes only on success.
    const auto stepForward = [&labelers](PhonemePlace& place) -> bool
    {
        if (place.phoneme + 1 < labelers[place.note]->GetSyllable(place.syllable).GetPhonemeCount())
        {
            ++place.phoneme;
            return true;
        }
        size_t n = place.note;
        size_t s = place.syllable + 1;
        while (true)
        {
            if (s >= labelers[n]->GetSyllableCount())
            {
                if (n + 1 >= labelers.size())
                    return false;
                ++n;
                s = 0;
                continue;
            }
            if (labelers[n]->GetSyllable(s).GetPhonemeCount() > 0)
            {
                place = {n, s, 0};
                return true;
            }
            ++s;
        }
    };

    // The pointers to the three notes stay good together because four slots are kept and the one
    // asked for longest ago is given up. The current note is requested as complete, which Write()
    // depends on for its full run.
    current_ = &Note(note, true);
    previousNote_ = previousNote != SIZE_MAX ? &Note(previousNote, false) : nullptr;
    nextNote_ = nextNote != SIZE_MAX ? &Note(nextNote, false) : nullptr;

    syllable_ = &Syllable(current.GetSyllable(syllable));
    previousSyllable_ = previousSyllable != nullptr ? &Syllable(*previousSyllable) : nullptr;
    nextSyllable_ = nextSyllable != nullptr ? &Syllable(*nextSyllable) : nullptr;

    // The views point into the records of the phoneme slots. Six slots for at most five phonemes
    // keep all of them alive until the next call.
    phonemeFields_.fill("xx");
    phonemeFieldSet_.fill(false);
    const PhonemePlace here{note, syllable, phoneme};
    ShowPhoneme(Phoneme(phonemeAt(here), phonemeFlagMode), 0);

    PhonemePlace place = here;
    if (stepBack(place))
    {
        // Kept because the second step moves `place` on. The farther phoneme is described first,
        // then the nearer one.
        const PhonemePlace one = place;
        if (stepBack(place))
            ShowPhoneme(Phoneme(phonemeAt(place), phonemeFlagMode), -2);
        ShowPhoneme(Phoneme(phonemeAt(one), phonemeFlagMode), -1);
    }
    place = here;
    if (stepForward(place))
    {
        ShowPhoneme(Phoneme(phonemeAt(place), phonemeFlagMode), 1);
        if (stepForward(place))
            ShowPhoneme(Phoneme(phonemeAt(place), phonemeFlagMode), 2);
    }
}

void ScoreLabelMaker::LabelComposer::CopyTo(ScoreLabelData& record) const
{
    CopySet(record, songRecord_, kSongFields, kSongFields, kSongFieldCount);
    CopySet(record, current_->record, kNoteFields, kNoteFields, kNoteFieldCount);
    CopySet(record, current_->record, kPhraseFields, kPhraseFields, kPhraseFieldCount);
    // The neighbour was described under e, so its first eight fields are moved to d here and to f
    // below. A missing neighbour leaves the record's fields as they are.
    if (previousNote_ != nullptr)
        CopySet(record, previousNote_->record, kNoteFields, kPrevNoteFields, kNeighbourFieldCount);
    if (nextNote_ != nullptr)
        CopySet(record, nextNote_->record, kNoteFields, kNextNoteFields, kNeighbourFieldCount);
    CopySet(record, syllable_->record, kSyllableFields, kSyllableFields, kSyllableFieldCount);
    if (previousSyllable_ != nullptr)
        CopySet(record, previousSyllable_->record, kSyllableFields, kPrevSyllableFields, kSyllableFieldCount);
    if (nextSyllable_ != nullptr)
        CopySet(record, nextSyllable_->record, kSyllableFields, kNextSyllableFields, kSyllableFieldCount);
    for (uint64_t i = 0; i < kPhonemeFieldCount; ++i)
        if (phonemeFieldSet_[i])
            record.SetField(kPhonemeFields + i, phonemeFields_[i]);
}

void ScoreLabelMaker::LabelComposer::Write(AnalyzedContext& context, bool monophone)
{
    if (monophone)
    {
        // A monophone label consists of the current phoneme's name alone.
        context.Assign(&phonemeFields_[ScoreLabelData::FieldIndex(singing_label::kPhoneme) - kPhonemeFields], 1);
        return;
    }
    phonemeRun_.Render(phonemeFields_.data(), kPhonemeFieldCount);
    // The runs follow the field order from p to j and add up to 16 + 3 * 5 + 9 + 60 + 9 + 6 + 3 =
    // 118 fields. A neighbouring note gives eight fields and one unset field; a missing one gives
    // nine unset fields, followed by an empty run.
    const AnalyzedContext::FieldRun runs[] = {
        phonemeRun_.View(),
        previousSyllable_ != nullptr ? previousSyllable_->run.View() : kUnsetSyllable,
        syllable_->run.View(),
        nextSyllable_ != nullptr ? nextSyllable_->run.View() : kUnsetSyllable,
        previousNote_ != nullptr ? previousNote_->note.View(kNeighbourFieldCount) : kUnsetNote,
        previousNote_ != nullptr ? kUnsetField : AnalyzedContext::FieldRun{},
        current_->note.View(),
        nextNote_ != nullptr ? nextNote_->note.View(kNeighbourFieldCount) : kUnsetNote,
        nextNote_ != nullptr ? kUnsetField : AnalyzedContext::FieldRun{},
        current_->phrases.View(),
        song_.View(),
    };
    context.Assign(runs, sizeof(runs) / sizeof(runs[0]));
}

// Walks the song once with a single composer, so that neighbouring labels share the fields already
// worked out. Times are running sums of the note lengths, rests included.
void ScoreLabelMaker::WriteLabels(AnalyzedLabel& labels, const LabelOutputOptions& options) const
{
    LabelComposer composer(*this);
    double start = 0.0;
    size_t previousNote = SIZE_MAX;
    // SIZE_MAX wraps to 0 at the first increment, so the search includes the very first item.
    size_t nextNote = FindSounding(SIZE_MAX, 1);
    for (size_t n = 0; n < labelers_.size(); ++n)
    {
        const ScoreNoteLabeler& labeler = *labelers_[n];
        // Keeps nextNote beyond the current item: it moves on only when the walk has reached it,
        // and is SIZE_MAX after the last sounding note.
        if (n == nextNote)
            nextNote = FindSounding(n, 1);
        const double begin = start;
        start += labeler.GetLength().GetTime();
        const double end = start;
        const size_t syllableCount = labeler.GetSyllableCount();
        for (size_t s = 0; s < syllableCount; ++s)
        {
            const size_t phonemeCount = labeler.GetSyllable(s).GetPhonemeCount();
            for (size_t p = 0; p < phonemeCount; ++p)
            {
                // Composed before the entry is appended, so a label that fails leaves no empty
                // entry behind.
                composer.Compose(n, previousNote, nextNote, s, p, options.phonemeFlagMode);
                AnalyzedLabel::Entry& entry = labels.Append(static_cast<int32_t>(labeler.GetLanguage()));
                composer.Write(entry.context, options.monophone != 0);
                // Time mode 0 writes no times; 2 gives a note's first phoneme its begin and its last
                // phoneme its end; 1 gives every phoneme both.
                if (options.timeMode != 0)
                {
                    // A note with a single phoneme passes both tests and gets both times.
                    if ((s == 0 && p == 0) || options.timeMode == 1)
                        entry.time.begin = begin;
                    if ((s + 1 == syllableCount && p + 1 == phonemeCount) || options.timeMode == 1)
                        entry.time.end = end;
                }
            }
        }
        // Changed only after the note's own labels are written, so a note is never its own
        // neighbour.
        if (!labeler.IsRest())
            previousNote = n;
    }
}

// Finds the nearest sounding note before or after `index`, which is itself left out. The backward
// test compares before it decrements, so a search from 0 ends at once with SIZE_MAX.
size_t ScoreLabelMaker::FindSounding(size_t index, int step) const
{
    for (size_t i = index; step < 0 ? i-- > 0 : ++i < labelers_.size();)
        if (!labelers_[i]->IsRest())
            return i;
    return SIZE_MAX;
}

// Composes a single label without a walk, so both neighbours are searched for from the note
// itself. The composer lives for this call only, which makes it dearer per label than
// WriteLabels().
void ScoreLabelMaker::ComposeLabel(ScoreLabelData& record, size_t note, size_t syllable, size_t phoneme,
                                   int32_t phonemeFlagMode) const
{
    LabelComposer composer(*this);
    composer.Compose(note, FindSounding(note, -1), FindSounding(note, 1), syllable, phoneme, phonemeFlagMode);
    composer.CopyTo(record);
}

} // namespace hvsinger2
