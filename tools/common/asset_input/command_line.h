// The paths on an asset tool's command line, gathered while the tool reads its own options: an argument
// that no option of the tool takes is a path, unless it starts with '-', which makes the line wrong. The
// tools that take a fixed number of paths end their reading the same way, with the usage on stderr.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

class PathArguments {
public:
    // An argument that none of the tool's options took.
    void Take(const std::string& argument);
    // True when every argument was an option or a path and there are count paths; otherwise the usage
    // goes to stderr (the tool then exits with status 2).
    bool Complete(size_t count, const char* usage) const;
    const std::vector<std::string>& paths() const { return paths_; }

private:
    std::vector<std::string> paths_;
    bool bad_ = false;
};
