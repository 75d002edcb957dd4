/*
 * Checks how a voice's native library is found, verified, loaded and handed back, first through
 * LoadVoiceLibrary alone and then through XlaManager, which serves models from it. The tests
 * install small libraries into two temporary folders, and those libraries log the calls they
 * receive. Comparing that log with an expected list shows not just whether a load failed but how
 * far it got, and that each library loaded was finalized and unloaded in the right order.
 */
#include "engine/voicemodel/VoiceLibrary.h"
#include "engine/foundation/MemoryStream.h"
#include "engine/voicemodel/XlaManager.h"
#include "engine/voicemodel/tests/TestLibraries.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace hvsinger2
{
namespace
{

using CallList = std::vector<std::string>;

// The library is a member of the derived fixture, so it is destroyed before the temporary folder
// held by the base.
class VoiceLibraryTest : public test::TestLibraryFolders
{
protected:
    platform::DynamicLibrary library_;
};

TEST_F(VoiceLibraryTest, LoadsFromTheFirstFolderThatHoldsIt)
{
    // The first folder exists but stays empty, so the search has to go on to the second.
    Install("testnet", "second");
    ASSERT_EQ(LoadVoiceLibrary(library_, "testnet", folders_).GetCode(), StatusCode::kSuccess);
    EXPECT_NE(library_.GetFunction("RunFFNN"), nullptr);
    EXPECT_EQ(Calls(), CallList{"load"});
    library_.Free();
    EXPECT_EQ(Calls(), (CallList{"load", "unload"}));
}

TEST_F(VoiceLibraryTest, NamesThatAreNotBareFileNamesAreRefusedBeforeLoading)
{
    Install("testnet", "second");
    // Each of these would reach the installed copy if it were followed.
    const std::string second = folders_[1];
    // Relative to the first folder, "../second/testnet" leads to the installed copy, and the
    // absolute path names it directly. The backslash form is refused on this platform as well.
    for (const std::string& name : {std::string("../second/testnet"), std::string("..\\second\\testnet"),
                                    second + "/testnet.so", std::string("sub/testnet"), std::string("..")})
    {
        EXPECT_EQ(LoadVoiceLibrary(library_, name, folders_).GetCode(), StatusCode::kArgumentError) << name;
        EXPECT_FALSE(IsBareLibraryName(name)) << name;
    }
    EXPECT_EQ(LoadVoiceLibrary(library_, "", folders_).GetCode(), StatusCode::kArgumentError);
    // The log is written by the library's own code, so an empty one proves that none of the names
    // got as far as loading.
    EXPECT_TRUE(Calls().empty());
}

TEST_F(VoiceLibraryTest, CopyWithoutTheRecordedDigestIsNeverLoaded)
{
    // A record of 64 zeros has the form of a digest but does not match the file. The library after
    // it gets no record at all, and both must be refused.
    Install("testnet", "first", "0000000000000000000000000000000000000000000000000000000000000000");
    Install("testnet_nodurnn", "first", nullptr);
    // A good copy further down the list does not stand in for a refused one.
    Install("testnet", "second");
    // A copy that is found but fails its check gives a stream error, while a library found in no
    // folder gives an argument error.
    EXPECT_EQ(LoadVoiceLibrary(library_, "testnet", folders_).GetCode(), StatusCode::kStreamError);
    EXPECT_EQ(LoadVoiceLibrary(library_, "testnet_nodurnn", folders_).GetCode(), StatusCode::kStreamError);
    EXPECT_FALSE(library_.IsLoaded());
    EXPECT_TRUE(Calls().empty());

    // The record may be written in capitals.
    std::string digest;
    ASSERT_TRUE(ComputeFileSha256(folders_[1] + "/testnet.so", digest));
    for (char& c : digest)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    // The refused copy in the first folder would end the search, so it has to go before the copy
    // in the second can be reached.
    std::filesystem::remove(folders_[0] + "/testnet.so");
    // This record holds the bare digest without the file name that Install adds. The temporary
    // stream closes at the end of the statement, so the record is complete on disk before the load
    // reads it.
    std::ofstream(folders_[1] + "/testnet.so.sha256") << digest;
    EXPECT_EQ(LoadVoiceLibrary(library_, "testnet", folders_).GetCode(), StatusCode::kSuccess);
}

TEST_F(VoiceLibraryTest, OnlyTheVoiceFoldersAreSearched)
{
    // The system's search would find this one.
    EXPECT_EQ(LoadVoiceLibrary(library_, "libm.so.6", folders_).GetCode(), StatusCode::kArgumentError);
    EXPECT_EQ(LoadVoiceLibrary(library_, "testnet", folders_).GetCode(), StatusCode::kArgumentError);
    EXPECT_FALSE(library_.IsLoaded());
}

TEST(VoiceLibrary, HandleIsTheNumberAtTheStartOfAtMostFiftyCharacters)
{
    // Text that does not start with a number gives 0, and reading stops at the first character
    // that is not a digit, so "12 34" gives 12. With 49 zeros before "12", the fiftieth character
    // is the 1 and the 2 is cut off, which gives 1 and not 12.
    const struct
    {
        std::string text;
        uint64_t handle;
    } cases[] = {
        {"77", 77},
        {"", 0},
        {"0", 0},
        {"handle", 0},
        {"12 34", 12},
        {std::string(49, '0') + "12", 1},
        {std::string(56, 'x'), 0},
    };
    for (const auto& c : cases)
    {
        // Filled with zeros, so every text shorter than the buffer is terminated.
        char buffer[kLibraryHandleBufferSize] = {};
        std::memcpy(buffer, c.text.data(), std::min(c.text.size(), sizeof buffer));
        // The last case fills the buffer without a terminating zero.
        EXPECT_EQ(ReadLibraryHandle(buffer), c.handle) << c.text;
    }
}

// Gives the manager complete settings and an empty label compiler, so a test changes just the part
// it is about. The analyzer, the pool and the manager are declared in that order because each
// later one takes pointers to the earlier ones, and they are destroyed in reverse.
class XlaManagerTest : public test::TestLibraryFolders
{
protected:
    void SetUp() override
    {
        // The base must run first: it creates the library folders and sets the log path that the
        // test libraries use.
        TestLibraryFolders::SetUp();
        for (const char* name : {"FFNN", "CNN1", "CNN2", "DURNN"})
        {
            settings_.Set(std::string(name) + "_NUM_INPUT_DIMENSIONS", "1");
            settings_.Set(std::string(name) + "_NUM_OUTPUT_DIMENSIONS", "1");
            settings_.Set(std::string(name) + "_SEGMENT_LENGTH", "1");
        }
        LabelCompilerImage("");
    }
    // Replaces the section with a 64-bit length followed by the text, and rewinds it. A load reads
    // the section, so it must be written again before the next one.
    void LabelCompilerImage(const std::string& text)
    {
        section_.Clear();
        section_ << static_cast<uint64_t>(text.size());
        WriteExactly(section_, text.data(), text.size());
        section_.Rewind();
    }
    // The thread count of 3 is what appears as "Initialize 3" in the call log.
    StatusCode Load(const std::string& library) { return manager_.Load(settings_, section_, library, 3, folders_); }

    Configuration settings_;
    MemoryStream section_;
    LabelAnalyzer analyzer_;
    LabelPatternPool pool_{&analyzer_};
    XlaManager manager_{&analyzer_, &pool_};
};

TEST_F(XlaManagerTest, ServesEveryKindThroughTheLibraryAndHandsItBack)
{
    Install("testnet", "second");
    ASSERT_EQ(Load("testnet").GetCode(), StatusCode::kSuccess);
    EXPECT_EQ(Calls(), (CallList{"load", "Initialize 3"}));
    for (int32_t kind = 1; kind <= 4; ++kind)
    {
        // Any language gets the one model of the kind.
        DnnModel* model = manager_.GetModel(kind, 2);
        ASSERT_NE(model, nullptr) << kind;
        EXPECT_EQ(std::as_const(manager_).GetModel(kind, 0), model);
        const float input = 10.0f;
        float output = 0.0f;
        ASSERT_EQ(model->Run(&input, &output).GetCode(), StatusCode::kSuccess);
        // The test library adds the number of the kind to its input, so 10 becomes 11, 12, 13 and
        // 14. A kind wired to the wrong function would show up here.
        EXPECT_EQ(output, 10.0f + static_cast<float>(kind));
    }
    EXPECT_EQ(manager_.GetModel(5, 1), nullptr);
    // The label compiler is one object for all kinds and languages, even for kind 5, which has no
    // model.
    EXPECT_EQ(manager_.GetLabelCompiler(5, 2), manager_.GetLabelCompiler(1, 0));
    EXPECT_TRUE(manager_.GetModel(1, 0)->IsSegmented());
    EXPECT_FALSE(manager_.GetModel(2, 0)->IsSegmented());

    // Clearing must finalize the handle 77 while the library is still loaded, and unload it
    // afterwards. The log below fixes that order.
    manager_.Clear();
    EXPECT_EQ(Calls(), (CallList{"load", "Initialize 3", "RunFFNN 77", "RunCNN1 77", "RunCNN2 77", "RunDURNN 77",
                                 "Finalize 77", "unload"}));
    EXPECT_EQ(manager_.GetModel(1, 0), nullptr);
}

TEST_F(XlaManagerTest, LibraryWithoutDurnnLeavesTheVoiceWithoutOne)
{
    Install("testnet_nodurnn", "first");
    ASSERT_EQ(Load("testnet_nodurnn").GetCode(), StatusCode::kSuccess);
    EXPECT_NE(manager_.GetModel(3, 0), nullptr);
    // RunDURNN may be missing: the load succeeds and kind 4 simply has no model. A missing RunCNN2
    // fails the whole load, as the next test shows.
    EXPECT_EQ(manager_.GetModel(4, 0), nullptr);
}

TEST_F(XlaManagerTest, RefusedLibrariesAreUnloadedAgain)
{
    // The expected calls tell how far each load got. "Finalize 77" appears where Initialize gave a
    // handle and a later step failed, and is absent where there was no handle to give back. Every
    // library that was loaded is unloaded again.
    const struct
    {
        const char* what;
        const char* library;
        const char* initialize; // how the library answers "Initialize"
        const char* drop;       // a size key left out of the settings
        const char* labels;     // question text of the label compiler
        uint8_t status;
        CallList calls;
    } cases[] = {
        {"no RunCNN2",
         "testnet_nocnn2",
         nullptr,
         nullptr,
         "",
         StatusCode::kArgumentError,
         {"load", "Initialize 3", "Finalize 77", "unload"}},
        {"Initialize fails",
         "testnet",
         "fail",
         nullptr,
         "",
         StatusCode::kArgumentError,
         {"load", "Initialize 3", "unload"}},
        {"no handle",
         "testnet",
         "nohandle",
         nullptr,
         "",
         StatusCode::kArgumentError,
         {"load", "Initialize 3", "unload"}},
        {"no CNN1 sizes",
         "testnet",
         nullptr,
         "CNN1_SEGMENT_LENGTH",
         "",
         StatusCode::kArgumentError,
         {"load", "Initialize 3", "Finalize 77", "unload"}},
        {"bad label compiler",
         "testnet",
         nullptr,
         nullptr,
         "bad {open",
         StatusCode::kStreamError,
         {"load", "Initialize 3", "Finalize 77", "unload"}},
        {"not installed", "testnet_missing", nullptr, nullptr, "", StatusCode::kArgumentError, {}},
    };
    Install("testnet", "first");
    Install("testnet_nocnn2", "first");
    for (const auto& c : cases)
    {
        // Each case starts with no log. Calls then returns an empty list, which is what the
        // library that is not installed must leave behind.
        std::filesystem::remove(folder_ / "calls.log");
        if (c.initialize != nullptr)
            setenv("VOXTREL_TEST_LIBRARY_INIT", c.initialize, 1);
        else
            unsetenv("VOXTREL_TEST_LIBRARY_INIT");
        // The dropped key is set to empty text for this case and restored at the end of the loop,
        // so the cases after it see complete settings again.
        const std::string kept = c.drop != nullptr ? settings_.GetValue(c.drop) : "";
        if (c.drop != nullptr)
            settings_.Set(c.drop, "");
        LabelCompilerImage(c.labels);
        EXPECT_EQ(Load(c.library).GetCode(), c.status) << c.what;
        EXPECT_EQ(Calls(), c.calls) << c.what;
        // After a refusal the manager must not offer a model that would call into an unloaded
        // library.
        EXPECT_EQ(manager_.GetModel(1, 0), nullptr) << c.what;
        if (c.drop != nullptr)
            settings_.Set(c.drop, kept);
    }
}

TEST_F(XlaManagerTest, LibraryWhoseDigestDiffersIsRefusedUnloaded)
{
    Install("testnet", "first", "ffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffff");
    // The code from the digest check reaches the caller of the manager unchanged, and since the
    // check comes before loading, not even "load" is logged.
    EXPECT_EQ(Load("testnet").GetCode(), StatusCode::kStreamError);
    EXPECT_TRUE(Calls().empty());
}

} // namespace
} // namespace hvsinger2
