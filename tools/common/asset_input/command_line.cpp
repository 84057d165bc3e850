// An asset tool's paths: the arguments its options left, checked once the line is read.
#include "tools/common/asset_input/command_line.h"

#include <cstdio>

void PathArguments::Take(const std::string& argument) {
    if (!argument.empty() && argument[0] != '-')
        paths_.push_back(argument);
    else
        bad_ = true;
}

bool PathArguments::Complete(size_t count, const char* usage) const {
    if (!bad_ && paths_.size() == count) return true;
    std::fputs(usage, stderr);
    return false;
}
