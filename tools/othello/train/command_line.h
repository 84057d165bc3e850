// The training tools' command lines: options of the form "--name VALUE" anywhere among the positional
// arguments, and numbers checked against a range.
#pragma once

#include <string>
#include <utility>
#include <vector>

using CommandOptions = std::vector<std::pair<std::string, std::string>>;

// Splits argv[1 ..] into options and positional arguments; false when an option has no value.
bool SplitCommandLine(int argc, char** argv, CommandOptions* options, std::vector<std::string>* positional);
// A whole decimal number (double: any number strtod reads) within [low, high].
bool ParseNumber(const std::string& text, double low, double high, double* value);
bool ParseInteger(const std::string& text, long long low, long long high, long long* value);
bool ParseInteger(const std::string& text, int low, int high, int* value);
