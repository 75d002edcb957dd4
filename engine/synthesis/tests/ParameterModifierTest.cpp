/*
 * Checks how a chain of rule objects changes the parameter frames read through a modifier stage.
 * The fixture puts the stage over a synthetic source and a fixed state timing, then opens, seeks
 * and reads in one step. A recording rule logs what it was given before changing it, so the tests
 * can compare both the output rows and the exact sequence of calls. Rules are pushed before the
 * read that should run them.
 */
#include "engine/synthesis/ParameterModifier.h"
#include "engine/stages/SeekPosition.h"
#include "engine/stages/SynthesizerException.h"
#include "engine/testing/ExceptionMessage.h"
#include "engine/testing/StageTestSupport.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

namespace hvsinger2
{
namespace
{

using test::FixedTiming;
using test::FrameSource;
using test::MessageOf;
using test::Rows;
using test::TestLabels;
using Frames = std::vector<std::vector<double>>;

// Records "phoneme/state/first value" of every call and adds its own amount to the first value.
class RecordingModifier : public IParameterVectorModifier
{
public:
    explicit RecordingModifier(double add, bool result = true) : add_(add), result_(result) {}

    bool Modify(const AnalyzedContext& context, uint32_t state, uint32_t frame, double* vector,
                size_t length) const override
    {
        // The suffixes appear only when the frame argument is not 0 or the vector does not hold 2
        // values, so an exact match on a plain "a/1/300" checks both arguments too.
        calls.push_back(std::string(context.Get(0)) + "/" + std::to_string(state) + "/" +
                        std::to_string(static_cast<int>(vector[0])) + (frame == 0 ? "" : "/frame") +
                        (length == 2 ? "" : "/length"));
        vector[0] += add_;
        return result_;
    }

    // Mutable because Modify() is const but has to log.
    mutable std::vector<std::string> calls;

private:
    double add_;
    bool result_;
};

struct ModifierFixture
{
    // Declaration order matters: source takes its frame count from timing, and modifier is given
    // pointers to both.
    TestLabels labels{{"a", "b"}};
    FixedTiming timing;
    FrameSource source;
    ParameterModifier modifier;

    explicit ModifierFixture(const std::vector<std::vector<uint32_t>>& states)
        : timing(states), source(timing.GetFrameCount(), 2), modifier(&source, &timing)
    {
    }

    Frames Read(uint64_t first, uint64_t count)
    {
        EXPECT_TRUE(modifier.Open(labels));
        modifier.Seek(static_cast<int32_t>(first), FROM_BEGIN);
        GeneratedParameters<double> out(count, 2);
        // Rows are limited to the count the stage returned, which may be less than asked for.
        return Rows(out, modifier.Read(count, out));
    }
};

TEST(ParameterModifier, ModifiesEachFrameReadOnceWithItsOwnStateInRuleOrder)
{
    // Phoneme a: states of 2 and 3 frames; phoneme b: 1 and 2.
    ModifierFixture f({{2, 3}, {1, 2}});
    RecordingModifier first(1000);
    RecordingModifier second(1);
    f.modifier.PUshModifier(&first);
    f.modifier.PUshModifier(&second);
    // Frames 3 and 4 are state 1 of a, frame 5 state 0 of b.
    const Frames out = f.Read(3, 3);
    // Frame 3 starts as 300 and 301; adding 1000 and then 1 gives 1301, and the second value stays
    // untouched.
    EXPECT_EQ(out, (Frames{{1301, 301}, {1401, 401}, {1501, 501}}));
    EXPECT_EQ(first.calls, (std::vector<std::string>{"a/1/300", "a/1/400", "b/0/500"}));
    // The second rule set sees the first one's change.
    EXPECT_EQ(second.calls, (std::vector<std::string>{"a/1/1300", "a/1/1400", "b/0/1500"}));
}

TEST(ParameterModifier, OnAPhonemeTimeLineEachPhonemeIsModifiedOnceInStateZero)
{
    ModifierFixture f({{1}, {1}});
    RecordingModifier rules(0.5);
    f.modifier.PUshModifier(&rules);
    // Five frames are asked for, but two one-frame phonemes yield two.
    EXPECT_EQ(f.Read(0, 5).size(), 2u);
    EXPECT_EQ(rules.calls, (std::vector<std::string>{"a/0/0", "b/0/100"}));
}

TEST(ParameterModifier, PassesThroughWithoutRulesAndReportsRefusals)
{
    ModifierFixture f({{2, 3}, {1, 2}});
    EXPECT_EQ(f.Read(1, 4), test::SourceRows(1, 4, 2));

    EXPECT_EQ(MessageOf<std::invalid_argument>([&] { f.modifier.PUshModifier(nullptr); }),
              "ParameterModifier::PUshModifier() Modifier is nullptr.");
    RecordingModifier refusing(0, false);
    f.modifier.PUshModifier(&refusing);
    EXPECT_EQ(MessageOf<SynthesizerException>([&] { f.Read(0, 2); }), "Failed to modify parameters.");
}

} // namespace
} // namespace hvsinger2
