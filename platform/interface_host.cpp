// The host's view of the layer's painting and modal surfaces, and the reset of those parts.
#include "platform/interface_host.h"

#include <cstdio>
#include <mutex>

#include "platform/gdi_surface.h"
#include "platform/layer.h"
#include "platform/menu_tracking.h"
#include "platform/resource_lookup.h"

namespace {

// Guards modal_script; CurrentModalScript, ResetInterface and PlatformSetModalScript each take it
// before touching the script.
std::mutex script_mutex;
ModalScript modal_script;

} // namespace

namespace layer {

// Hands back a copy taken under the lock, so the caller can run the script without holding the
// mutex; a script that calls PlatformSetModalScript would otherwise block on a lock its own thread
// holds.
ModalScript CurrentModalScript() {
    std::lock_guard<std::mutex> lock(script_mutex);
    return modal_script;
}

void ResetInterface() {
    ResetGdi();
    ResetResources();
    ResetMenus();
    ResetMenuBars();
    std::lock_guard<std::mutex> lock(script_mutex);
    // Cleared last, after the GDI, resources and menu parts are reset.
    modal_script = nullptr;
}

} // namespace layer

std::vector<uint16_t> PlatformScreenPixels() {
    return layer::ScreenPixels();
}

uint64_t PlatformScreenHash() {
    // Starts from the 64-bit FNV offset basis and XORs each byte in before multiplying by the FNV
    // prime; pixel 0x1234 feeds 0x34, then 0x12.
    uint64_t h = 0xCBF29CE484222325ull;
    for (uint16_t p : layer::ScreenPixels()) {
        for (int byte : {p & 0xFF, p >> 8}) {
            h ^= static_cast<uint64_t>(byte);
            h *= 0x100000001B3ull;
        }
    }
    return h;
}

bool PlatformWriteScreenPicture(const std::string& host_path) {
    const std::vector<uint16_t> pixels = layer::ScreenPixels();
    FILE* f = std::fopen(host_path.c_str(), "wb");
    if (!f) return false;
    // The header fixes the picture at 240 by 320 with 8-bit channels, whatever the length of the
    // pixel vector.
    std::fprintf(f, "P6\n240 320\n255\n");
    for (uint16_t p : pixels) {
        // Widens each RGB565 field to 8 bits by copying its top bits into the freed low bits, so
        // full scale stays full: red 31 gives 248 | 7 = 255, red 16 gives 128 | 4 = 132, and green
        // 63 gives 252 | 3 = 255.
        const int r = (p >> 11) & 0x1F, g = (p >> 5) & 0x3F, b = p & 0x1F;
        const unsigned char rgb[3] = {static_cast<unsigned char>((r << 3) | (r >> 2)),
                                      static_cast<unsigned char>((g << 2) | (g >> 4)),
                                      static_cast<unsigned char>((b << 3) | (b >> 2))};
        std::fwrite(rgb, 1, 3, f);
    }
    // The fclose result counts too, so a write that fails on the final flush still reports false.
    return std::fclose(f) == 0;
}

void PlatformSetModalScript(ModalScript script) {
    std::lock_guard<std::mutex> lock(script_mutex);
    modal_script = std::move(script);
}

bool PlatformTapControl(const ModalSurface& surface, const std::string& text) {
    for (const ModalControl& c : surface.controls) {
        if (c.text != text) continue;
        // The centre comes from integer division; the rect {10, 20, 31, 41} is tapped at (20, 30).
        const int x = (c.rect.left + c.rect.right) / 2, y = (c.rect.top + c.rect.bottom) / 2;
        PlatformInjectPen(PEN_DOWN, x, y);
        PlatformInjectPen(PEN_UP, x, y);
        return true;
    }
    return false;
}
