// A child process caught in the middle of a file write, for tests of what a kill leaves behind: the child
// runs the start of a write (a temporary made and partly written) and then waits, alive, until the test
// kills it with SIGKILL, which no handler can catch, as a power switch or an out-of-memory kill would.
#pragma once

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>

class WritingChild {
public:
    using Start = std::function<void()>;
    // start_write runs in the child; the constructor returns once it has.
    explicit WritingChild(const Start& start_write) {
        int ready[2];
        if (pipe(ready) != 0) return;
        const pid_t child = fork();
        if (child == 0) {
            close(ready[0]);
            start_write();
            const char done = 1;
            if (write(ready[1], &done, 1) != 1) _exit(1);
            for (;;) pause();
        }
        pid_ = child > 0 ? child : 0;
        close(ready[1]);
        char done = 0;
        if (pid_ > 0 && read(ready[0], &done, 1) != 1) Kill();
        close(ready[0]);
    }
    ~WritingChild() { Kill(); }
    WritingChild(const WritingChild&) = delete;
    WritingChild& operator=(const WritingChild&) = delete;

    // Ends the child with SIGKILL and reaps it: from then on no process has its id.
    void Kill() {
        if (pid_ <= 0) return;
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
        pid_ = -pid_;
    }
    // Sends the child `signal_number` and reaps it; its wait status (-1 when it was not running).
    int Signal(int signal_number) {
        if (pid_ <= 0) return -1;
        kill(pid_, signal_number);
        int status = -1;
        waitpid(pid_, &status, 0);
        pid_ = -pid_;
        return status;
    }
    // The child's id (also after Kill); 0 when it could not be started.
    pid_t pid() const { return pid_ < 0 ? -pid_ : pid_; }
    bool running() const { return pid_ > 0; }

private:
    pid_t pid_ = 0;
};
