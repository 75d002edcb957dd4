/*
 * Adds voice sets for several languages to one HmmVoiceSetManager and looks them up again by
 * language and by position. Sections are assembled as byte strings around a small generated voice,
 * which makes it easy to cut them short or to give a wrong count. Add() passes them through a
 * stream, and broken input shows up either as a false result or as an exception.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/foundation/ConverterFromStringToInputStream.h"
#include "engine/score/ScoreLabelData.h"
#include "engine/testing/ExceptionMessage.h"
#include "engine/testing/HmmVoiceFixture.h"
#include "engine/voicemodel/HmmVoiceSet.h"

namespace hvsinger2
{
namespace
{

using Codes = std::vector<std::vector<double>>;

// A voice-set section: the count byte, then each image with its 64-bit size.
std::string Section(const std::vector<std::string>& images, uint8_t count)
{
    // The count is a separate argument so that it can disagree with the images: Section({}, 1) is
    // a single byte that promises an image which never comes.
    std::string bytes(1, static_cast<char>(count));
    for (const std::string& image : images)
    {
        const uint64_t size = image.size();
        bytes.append(reinterpret_cast<const char*>(&size), sizeof size);
        bytes += image;
    }
    return bytes;
}

std::string Section(const std::vector<std::string>& images)
{
    // The count must fit one byte, so 255 images are the most this form can describe.
    return Section(images, static_cast<uint8_t>(images.size()));
}

class HmmVoiceSets : public ::testing::Test
{
protected:
    // The stream lives only during the call, so the manager must have read everything it needs
    // when AddLanguage returns.
    bool Add(int32_t language, const std::string& bytes, const Codes& codes = {{1.0}})
    {
        ConverterFromStringToInputStream input(bytes);
        return manager.AddLanguage(language, &analyzer, codes, input);
    }

    LabelAnalyzer analyzer{kSingingLabelFormat};
    HmmVoiceSetManager manager;
};

TEST_F(HmmVoiceSets, ModulesByLanguageAndPosition)
{
    const std::string voice = test::SmallVoice().Build();
    ASSERT_TRUE(Add(1, Section({voice, voice}), {{1, 2}}));
    // A language with an empty voice set still counts as a module, with its own position.
    ASSERT_TRUE(Add(2, Section({})));
    ASSERT_EQ(manager.GetModuleCount(), 2u);

    const HmmVoiceSetManager::LanguageModule* japanese = manager.FindModule(1);
    ASSERT_NE(japanese, nullptr);
    EXPECT_EQ(japanese->GetVoiceSet().GetVoiceCount(), 2u);
    EXPECT_EQ(japanese->GetVoiceSet().GetVoice(1).GetStatesPerPhoneme(), 3u);
    EXPECT_EQ(japanese->GetDurationCodes(), (Codes{{1, 2}}));
    // Positions follow the order of adding, not the language number.
    EXPECT_EQ(manager.GetModule(1), manager.FindModule(2));
    EXPECT_EQ(manager.GetModule(1)->GetVoiceSet().GetVoiceCount(), 0u);
    EXPECT_EQ(manager.GetModule(2), nullptr);
    // Neither the language nor language 0: no module.
    EXPECT_EQ(manager.FindModule(5), nullptr);

    EXPECT_EQ(test::MessageOf<std::out_of_range>([&] { japanese->GetVoiceSet().GetVoice(2); }),
              "HmmVoiceSet::GetVoice() Voice index is out of range.");
    EXPECT_EQ(test::MessageOf<std::out_of_range>([&] { manager.GetModule(1)->GetVoiceSet().GetVoice(0); }),
              "HmmVoiceSet::GetVoice() Voice index is out of range.");

    ASSERT_TRUE(Add(0, Section({})));
    // Language 0 serves as the fallback: once it is there, the unknown language 5 finds it, while
    // language 2 still finds its own module.
    EXPECT_EQ(manager.FindModule(5), manager.GetModule(2));
    EXPECT_EQ(manager.FindModule(2), manager.GetModule(1));
    manager.Clear();
    EXPECT_EQ(manager.GetModuleCount(), 0u);
    EXPECT_EQ(manager.FindModule(0), nullptr);
}

TEST_F(HmmVoiceSets, FullSetsAndBrokenSections)
{
    const std::string voice = test::SmallVoice().Build();
    // 255 is the largest count the byte can hold.
    ASSERT_TRUE(Add(3, Section(std::vector<std::string>(255, voice))));
    EXPECT_EQ(manager.FindModule(3)->GetVoiceSet().GetVoiceCount(), 255u);

    // An image that is not a voice, an image cut short, and a section that ends after a size.
    const std::string sizeOnly = Section({}, 1) + std::string(8, '\x10');
    for (const std::string& bytes :
         {Section({voice, "[GLOBAL]\n"}), Section({voice.substr(0, voice.size() / 2)}), sizeOnly})
        EXPECT_FALSE(Add(4, bytes));
    EXPECT_EQ(manager.FindModule(4), nullptr);
    // Failed additions leave no partial module behind; only language 3 remains.
    EXPECT_EQ(manager.GetModuleCount(), 1u);

    // Counts and sizes that the stream does not hold raise.
    EXPECT_THROW(Add(4, ""), StreamException);
    EXPECT_THROW(Add(4, Section({}, 1) + "\x01\x02"), StreamException);
}

} // namespace
} // namespace hvsinger2
