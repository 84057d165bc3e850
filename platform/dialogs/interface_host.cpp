// The script that plays the user of modal surfaces in headless runs, and the tap it answers with most often.
#include "platform/dialogs/interface_host.h"

#include <mutex>

#include "platform/system/window_manager.h"

namespace {

std::mutex script_mutex;
ModalScript modal_script;

} // namespace

namespace layer {

ModalScript CurrentModalScript() {
    std::lock_guard<std::mutex> lock(script_mutex);
    return modal_script;
}

void ResetModalScript() {
    std::lock_guard<std::mutex> lock(script_mutex);
    modal_script = nullptr;
}

} // namespace layer

void PlatformSetModalScript(ModalScript script) {
    std::lock_guard<std::mutex> lock(script_mutex);
    modal_script = std::move(script);
}

bool PlatformTapControl(const ModalSurface& surface, const std::string& text) {
    for (const ModalControl& c : surface.controls) {
        if (c.text != text) continue;
        const int x = (c.rect.left + c.rect.right) / 2, y = (c.rect.top + c.rect.bottom) / 2;
        PlatformInjectPen(PEN_DOWN, x, y);
        PlatformInjectPen(PEN_UP, x, y);
        return true;
    }
    return false;
}
