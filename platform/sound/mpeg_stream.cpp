// libmad needs MAD_BUFFER_GUARD zero bytes after the last frame to decode it. Rather than copy the whole
// file, the decoder reads the caller's memory in place and, when libmad runs out of input, copies only the
// unfinished tail into a small guarded buffer and finishes there. Broken frames are skipped (libmad's
// recoverable errors); decoding stops at the end of the data or at an error it cannot recover from.
#include "platform/sound/mpeg_stream.h"

#include <mad.h>

#include <cassert>
#include <cstring>
#include <new>

namespace {

// Longer than any frame of the standard bit rates (a free-format layer III frame at 640 kbit/s and 32 kHz
// is 2880 bytes).
constexpr size_t TAIL_CAPACITY = 4096;
// Frames of 1152 samples at most.
constexpr int MAX_FRAME_SAMPLES = 1152;

int16_t ToSample(mad_fixed_t v) {
    // Round to 16 bits and clip.
    v += 1L << (MAD_F_FRACBITS - 16);
    if (v >= MAD_F_ONE) v = MAD_F_ONE - 1;
    if (v < -MAD_F_ONE) v = -MAD_F_ONE;
    return static_cast<int16_t>(v >> (MAD_F_FRACBITS + 1 - 16));
}

} // namespace

struct MpegDecoder {
    const uint8_t* data;
    size_t size;
    bool in_tail;
    bool finished;
    mad_stream stream;
    mad_frame frame;
    mad_synth synth;
    unsigned char tail[TAIL_CAPACITY + MAD_BUFFER_GUARD];
    int16_t pcm[MAX_FRAME_SAMPLES];
};

namespace {

void Start(MpegDecoder* d) {
    mad_stream_init(&d->stream);
    mad_frame_init(&d->frame);
    mad_synth_init(&d->synth);
    mad_stream_buffer(&d->stream, d->data, d->size);
    d->in_tail = false;
    d->finished = false;
}

void Finish(MpegDecoder* d) {
    mad_synth_finish(&d->synth);
    mad_frame_finish(&d->frame);
    mad_stream_finish(&d->stream);
}

// Decodes one frame header and body into d->frame; false at the end of the data.
bool DecodeFrame(MpegDecoder* d) {
    while (!d->finished) {
        if (mad_frame_decode(&d->frame, &d->stream) == 0) return true;
        if (MAD_RECOVERABLE(d->stream.error)) continue;
        if (d->stream.error == MAD_ERROR_BUFLEN && !d->in_tail && d->stream.next_frame) {
            // 1. Out of input in the caller's memory: carry the unfinished tail into the guarded buffer.
            const uint8_t* from = d->stream.next_frame;
            const uint8_t* end = d->data + d->size;
            size_t left = from < end ? static_cast<size_t>(end - from) : 0;
            if (left > TAIL_CAPACITY) {
                from = end - TAIL_CAPACITY;
                left = TAIL_CAPACITY;
            }
            if (left == 0) break;
            std::memcpy(d->tail, from, left);
            std::memset(d->tail + left, 0, MAD_BUFFER_GUARD);
            mad_stream_buffer(&d->stream, d->tail, left + MAD_BUFFER_GUARD);
            d->in_tail = true;
            continue;
        }
        break;
    }
    d->finished = true;
    return false;
}

} // namespace

MpegDecoder* MpegOpen(const uint8_t* data, size_t size) {
    if (!data || size == 0) return nullptr;
    MpegDecoder* d = new (std::nothrow) MpegDecoder;
    if (!d) return nullptr;
    d->data = data;
    d->size = size;
    Start(d);
    if (!DecodeFrame(d)) {
        Finish(d);
        delete d;
        return nullptr;
    }
    MpegRewind(d);
    return d;
}

void MpegClose(MpegDecoder* decoder) {
    if (!decoder) return;
    Finish(decoder);
    delete decoder;
}

void MpegRewind(MpegDecoder* decoder) {
    assert(decoder);
    Finish(decoder);
    Start(decoder);
}

int MpegNextFrame(MpegDecoder* decoder, const int16_t** samples, int* rate) {
    assert(decoder && samples && rate);
    if (!DecodeFrame(decoder)) return 0;
    mad_synth_frame(&decoder->synth, &decoder->frame);
    const mad_pcm& pcm = decoder->synth.pcm;
    int n = pcm.length;
    if (n > MAX_FRAME_SAMPLES) n = MAX_FRAME_SAMPLES;
    for (int i = 0; i < n; ++i) {
        int v = ToSample(pcm.samples[0][i]);
        if (pcm.channels == 2) v = (v + ToSample(pcm.samples[1][i])) / 2;
        decoder->pcm[i] = static_cast<int16_t>(v);
    }
    *samples = decoder->pcm;
    *rate = static_cast<int>(pcm.samplerate);
    return n;
}
