// A limit on the size of the files the test process writes, for tests of what a writer does when a write
// fails part of the way through: while one of these lives, a write past `bytes` fails (SIGXFSZ is ignored, so
// the write returns an error instead of ending the process); its end puts the old limit and the signal back.
#pragma once

#include <signal.h>
#include <sys/resource.h>

class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes) {
        if (getrlimit(RLIMIT_FSIZE, &saved_) != 0) return;
        signal(SIGXFSZ, SIG_IGN);
        rlimit small = saved_;
        small.rlim_cur = bytes;
        set_ = setrlimit(RLIMIT_FSIZE, &small) == 0;
    }
    ~FileSizeLimit() { Lift(); }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

    // Whether the limit is in force (a test asserts it before it writes).
    bool Set() const { return set_; }

    // Puts the old limit back; true when it is back (or was never changed).
    bool Lift() {
        if (!set_) return true;
        set_ = false;
        const bool back = setrlimit(RLIMIT_FSIZE, &saved_) == 0;
        signal(SIGXFSZ, SIG_DFL);
        return back;
    }

private:
    rlimit saved_{};
    bool set_ = false;
};
