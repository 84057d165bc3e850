// Sound data from the fuzzer: as a WAV sample played on two channels, and as a stream (WAV or MPEG) played
// on the music channel, each mixed for a while on the null device.
#include <cstdint>
#include <vector>

#include "platform/sound/mixer.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool started = MixerStart(22050, MIXER_DEVICE_NULL) || true;
    (void)started;
    std::vector<int16_t> out(1024);
    if (MixerSample* sample = MixerLoadSample(data, size)) {
        MixerPlaySample(1, sample);
        MixerPlaySample(2, sample);
        MixerSetVolume(2, 77);
        for (int i = 0; i < 4; ++i) MixerRender(out.data(), 1024);
        MixerFreeSample(sample);
    }
    if (MixerStream* stream = MixerOpenStream(data, size)) {
        MixerPlayStream(0, stream);
        for (int i = 0; i < 8; ++i) MixerRender(out.data(), 1024);
        MixerStopChannel(0);
        MixerPlayStream(0, stream);
        MixerRender(out.data(), 1024);
        MixerStopStream(stream);
        MixerCloseStream(stream);
    }
    return 0;
}
