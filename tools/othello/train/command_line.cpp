// Numbers must be the whole argument: "12x" or an empty value is a usage error, not 12 or 0.
#include "tools/othello/train/command_line.h"

#include <cerrno>
#include <cstdlib>

// Every argument beginning with "--" takes the next argument as its value, whatever that looks
// like: for "a --x --y b" the options are {--x, --y} and the positionals are a and b. A trailing
// option with no value makes the split fail.
bool SplitCommandLine(int argc, char** argv, CommandOptions* options, std::vector<std::string>* positional) {
    for (int i = 1; i < argc; i++) {
        const std::string arg = argv[i];
        if (arg.rfind("--", 0) != 0) {
            positional->push_back(arg);
            continue;
        }
        if (i + 1 >= argc) return false;
        options->push_back({arg, argv[++i]});
    }
    return true;
}

bool ParseNumber(const std::string& text, double low, double high, double* value) {
    char* end = nullptr;
    errno = 0;
    const double parsed = std::strtod(text.c_str(), &end);
    // The range test is negated so that NaN, for which every comparison is false, is rejected; end
    // must reach the terminating null, so trailing text fails.
    if (errno != 0 || end == text.c_str() || *end != '\0' || !(parsed >= low && parsed <= high)) return false;
    *value = parsed;
    return true;
}

bool ParseInteger(const std::string& text, long long low, long long high, long long* value) {
    char* end = nullptr;
    errno = 0;
    const long long parsed = std::strtoll(text.c_str(), &end, 10);
    if (errno != 0 || end == text.c_str() || *end != '\0' || parsed < low || parsed > high) return false;
    *value = parsed;
    return true;
}

// The bounds are widened to long long, so text outside the int range fails the range test before
// the narrowing cast.
bool ParseInteger(const std::string& text, int low, int high, int* value) {
    long long parsed = 0;
    if (!ParseInteger(text, static_cast<long long>(low), static_cast<long long>(high), &parsed)) return false;
    *value = static_cast<int>(parsed);
    return true;
}
