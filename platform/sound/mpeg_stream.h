// MPEG audio (layers I, II and III) decoded with libmad straight from the caller's memory, one frame at a
// time, into signed 16-bit mono. The caller keeps the memory alive and unchanged until MpegClose.
#pragma once

#include <cstddef>
#include <cstdint>

struct MpegDecoder;

// Null when no frame of the data decodes.
MpegDecoder* MpegOpen(const uint8_t* data, size_t size);
void MpegClose(MpegDecoder* decoder);
// Back to the first frame.
void MpegRewind(MpegDecoder* decoder);
// Decodes the next frame. Returns its sample count (0 at the end of the data) and points *samples at them;
// *rate receives the frame's sample rate. The samples stay valid until the next call.
int MpegNextFrame(MpegDecoder* decoder, const int16_t** samples, int* rate);
