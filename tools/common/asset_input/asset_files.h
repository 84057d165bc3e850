// The files of the asset tools: inputs are read whole but never past a limit that fits what the file
// must hold (a character device or a huge file is refused instead of filling the memory), outputs are
// written through a temporary file beside the target that replaces it only when complete, and running out
// of memory ends a tool with a clear message and exit status 1.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// The whole file, if it holds at most `limit` bytes. False with the reason in *error ("cannot read PATH",
// "PATH is larger than N bytes").
bool ReadInputFile(const std::string& path, uint64_t limit, std::vector<uint8_t>* out, std::string* error);
// The whole file with no limit of its own but the memory's, for tests and for files the tools made.
bool ReadWholeFile(const std::string& path, std::vector<uint8_t>* out);
// The old file at path (if any) stays as it was unless every byte is written; no temporary is left behind.
bool WriteWholeFile(const std::string& path, const std::vector<uint8_t>& bytes);

// Makes a failed allocation end the program with "TOOL: out of memory" on stderr and exit status 1.
void ExitOnAllocationFailure(const char* tool);
