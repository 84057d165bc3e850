// The single-copy lock: held by the first taker, refused to anyone else while held (a second copy of the
// program opens the file on its own descriptor, as the test does), free again once released, and the
// signal a second copy sends becomes one raise request.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include "platform/files/instance_lock.h"
#include "tests/temp_folder.h"

namespace {

class InstanceLockTest : public ::testing::Test {
protected:
    void SetUp() override {
        folder_ = MakeTempFolder("lock-test");
        ASSERT_FALSE(folder_.empty());
        PlatformSetInstanceLockFolder(folder_ + "/runtime/sub");
        PlatformSetInstanceLockFallback(folder_ + "/fallback");
    }
    void TearDown() override {
        PlatformReleaseInstanceLock();
        PlatformSetInstanceLockFolder("");
        PlatformSetInstanceLockFallback("");
        ASSERT_TRUE(RemoveTempFolder(folder_));
    }
    std::string folder_;
};

TEST_F(InstanceLockTest, OneHolderAtATime) {
    EXPECT_EQ(PlatformInstanceLockFolder(), folder_ + "/runtime/sub");
    ASSERT_EQ(PlatformAcquireInstanceLock("prog"), INSTANCE_LOCK_HELD); // the folders are made
    EXPECT_EQ(PlatformAcquireInstanceLock("prog"), INSTANCE_LOCK_HELD);
    const std::string path = folder_ + "/runtime/sub/prog.lock";
    std::string pid;
    std::getline(std::ifstream(path), pid);
    EXPECT_EQ(pid, std::to_string(getpid()));
    // Another holder's descriptor cannot take it ...
    const int other = open(path.c_str(), O_RDWR);
    ASSERT_GE(other, 0);
    EXPECT_NE(flock(other, LOCK_EX | LOCK_NB), 0);
    // ... until it is released; then the other one holds it and this process is refused.
    PlatformReleaseInstanceLock();
    ASSERT_EQ(flock(other, LOCK_EX | LOCK_NB), 0);
    EXPECT_EQ(PlatformAcquireInstanceLock("prog"), INSTANCE_LOCK_RUNNING);
    close(other);
    EXPECT_EQ(PlatformAcquireInstanceLock("prog"), INSTANCE_LOCK_HELD);
}

// A lock folder that cannot be made (a file stands in its path) sends the lock to the fallback folder, where
// a second copy meets it; only when neither can be used does the program run without a lock.
TEST_F(InstanceLockTest, AnUnusableFolderFallsBackAndOnlyNoFolderAtAllRunsWithoutALock) {
    std::ofstream(folder_ + "/file") << "x";
    PlatformSetInstanceLockFolder(folder_ + "/file/sub");
    ASSERT_EQ(PlatformAcquireInstanceLock("prog"), INSTANCE_LOCK_HELD);
    const int other = open((folder_ + "/fallback/prog.lock").c_str(), O_RDWR);
    ASSERT_GE(other, 0);
    EXPECT_NE(flock(other, LOCK_EX | LOCK_NB), 0); // held there
    PlatformReleaseInstanceLock();
    ASSERT_EQ(flock(other, LOCK_EX | LOCK_NB), 0);
    EXPECT_EQ(PlatformAcquireInstanceLock("prog"), INSTANCE_LOCK_RUNNING); // the second copy finds it
    close(other);

    // A fallback folder others may write is not ours to trust.
    ASSERT_EQ(chmod((folder_ + "/fallback").c_str(), 0777), 0);
    EXPECT_EQ(PlatformAcquireInstanceLock("prog"), INSTANCE_LOCK_NO_FOLDER);
    PlatformSetInstanceLockFallback(folder_ + "/file/other");
    EXPECT_EQ(PlatformAcquireInstanceLock("prog"), INSTANCE_LOCK_NO_FOLDER);
}

TEST_F(InstanceLockTest, ASecondCopysSignalIsOneRaiseRequest) {
    ASSERT_EQ(PlatformAcquireInstanceLock("prog"), INSTANCE_LOCK_HELD);
    EXPECT_FALSE(PlatformTakeRaiseRequest());
    ASSERT_EQ(raise(SIGUSR1), 0);
    EXPECT_TRUE(PlatformTakeRaiseRequest());
    EXPECT_FALSE(PlatformTakeRaiseRequest());
}

} // namespace
