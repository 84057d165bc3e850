// What the one file writer leaves in a folder: the temporary of a writer killed mid-write (a process that is
// gone) goes at the next write in that folder, those of live processes and every name not of our own making
// stay; and an interrupt removes every open temporary of the process, whichever call made it.
#include "common/file_write.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "tests/folder_entries.h"
#include "tests/temp_folder.h"
#include "tests/writing_child.h"

namespace {

class FileWriteTest : public ::testing::Test {
protected:
    void SetUp() override {
        folder_ = MakeTempFolder("file-write-test");
        ASSERT_FALSE(folder_.empty());
    }
    void TearDown() override { ASSERT_TRUE(RemoveTempFolder(folder_)); }
    // A child that has made a temporary for `name` in the folder and written part of it.
    WritingChild* StartWriter(const std::string& name) {
        const std::string path = folder_ + "/" + name;
        children_.emplace_back(new WritingChild([path] {
            std::string temporary;
            FILE* file = CreateTemporaryBeside(path, "wb", &temporary);
            if (file == nullptr) _exit(1);
            std::fputs("half of a save", file);
            std::fflush(file);
        }));
        return children_.back().get();
    }
    void Touch(const std::string& name) { std::ofstream(folder_ + "/" + name) << "x"; }

    std::string folder_;
    std::vector<std::unique_ptr<WritingChild>> children_;
};

WritingChild::Start PartOfABook(const std::string& path) {
    return [path] {
        std::string temporary;
        FILE* file = CreateTemporaryBeside(path, "wb", &temporary);
        if (file == nullptr) _exit(1);
        std::fputs("half of a book", file);
        std::fflush(file);
    };
}

TEST_F(FileWriteTest, TheNextWriteInAFolderRemovesTheTemporaryOfAKilledWriterOnly) {
    const std::string book = folder_ + "/book.bin";
    WritingChild killed(PartOfABook(book));
    WritingChild alive(PartOfABook(folder_ + "/learn.bin"));
    ASSERT_TRUE(killed.running() && alive.running());
    killed.Kill();
    ASSERT_EQ(folder_entries::TemporariesBeside(book).size(), 1u);

    ASSERT_TRUE(WriteFileReplacing(book, "book", 4));
    EXPECT_TRUE(folder_entries::TemporariesBeside(book).empty());
    EXPECT_EQ(folder_entries::TemporariesBeside(folder_ + "/learn.bin").size(), 1u);
    EXPECT_EQ(folder_entries::FolderEntries(folder_).size(), 2u);

    alive.Kill();
    ASSERT_TRUE(WriteFileReplacing(book, "book", 4));
    EXPECT_EQ(folder_entries::FolderEntries(folder_), std::vector<std::string>{"book.bin"});
}

TEST_F(FileWriteTest, TheNextWriteInAFolderRemovesOnlyTheTemporariesOfProcessesThatAreGone) {
    WritingChild* killed = StartWriter("slot1.sav");
    WritingChild* alive = StartWriter("slot2.sav");
    ASSERT_TRUE(killed->running() && alive->running());
    killed->Kill();
    const std::string dead = std::to_string(killed->pid());
    // Names that are not ours, or not quite, even with the dead writer's id in them.
    const std::vector<std::string> others = {
        "x.sav." + dead + "-0.tmp",   // no leading dot
        ".x.sav." + dead + "-0.tmpx", // another ending
        ".x.sav." + dead + ".tmp",    // no counter
        ".x.sav.-" + dead + ".tmp",   // no process id
        "." + dead + "-0.tmp",        // no target
        ".notes.tmp",
    };
    for (const std::string& name : others) Touch(name);
    ASSERT_EQ(mkdir((folder_ + "/.dir." + dead + "-0.tmp").c_str(), 0700), 0);
    const std::vector<std::string> before = folder_entries::FolderEntries(folder_);
    ASSERT_EQ(folder_entries::TemporariesBeside(folder_ + "/slot1.sav").size(), 1u);
    ASSERT_EQ(folder_entries::TemporariesBeside(folder_ + "/slot2.sav").size(), 1u);

    ASSERT_TRUE(WriteFileReplacing(folder_ + "/registry.txt", "new", 3));

    std::vector<std::string> expected;
    for (const std::string& name : before)
        if (name.rfind(".slot1.sav." + dead + "-", 0) != 0) expected.push_back(name);
    expected.push_back("registry.txt");
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(folder_entries::FolderEntries(folder_), expected);

    // Once its writer is gone too, the next write takes the other one.
    alive->Kill();
    ASSERT_TRUE(WriteFileReplacing(folder_ + "/registry.txt", "newer", 5));
    EXPECT_TRUE(folder_entries::TemporariesBeside(folder_ + "/slot2.sav").empty());
}

// A write elsewhere leaves the folder alone; a temporary of this very process (a write going on in
// another thread) is never taken for a dead one.
TEST_F(FileWriteTest, WritesInOtherFoldersAndThisProcesssOwnTemporariesLeaveThemAlone) {
    std::string mine;
    FILE* open_one = CreateTemporaryBeside(folder_ + "/slot3.sav", "wb", &mine);
    ASSERT_NE(open_one, nullptr);
    WritingChild* killed = StartWriter("slot1.sav");
    killed->Kill();
    ASSERT_EQ(mkdir((folder_ + "/sub").c_str(), 0700), 0);
    ASSERT_TRUE(WriteFileReplacing(folder_ + "/sub/other.txt", "x", 1));
    EXPECT_EQ(folder_entries::TemporariesBeside(folder_ + "/slot1.sav").size(), 1u);

    ASSERT_TRUE(WriteFileReplacing(folder_ + "/other.txt", "x", 1));
    EXPECT_TRUE(folder_entries::TemporariesBeside(folder_ + "/slot1.sav").empty());
    EXPECT_EQ(folder_entries::TemporariesBeside(folder_ + "/slot3.sav"),
              std::vector<std::string>{mine.substr(folder_.size() + 1)});
    EXPECT_TRUE(FinishTemporary(open_one, mine, folder_ + "/slot3.sav", true));
}

// The engine's writes (CreateTemporaryBeside, text mode too), the platform's device files (CreateTemporaryAt
// with a name of its own making) and a write of bytes in memory all share one list of open temporaries and
// one counter: two temporaries for one target get two names, and a SIGTERM or SIGHUP at its default action
// removes all of them before it ends the process, as before it would have removed only the first writer's.
TEST_F(FileWriteTest, AnInterruptRemovesEveryOpenTemporaryWhicheverCallMadeIt) {
    const std::string book = folder_ + "/book.bin";
    const std::string device = folder_ + "/registry.txt";
    for (int signal_number : {SIGTERM, SIGHUP}) {
        SCOPED_TRACE(signal_number);
        WritingChild writer([&] {
            // A shell may start the test with the signal ignored; the writer's own policy is under test.
            struct sigaction current;
            if (sigaction(signal_number, nullptr, &current) == 0 && current.sa_handler == SIG_IGN)
                ::signal(signal_number, SIG_DFL);
            std::string first, second, third, suffix;
            FILE* a = CreateTemporaryBeside(book, "wb", &first);
            FILE* b = CreateTemporaryBeside(book, "w", &second);
            FILE* c = CreateTemporaryAt([&](const std::string& next) { return NameBeside(device, next); },
                                        &third, &suffix);
            if (a == nullptr || b == nullptr || c == nullptr || first == second) _exit(1);
            for (FILE* file : {a, b, c}) {
                std::fputs("half of a file", file);
                std::fflush(file);
            }
        });
        ASSERT_TRUE(writer.running());
        ASSERT_EQ(folder_entries::TemporariesBeside(book).size(), 2u);
        ASSERT_EQ(folder_entries::TemporariesBeside(device).size(), 1u);

        const int status = writer.Signal(signal_number);
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal_number) << status;
        EXPECT_EQ(folder_entries::FolderEntries(folder_), std::vector<std::string>{});
    }
}

} // namespace
