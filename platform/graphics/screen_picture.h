// For the host (platform.h): the 240x320 screen the GDI paints, as tests read it for golden hashes and
// pictures.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// The screen's RGB565 pixels, rows packed.
std::vector<uint16_t> PlatformScreenPixels();
// FNV-1a (64 bits) over the screen's pixels, each as two bytes, low byte first.
uint64_t PlatformScreenHash();
// Writes the screen as a binary PPM picture; false when the file cannot be written.
bool PlatformWriteScreenPicture(const std::string& host_path);
