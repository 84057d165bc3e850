// A .bbp picture from the fuzzer, decoded and every frame drawn at a few positions, clips and opacities.
#include <cstdint>
#include <memory>

#include "game/runtime/image.h"
#include "game/runtime/screen.h"
#include "platform/platform.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The display and main screen are opened once, on the first input, and reused by every later
    // run.
    static Screen* screen = [] {
        GXOpenDisplay(nullptr, GX_FULLSCREEN);
        main_screen = new Screen;
        return main_screen;
    }();
    Image image;
    if (!image.LoadBytes(data, size)) return 0;
    // Capping at 64 frames bounds each run's time whatever frame count the header claims.
    const int frames = image.frames_held < 64 ? image.frames_held : 64;
    const struct {
        int x, y, left, top, width, height, opacity;
    } views[] = {
        {0, 0, 0, 0, 240, 320, 100}, {-7, 300, -1, -1, 241, 221, 40}, {230, -3, 10, 10, 100, 100, 0}};
    for (int f = 0; f < frames; ++f) {
        for (const auto& v : views) {
            // The frame is set again for each view, since Animate runs after each draw.
            image.SetFrame(f);
            image.SetPosition(v.x, v.y);
            image.SetClip(v.left, v.top, v.width, v.height);
            image.SetOpacity(v.opacity);
            image.Draw();
            image.Animate();
        }
    }
    (void)screen;
    return 0;
}
