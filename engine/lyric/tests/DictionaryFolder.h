#pragma once
// A dictionary folder for the converter-manager and end-to-end tests: the installed Japanese tables
// and Korean and Mandarin dictionaries (linked, never copied), and the small English and French test
// data compiled into en_US and fr_FR.

#include "engine/english/EnglishTextAnalyzer.h"
#include "engine/english/tests/EnglishDataFixture.h"
#include "engine/lyric/FrenchTextAnalyzer.h"

#include <filesystem>
#include <string>

namespace hvsinger2::test
{

class DictionaryFolder
{
public:
    DictionaryFolder()
    {
        namespace fs = std::filesystem;
        const fs::path installed = fs::weakly_canonical(fs::path(__FILE__).parent_path() / "../../../resources/dict");
        for (const char* name :
             {"japanese.utf_8.table", "japanese.utf_8.conf", "japanese.macron", "japanese.check", "ko_KR", "zh_CN"})
            fs::create_symlink(installed / name, fs::path(folder_.Path()) / name);

        EnglishDataFixture::WriteSource(folder_.Path());
        WriteTextFile(folder_.Path() + "/en_US/english.conf",
                      EnglishDataFixture::Configuration() + "VOWELS = aa ae ah ao aw ay eh er ey ih iy ow oy uh uw\n"
                                                            "VOWEL_CHARS = a e i o u\n");
        EnglishTextAnalyzer english;
        compiled_ = english.Load(folder_.Path(), std::string(), false) && english.SaveCompiledDict(folder_.Path());

        // The French sources stay where they are; only the compiled dictionary is written here.
        FrenchTextAnalyzer french;
        const std::string frenchSources = (fs::path(__FILE__).parent_path() / "data").string();
        fs::create_directories(fs::path(folder_.Path()) / "fr_FR");
        compiled_ =
            compiled_ && french.Load(frenchSources, std::string(), false) && french.SaveCompiledDict(folder_.Path());
    }

    const std::string& Path() const { return folder_.Path(); }
    bool IsReady() const { return compiled_ && !folder_.Path().empty(); }

private:
    TempFolder folder_{"labels-dict"};
    bool compiled_ = false;
};

} // namespace hvsinger2::test
