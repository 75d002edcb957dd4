#pragma once
// Small letter-to-sound data for tests: a syllable CRF that ends a syllable after chosen letters, and
// three chain trees keyed on the onset's last letter, the first vowel letter and the coda's first
// letter, written as source files into a temporary folder.

#include "engine/english/EnglishUnknownWordAnalyzer.h"
#include "engine/foundation/ConverterFromStringToInputStream.h"
#include "engine/foundation/CrfClassifier.h"
#include "engine/foundation/tests/CrfModelWriter.h"

#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include <unistd.h>

namespace hvsinger2::test
{

// Labels "1" after the letters of `endLetters`, "0" after every other lower-case letter.
inline bool LoadSyllableModel(CrfClassifier& classifier, const std::string& endLetters)
{
    CrfModelWriter model({"0", "1"}, 1, {"U00:%x[0,0]", "B"});
    for (char letter = 'a'; letter <= 'z'; ++letter)
    {
        const bool ends = endLetters.find(letter) != std::string::npos;
        model.AddUnigram(std::string("U00:") + letter, ends ? std::vector<double>{0, 2} : std::vector<double>{2, 0});
    }
    model.AddBigram("B", {0, 0, 0, 0});
    ConverterFromStringToInputStream input(model.ToBinary());
    return classifier.LoadFromStream(input);
}

// "is" questions on one feature in turn; the last leaf answers `otherwise`.
inline std::string ChainTree(const std::string& feature,
                             const std::vector<std::pair<std::string, std::string>>& answers,
                             const std::string& otherwise)
{
    std::string node = "((" + otherwise + "))";
    for (auto it = answers.rbegin(); it != answers.rend(); ++it)
        node = "((" + feature + " is " + it->first + ") ((" + it->second + ")) " + node + ")";
    return node + "\n";
}

struct LetterToSoundFiles
{
    std::string leftTree = ChainTree("onset1",
                                     {{"-", "-"},
                                      {"b", "b"},
                                      {"d", "d"},
                                      {"k", "k"},
                                      {"l", "l"},
                                      {"m", "m"},
                                      {"n", "n"},
                                      {"r", "r"},
                                      {"s", "s"},
                                      {"t", "t"}},
                                     "-");
    std::string leftDescription =
        "((features) (n) (index) (fromEnd) (s1) (s2) (s3) (onset1) (onset2) (onset3) (vowel1) (vowel2))\n";
    // "o" reads as two vowel phonemes.
    std::string vowelTree = ChainTree(
        "firstVowel1", {{"a", "ae"}, {"e", "eh"}, {"i", "ih"}, {"o", "ow/ah"}, {"u", "ah"}, {"y", "iy"}}, "-");
    std::string vowelDescription = "((features) (n) (index) (fromEnd) (s3) (sp1) (sp2) (sr3) (sm1) (sm2) "
                                   "(firstVowel1) (firstVowel2) (lastVowel1) (lastVowel2) (onset1) (onset2) "
                                   "(coda1) (coda2))\n";
    std::string rightTree =
        ChainTree("coda1", {{"-", "-"}, {"k", "k"}, {"n", "n"}, {"r", "r"}, {"s", "s"}, {"t", "t"}}, "-");
    std::string rightDescription =
        "((features) (n) (index) (fromEnd) (r1) (r2) (r3) (coda1) (coda2) (coda3) (last1) (last2))\n";
};

// The g2p source folder, removed again on destruction.
class LetterToSoundFolder
{
public:
    explicit LetterToSoundFolder(const LetterToSoundFiles& files = {})
        : path_(std::filesystem::temp_directory_path() /
                ("voxtrel-g2p-" + std::to_string(::getpid()) + "-" + std::to_string(counter_++)))
    {
        std::filesystem::create_directories(path_);
        Write("g2p_l.tree", files.leftTree);
        Write("g2p_l.desc", files.leftDescription);
        Write("g2p_v.tree", files.vowelTree);
        Write("g2p_v.desc", files.vowelDescription);
        Write("g2p_r.tree", files.rightTree);
        Write("g2p_r.desc", files.rightDescription);
    }
    ~LetterToSoundFolder() { std::filesystem::remove_all(path_); }
    LetterToSoundFolder(const LetterToSoundFolder&) = delete;
    LetterToSoundFolder& operator=(const LetterToSoundFolder&) = delete;

    std::string Path() const { return path_.string(); }

private:
    void Write(const std::string& name, const std::string& text) { std::ofstream(path_ / name) << text; }

    static inline int counter_ = 0;
    std::filesystem::path path_;
};

} // namespace hvsinger2::test
