// What the host file writer leaves in a folder when a writer is killed mid-write: the temporary of a
// process that is gone goes at the next write in that folder; those of live processes and every name not
// of our own making stay.
#include "replace_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "folder_entries.h"
#include "writing_child.h"

namespace {

class ReplaceFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/replace-file-test-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        folder_ = pattern;
    }
    void TearDown() override {
        const std::string command = "rm -rf '" + folder_ + "'";
        ASSERT_EQ(std::system(command.c_str()), 0);
    }
    // A child that has made a temporary for `name` in the folder and written part of it.
    WritingChild* StartWriter(const std::string& name) {
        const std::string path = folder_ + "/" + name;
        children_.emplace_back(new WritingChild([path] {
            std::string temporary;
            FILE* file = CreateHostTemporary(path, &temporary);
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

TEST_F(ReplaceFileTest, TheNextWriteInAFolderRemovesOnlyTheTemporariesOfProcessesThatAreGone) {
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

    ASSERT_TRUE(WriteHostFileReplacing(folder_ + "/registry.txt", "new", 3));

    std::vector<std::string> expected;
    for (const std::string& name : before)
        if (name.rfind(".slot1.sav." + dead + "-", 0) != 0) expected.push_back(name);
    expected.push_back("registry.txt");
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(folder_entries::FolderEntries(folder_), expected);

    // Once its writer is gone too, the next write takes the other one.
    alive->Kill();
    ASSERT_TRUE(WriteHostFileReplacing(folder_ + "/registry.txt", "newer", 5));
    EXPECT_TRUE(folder_entries::TemporariesBeside(folder_ + "/slot2.sav").empty());
}

// A write elsewhere leaves the folder alone; a temporary of this very process (a write going on in
// another thread) is never taken for a dead one.
TEST_F(ReplaceFileTest, WritesInOtherFoldersAndThisProcesssOwnTemporariesLeaveThemAlone) {
    std::string mine;
    FILE* open_one = CreateHostTemporary(folder_ + "/slot3.sav", &mine);
    ASSERT_NE(open_one, nullptr);
    WritingChild* killed = StartWriter("slot1.sav");
    killed->Kill();
    ASSERT_EQ(mkdir((folder_ + "/sub").c_str(), 0700), 0);
    ASSERT_TRUE(WriteHostFileReplacing(folder_ + "/sub/other.txt", "x", 1));
    EXPECT_EQ(folder_entries::TemporariesBeside(folder_ + "/slot1.sav").size(), 1u);

    ASSERT_TRUE(WriteHostFileReplacing(folder_ + "/other.txt", "x", 1));
    EXPECT_TRUE(folder_entries::TemporariesBeside(folder_ + "/slot1.sav").empty());
    EXPECT_EQ(folder_entries::TemporariesBeside(folder_ + "/slot3.sav"),
              std::vector<std::string>{mine.substr(folder_.size() + 1)});
    EXPECT_TRUE(FinishHostTemporary(open_one, mine, folder_ + "/slot3.sav", true));
}

} // namespace
