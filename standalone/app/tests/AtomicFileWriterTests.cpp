/*
 * Checks that the atomic writer replaces a file whole or leaves it untouched, and that its
 * temporary files do not pile up. Each test starts from a fresh folder holding one target of known
 * bytes, provokes success or some failure, then compares the target and counts what remains. The
 * last test plants temporary files by hand to show which ones a new writer clears away.
 */
#include "standalone/app/AtomicFileWriter.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace
{
// Makes writes fail after the given number of bytes for the length of a scope. The destructor sets
// -1 again, so that a failed assertion which leaves the test early does not carry the failure into
// the next one.
struct FailureSwitch
{
    explicit FailureSwitch(juce::int64 bytes) { AtomicFileWriter::setFailureAfterBytes(bytes); }
    ~FailureSwitch() { AtomicFileWriter::setFailureAfterBytes(-1); }
};

// The same seed gives the same bytes, and the tests use other seeds than the fixture's, so old and
// new content can be told apart.
juce::MemoryBlock bytesOf(int count, int seed)
{
    juce::MemoryBlock block(static_cast<size_t>(count));
    juce::Random random(seed);
    random.fillBitsRandomly(block.getData(), block.getSize());
    return block;
}

class AtomicFileWriterTest : public ::testing::Test
{
protected:
    // Supplies only an unused path, at which SetUp creates a folder. The members below are built
    // from one another, so their order matters.
    juce::TemporaryFile folderName;
    juce::File folder = folderName.getFile();
    juce::File target = folder.getChildFile("song.hvsln");
    juce::MemoryBlock old = bytesOf(3000, 1);

    void SetUp() override
    {
        ASSERT_TRUE(folder.createDirectory());
        ASSERT_TRUE(target.replaceWithData(old.getData(), old.getSize()));
    }
    void TearDown() override
    {
        ::chmod(folder.getFullPathName().toRawUTF8(), 0755);
        // Deleting the entries needs write permission on the folder, which the read-only test
        // takes away; hence the mode is restored first.
        folder.deleteRecursively();
    }

    void expectOldTargetAndNoTemporaryFile()
    {
        juce::MemoryBlock now;
        ASSERT_TRUE(target.loadFileAsData(now));
        EXPECT_EQ(now, old);
        EXPECT_EQ(AtomicFileWriter::countTemporaryFiles(folder), 0);
        // One visible entry is the target itself. Hidden files are left out here, and the
        // dot-named temporary files are covered by the count above.
        EXPECT_EQ(folder.getNumberOfChildFiles(juce::File::findFilesAndDirectories | juce::File::ignoreHiddenFiles), 1);
    }
};

TEST_F(AtomicFileWriterTest, ReplacesTheTargetWholeAndLeavesNothingElse)
{
    const auto fresh = bytesOf(100000, 2);
    ASSERT_TRUE(AtomicFileWriter::writeBytes(target, fresh.getData(), fresh.getSize()));
    juce::MemoryBlock now;
    ASSERT_TRUE(target.loadFileAsData(now));
    EXPECT_EQ(now, fresh);
    EXPECT_EQ(AtomicFileWriter::countTemporaryFiles(folder), 0);

    // A new file in an existing folder, and a writer that needs a path of its own.
    const auto other = folder.getChildFile("other.txt");
    ASSERT_TRUE(AtomicFileWriter::writeThrough(other, [](const juce::File& temporary)
                                               { return temporary.replaceWithText("text"); }));
    EXPECT_EQ(other.loadFileAsString(), "text");
    EXPECT_EQ(AtomicFileWriter::countTemporaryFiles(folder), 0);
}

TEST_F(AtomicFileWriterTest, AnyFailureKeepsTheTargetAndLeavesNoTemporaryFile)
{
    const auto fresh = bytesOf(5000, 3);
    {
        // 1000 of 5000 bytes means the failure strikes in the middle of the content, after a
        // temporary file has data in it.
        FailureSwitch failAfter(1000);
        EXPECT_FALSE(AtomicFileWriter::writeBytes(target, fresh.getData(), fresh.getSize()));
        expectOldTargetAndNoTemporaryFile();
        EXPECT_FALSE(
            AtomicFileWriter::writeThrough(target, [&](const juce::File& temporary)
                                           { return temporary.replaceWithData(fresh.getData(), fresh.getSize()); }));
        expectOldTargetAndNoTemporaryFile();
    }
    // The content writer reports a failure.
    EXPECT_FALSE(AtomicFileWriter::write(target, [&](juce::OutputStream& out)
                                         { return out.write(fresh.getData(), 10) && false; }));
    // Here ten bytes were written without trouble, and the callback's false alone has to abandon
    // the write.
    expectOldTargetAndNoTemporaryFile();
    // Dropped before commit.
    {
        AtomicFileWriter writer(target);
        ASSERT_TRUE(writer.isOpen());
        writer.getStream().write(fresh.getData(), fresh.getSize());
    }
    expectOldTargetAndNoTemporaryFile();
}

TEST_F(AtomicFileWriterTest, AReadOnlyFolderKeepsTheTargetAndGetsNoNewFile)
{
    const auto fresh = bytesOf(5000, 3);
    // Mode 0555 still allows listing and reading, but no entry can be created or renamed in the
    // folder.
    ASSERT_EQ(::chmod(folder.getFullPathName().toRawUTF8(), 0555), 0);
    // Root passes permission checks regardless of the mode, so the failure could not be provoked.
    if (::access(folder.getFullPathName().toRawUTF8(), W_OK) == 0)
        GTEST_SKIP() << "running as a user who writes into read-only folders";
    EXPECT_FALSE(AtomicFileWriter::writeBytes(target, fresh.getData(), fresh.getSize()));
    EXPECT_FALSE(AtomicFileWriter::writeBytes(folder.getChildFile("new.txt"), "x", 1));
    expectOldTargetAndNoTemporaryFile();
}

TEST_F(AtomicFileWriterTest, AForwardingStreamServesAnOwnerThatSeeksBack)
{
    AtomicFileWriter writer(target);
    ASSERT_TRUE(writer.isOpen());
    {
        auto out = writer.createForwardingStream();
        // A placeholder, as a header written before its value is known. Seeking back overwrites
        // these four bytes with 42 and must leave "body" behind them intact.
        out->writeInt(0);
        out->writeString("body");
        ASSERT_TRUE(out->setPosition(0));
        out->writeInt(42);
    }
    EXPECT_TRUE(target.getSize() == static_cast<juce::int64>(old.getSize())); // untouched until commit
    // The forwarding stream's scope has closed by now, so its owner is finished with it before the
    // commit.
    ASSERT_TRUE(writer.commit());
    juce::FileInputStream in(target);
    EXPECT_EQ(in.readInt(), 42);
    EXPECT_EQ(in.readString(), "body");
    EXPECT_EQ(AtomicFileWriter::countTemporaryFiles(folder), 0);
}
} // namespace

// A save or export killed part-way leaves its temporary file; the next write into that folder removes
// it, and leaves alone the temporary files of writers that still run, here or in another process.
TEST_F(AtomicFileWriterTest, TheNextWriteIntoAFolderRemovesTheLeftoversOfKilledWrites)
{
    // The id of a process that has ended.
    const pid_t ended = ::fork();
    ASSERT_GE(ended, 0);
    if (ended == 0)
        ::_exit(0);
    // Until it is waited for, an ended child remains as a zombie and its id still counts as
    // existing.
    ASSERT_EQ(::waitpid(ended, nullptr, 0), ended);

    const auto temporary = [this](const juce::String& tag)
    {
        // The names are made by hand in the writer's own pattern. The tag begins with the id of
        // the owning process, followed by a dash and a further part.
        const auto file = folder.getChildFile(".voxtrel-song.hvsln." + tag + ".partial");
        EXPECT_TRUE(file.replaceWithText("cut off"));
        return file;
    };
    const auto killed = temporary(juce::String(static_cast<int>(ended)) + "-1f2e");
    // A tag without a dash names no process, and such a file is expected to go as well.
    const auto older = temporary("5a5a5a5a5a5a5a5a");
    const auto ours = temporary(juce::String(static_cast<int>(::getpid())) + "-77");
    // Process 1 always runs.
    const auto running = temporary("1-abcd");
    // It shares the ".partial" ending but not the ".voxtrel-" prefix, so it must survive.
    const auto unrelated = folder.getChildFile("notes.partial");
    ASSERT_TRUE(unrelated.replaceWithText("the user's"));

    // Opening a writer is enough to clear the folder; the checks below run before any commit.
    AtomicFileWriter live(folder.getChildFile("other.wav"));
    ASSERT_TRUE(live.isOpen());
    EXPECT_FALSE(killed.exists());
    EXPECT_FALSE(older.exists());
    // This process runs no writer of that name.
    EXPECT_FALSE(ours.exists());
    EXPECT_TRUE(running.existsAsFile());
    EXPECT_TRUE(unrelated.existsAsFile());

    // A second write beside a running one keeps the running one's temporary file.
    const auto fresh = bytesOf(1000, 3);
    ASSERT_TRUE(AtomicFileWriter::writeBytes(target, fresh.getData(), fresh.getSize()));
    EXPECT_TRUE(live.getTemporaryFile().existsAsFile());
    EXPECT_TRUE(live.commit());
    // The one left is process 1's file: the live writer's temporary file is gone after its commit.
    // Nothing here is a leftover, so the explicit removal reports 0.
    EXPECT_EQ(AtomicFileWriter::countTemporaryFiles(folder), 1);
    EXPECT_EQ(AtomicFileWriter::removeLeftovers(folder), 0);
    running.deleteFile();
}
