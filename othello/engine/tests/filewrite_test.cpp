// What the engine's file writer (books, game databases) leaves when a writer is killed
// mid-write: the temporary of a process that is gone goes at the next write in that folder, that of a
// live process stays.
#include "filewrite.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "folder_entries.h"
#include "writing_child.h"

namespace {

class FileWriteTest : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/filewrite-test-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        folder_ = pattern;
    }
    void TearDown() override {
        const std::string command = "rm -rf '" + folder_ + "'";
        ASSERT_EQ(std::system(command.c_str()), 0);
    }
    std::string folder_;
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

} // namespace
