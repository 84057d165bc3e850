// Little-endian numbers in byte buffers: every stored format of both programs (books, game databases, WAV
// files, resource libraries, pictures, saves) keeps its numbers least significant byte first, whatever the
// machine's own order. Reads and writes go byte by byte, so a buffer needs no alignment.
#pragma once

#include <cstdint>
#include <vector>

inline uint16_t ReadU16Le(const uint8_t* p) {
    return static_cast<uint16_t>(p[0] | p[1] << 8);
}
inline uint32_t ReadU32Le(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
           static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
}
inline int16_t ReadI16Le(const uint8_t* p) {
    return static_cast<int16_t>(ReadU16Le(p));
}
inline int32_t ReadI32Le(const uint8_t* p) {
    return static_cast<int32_t>(ReadU32Le(p));
}

inline void WriteU16Le(uint8_t* p, uint16_t value) {
    p[0] = static_cast<uint8_t>(value);
    p[1] = static_cast<uint8_t>(value >> 8);
}
inline void WriteU32Le(uint8_t* p, uint32_t value) {
    p[0] = static_cast<uint8_t>(value);
    p[1] = static_cast<uint8_t>(value >> 8);
    p[2] = static_cast<uint8_t>(value >> 16);
    p[3] = static_cast<uint8_t>(value >> 24);
}

inline void AppendU16Le(std::vector<uint8_t>* out, uint16_t value) {
    out->push_back(static_cast<uint8_t>(value));
    out->push_back(static_cast<uint8_t>(value >> 8));
}
inline void AppendU32Le(std::vector<uint8_t>* out, uint32_t value) {
    for (int shift = 0; shift < 32; shift += 8) out->push_back(static_cast<uint8_t>(value >> shift));
}
