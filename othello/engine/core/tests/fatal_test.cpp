// Fatal errors through the replaceable handler, checked allocation and the platform shims.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>

#include "othello/engine/core/fatal.h"
#include "othello/engine/tests/test_support.h"

// Under AddressSanitizer an unsatisfiable malloc must return null (as the C library's does) rather than
// abort, so the allocation failure path can be tested.
extern "C" const char* __asan_default_options() {
    return "allocator_may_return_null=1";
}

namespace {

// Half of SIZE_MAX is far larger than any heap, so malloc and realloc always fail for this size.
size_t Unsatisfiable() {
    volatile size_t size = SIZE_MAX / 2; // volatile: keeps the compiler from warning about the constant
    return size;
}

// A box hook that prints a "[box] " prefix to stderr, so the death test's regex can see that the
// hook ran.
void ShowBoxOnStderr(const char* message) {
    std::fprintf(stderr, "[box] %s", message);
}

// A fatal handler that simply returns instead of exiting or throwing.
void ReturningHandler(const char*) {}

} // namespace

// FatalTextOf runs the lambda and returns the text the fatal handler was given, formatted
// printf-style from the format string and arguments.
TEST(FatalTest, TextReachesTheHandlerFormatted) {
    EXPECT_EQ(test_support::FatalTextOf([] { FatalError("%s '%s'\n", "Cannot open game file", "x.gam"); }),
              "Cannot open game file 'x.gam'\n");
    EXPECT_FATAL(FatalError("%d %s", 42, "broken"), "42 broken");
}

// SetFatalHandler returns the handler it replaces. Putting back the saved one therefore hands back
// the handler installed just before it.
TEST(FatalTest, HandlerIsRestoredAfterTheHelper) {
    FatalHandler mine = &test_support::ThrowingFatalHandler;
    FatalHandler before = SetFatalHandler(mine);
    EXPECT_EQ(SetFatalHandler(before), mine);
}

// The formatted text is cut to 135 characters before it reaches the handler, so 400 'z's arrive as
// 135.
TEST(FatalTest, LongMessagesAreCutTo135Characters) {
    std::string long_text(400, 'z');
    std::string text = test_support::FatalTextOf([&] { FatalError("%s", long_text.c_str()); });
    EXPECT_EQ(text.size(), 135u);
    EXPECT_EQ(text, std::string(135, 'z'));
}

// A failed CheckedAlloc reports through the fatal handler, giving the requested size in decimal
// followed by a newline.
TEST(FatalTest, CheckedAllocFailureNamesTheSize) {
    size_t size = Unsatisfiable();
    std::string expected = "Memory allocation failure when allocating " + std::to_string(size) + "\n";
    EXPECT_EQ(test_support::FatalTextOf([&] { CheckedAlloc(size); }), expected);
}

// When the reallocation fails, block still points at the original allocation with its contents
// intact, so that block is freed at the end.
TEST(FatalTest, CheckedReallocFailureNamesTheSizeAndKeepsTheBlock) {
    void* block = CheckedAlloc(16);
    std::memset(block, 7, 16);
    size_t size = Unsatisfiable();
    EXPECT_EQ(test_support::FatalTextOf([&] { block = CheckedRealloc(block, size); }),
              "Memory allocation failure when allocating " + std::to_string(size) + "\n");
    EXPECT_EQ(static_cast<unsigned char*>(block)[15], 7); // still the old block
    std::free(block);
}

// A zero size still yields a non-null pointer, and CheckedRealloc of null behaves as a fresh
// allocation.
TEST(FatalTest, AllocatorsNeverReturnNull) {
    void* a = CheckedAlloc(0);
    ASSERT_NE(a, nullptr);
    a = CheckedRealloc(a, 100);
    ASSERT_NE(a, nullptr);
    a = CheckedRealloc(a, 0);
    ASSERT_NE(a, nullptr);
    std::free(a);
    void* b = CheckedRealloc(nullptr, 8);
    ASSERT_NE(b, nullptr);
    std::free(b);
}

// The "threadsafe" style re-executes the test binary for each death test instead of just forking.
// With no handler installed, FatalError prints to stderr and exits with status 1.
TEST(FatalDeathTest, DefaultHandlerWritesToStderrAndExitsWithStatus1) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(FatalError("%s %d\n", "no more", 3), ::testing::ExitedWithCode(1), "no more 3");
}

// The hook is installed inside the death-test child, so other tests never see it. The brackets are
// escaped because the expected text is a regex.
TEST(FatalDeathTest, DefaultHandlerShowsTheBoxWhenOneIsInstalled) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            SetFatalBoxHook(&ShowBoxOnStderr);
            FatalError("%s\n", "boxed");
        },
        ::testing::ExitedWithCode(1), "\\[box\\] boxed");
}

// Even though the handler returns, FatalError still exits with status 1; the empty regex accepts
// any stderr output.
TEST(FatalDeathTest, AHandlerThatReturnsStillEndsTheProgram) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            SetFatalHandler(&ReturningHandler);
            FatalError("quiet");
        },
        ::testing::ExitedWithCode(1), "");
}

// Allocation failure goes through the same default handler, so the process exits with status 1
// after printing the failure text.
TEST(FatalDeathTest, AllocationFailureWithTheDefaultHandlerExits) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(CheckedAlloc(Unsatisfiable()), ::testing::ExitedWithCode(1),
                "Memory allocation failure when allocating");
}

// TimeText ignores its argument and always returns "<time>".
TEST(FatalTest, ShimsTimeTextIsConstant) {
    EXPECT_STREQ(TimeText(0), "<time>");
    EXPECT_STREQ(TimeText(123456789), "<time>");
    EXPECT_STREQ(TimeText(-1), "<time>");
}

// Two back-to-back readings never go backwards and differ by at most one second.
TEST(FatalTest, ShimsSecondsSinceStartIsMonotonic) {
    unsigned int first = 0, second = 0;
    SecondsSinceStart(&first);
    SecondsSinceStart(&second);
    EXPECT_LE(first, second);
    EXPECT_LE(second - first, 1u);
}

// FolderOfPath keeps the path up to and including its last '/'. A trailing slash leaves the path
// unchanged, and "/prog" gives "/".
TEST(FatalTest, ShimsFolderOfPath) {
    EXPECT_EQ(FolderOfPath("/usr/local/bin/ceravik"), "/usr/local/bin/");
    EXPECT_EQ(FolderOfPath("/a/b/prog"), "/a/b/"); // two levels below the root
    EXPECT_EQ(FolderOfPath("/prog"), "/");
    EXPECT_EQ(FolderOfPath("prog"), "p"); // no separator after the first character
    EXPECT_EQ(FolderOfPath("/"), "/");
    EXPECT_EQ(FolderOfPath("x"), "x");
    EXPECT_EQ(FolderOfPath(""), "");
    EXPECT_EQ(FolderOfPath("/a/b/"), "/a/b/");
}

// ProgramFolder is absolute and ends in '/'. It is a prefix of ExecutablePath with no further '/'
// after it, and the engine_tests binary is executable inside it.
TEST(FatalTest, ShimsProgramFolderIsTheExecutablesFolder) {
    std::string folder = ProgramFolder();
    ASSERT_FALSE(folder.empty());
    EXPECT_EQ(folder.back(), '/');
    EXPECT_EQ(folder.front(), '/');
    std::string exe = ExecutablePath();
    EXPECT_EQ(exe.compare(0, folder.size(), folder), 0);
    EXPECT_EQ(exe.find('/', folder.size()), std::string::npos);
    EXPECT_EQ(access((folder + "engine_tests").c_str(), X_OK), 0);
}

// GetProgramFolder copies at most capacity - 1 characters and then a terminator. Capacity 4 gives
// 3 characters plus NUL and leaves small[4] alone, capacity 1 writes only the NUL, and capacity 0
// writes nothing.
TEST(FatalTest, ShimsGetProgramFolderIsBoundedAndTerminated) {
    std::string folder = ProgramFolder();
    std::vector<char> wide(folder.size() + 10, 'q');
    GetProgramFolder(wide.data(), wide.size());
    EXPECT_EQ(std::string(wide.data()), folder);

    char small[5];
    std::memset(small, 'q', sizeof small);
    GetProgramFolder(small, 4);
    EXPECT_EQ(std::string(small), folder.substr(0, 3));
    EXPECT_EQ(small[4], 'q'); // nothing written past the capacity

    char one = 'q';
    GetProgramFolder(&one, 1);
    EXPECT_EQ(one, '\0');
    GetProgramFolder(&one, 0); // no room at all: untouched
    EXPECT_EQ(one, '\0');
}

// After writing "abc", the file position is at the end. RewindFile must move it back so the next
// read returns the first byte.
TEST(FatalTest, ShimsRewindFileGoesBackToTheStart) {
    FILE* file = std::tmpfile();
    ASSERT_NE(file, nullptr);
    std::fputs("abc", file);
    RewindFile(file);
    EXPECT_EQ(std::fgetc(file), 'a');
    std::fclose(file);
}
