// Reading walks the RIFF chunks of a WAV file with every size checked against the buffer. Odd-sized chunks
// carry one pad byte, as RIFF requires. A data chunk that claims more bytes than the file holds is refused
// rather than cut, so a damaged file is reported instead of played half.
#include "platform/sound/wav_file.h"

#include <cassert>
#include <cstring>

#include "common/byte_order.h"

namespace {

constexpr uint16_t FORMAT_PCM = 1;
constexpr uint16_t FORMAT_EXTENSIBLE = 0xFFFE;

} // namespace

bool LooksLikeWav(const uint8_t* data, size_t size) {
    return data && size >= 12 && std::memcmp(data, "RIFF", 4) == 0 && std::memcmp(data + 8, "WAVE", 4) == 0;
}

int ParseWav(const uint8_t* data, size_t size, WavInfo* info) {
    assert(info);
    if (!LooksLikeWav(data, size)) return WAV_NOT_RIFF;
    // 1. The RIFF size may be smaller than the buffer (trailing bytes are ignored), never larger.
    const uint64_t riff_end = 8 + static_cast<uint64_t>(ReadU32Le(data + 4));
    const size_t end = riff_end < size ? static_cast<size_t>(riff_end) : size;
    bool have_format = false;
    WavInfo found = {};
    size_t pos = 12;
    // 2. Chunk by chunk until the data chunk.
    while (pos + 8 <= end) {
        const uint8_t* chunk = data + pos;
        const uint32_t length = ReadU32Le(chunk + 4);
        const size_t body = pos + 8;
        if (length > end - body) return WAV_TRUNCATED;
        if (std::memcmp(chunk, "fmt ", 4) == 0) {
            if (length < 16) return WAV_UNSUPPORTED;
            const uint8_t* f = data + body;
            uint16_t format = ReadU16Le(f);
            if (format == FORMAT_EXTENSIBLE && length >= 40) format = ReadU16Le(f + 24);
            found.channels = ReadU16Le(f + 2);
            const uint32_t rate = ReadU32Le(f + 4);
            const uint16_t block_align = ReadU16Le(f + 12);
            found.bits = ReadU16Le(f + 14);
            if (format != FORMAT_PCM || (found.channels != 1 && found.channels != 2) ||
                (found.bits != 8 && found.bits != 16) || rate < 1000 || rate > 192000 ||
                block_align != found.channels * found.bits / 8)
                return WAV_UNSUPPORTED;
            found.rate = static_cast<int>(rate);
            have_format = true;
        } else if (std::memcmp(chunk, "data", 4) == 0) {
            if (!have_format) return WAV_NO_FORMAT;
            found.pcm = data + body;
            found.frames = length / static_cast<uint32_t>(found.channels * found.bits / 8);
            *info = found;
            return WAV_OK;
        }
        // 3. Next chunk, past the pad byte of an odd length.
        pos = body + length + (length & 1);
    }
    return have_format ? WAV_NO_DATA : WAV_NO_FORMAT;
}

int16_t WavMonoFrame(const WavInfo& info, uint32_t frame) {
    assert(frame < info.frames);
    if (info.bits == 8) {
        const uint8_t* p = info.pcm + static_cast<size_t>(frame) * info.channels;
        int v = (p[0] - 128) * 256;
        if (info.channels == 2) v = (v + (p[1] - 128) * 256) / 2;
        return static_cast<int16_t>(v);
    }
    const uint8_t* p = info.pcm + static_cast<size_t>(frame) * info.channels * 2;
    int v = static_cast<int16_t>(ReadU16Le(p));
    if (info.channels == 2) v = (v + static_cast<int16_t>(ReadU16Le(p + 2))) / 2;
    return static_cast<int16_t>(v);
}

std::vector<uint8_t> BuildWav(int rate, int bits, int channels, const std::vector<uint8_t>& pcm) {
    const uint32_t block = static_cast<uint32_t>(channels * bits / 8);
    std::vector<uint8_t> out;
    out.insert(out.end(), {'R', 'I', 'F', 'F'});
    AppendU32Le(&out, static_cast<uint32_t>(36 + pcm.size() + (pcm.size() & 1)));
    out.insert(out.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
    AppendU32Le(&out, 16);
    AppendU16Le(&out, FORMAT_PCM);
    AppendU16Le(&out, static_cast<uint16_t>(channels));
    AppendU32Le(&out, static_cast<uint32_t>(rate));
    AppendU32Le(&out, static_cast<uint32_t>(rate) * block);
    AppendU16Le(&out, static_cast<uint16_t>(block));
    AppendU16Le(&out, static_cast<uint16_t>(bits));
    out.insert(out.end(), {'d', 'a', 't', 'a'});
    AppendU32Le(&out, static_cast<uint32_t>(pcm.size()));
    out.insert(out.end(), pcm.begin(), pcm.end());
    if (pcm.size() & 1) out.push_back(0);
    return out;
}

std::vector<uint8_t> BuildWav16(int rate, const std::vector<int16_t>& values) {
    std::vector<uint8_t> pcm;
    for (int16_t v : values) AppendU16Le(&pcm, static_cast<uint16_t>(v));
    return BuildWav(rate, 16, 1, pcm);
}
