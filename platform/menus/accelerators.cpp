// Accelerator tables are the resource entries themselves; the handle is the entry's address, checked
// against the installed table on every use.
#include "platform/menus/accelerators.h"

#include "platform/graphics/resource_lookup.h"
#include "platform/graphics/resources.h"

namespace {

// Only shift and control take part in the match; FVIRTKEY and any other fVirt bits are masked off
// before an entry is compared with the held keys.
constexpr BYTE MODIFIERS = FSHIFT | FCONTROL;

BYTE HeldModifiers() {
    BYTE held = 0;
    // The high bit of GetKeyState is set while the key is down.
    if (GetKeyState(VK_SHIFT) & 0x8000) held |= FSHIFT;
    if (GetKeyState(VK_CONTROL) & 0x8000) held |= FCONTROL;
    return held;
}

} // namespace

HACCEL LoadAcceleratorsW(HINSTANCE instance, LPCWSTR name) {
    const uintptr_t id = reinterpret_cast<uintptr_t>(name);
    // Only integer ids made by MAKEINTRESOURCEW are looked up; zero, or any value above 0xFFFF,
    // gives null.
    if (id == 0 || id > 0xFFFF) return nullptr;
    const ResourceEntry* e = layer::FindResourceEntry(instance, RES_ACCELERATOR, static_cast<int>(id));
    return e && e->data ? reinterpret_cast<HACCEL>(const_cast<ResourceEntry*>(e)) : nullptr;
}

int TranslateAcceleratorW(HWND window, HACCEL table, const MSG* message) {
    if (!table || !message || message->message != WM_KEYDOWN) return 0;
    const ResourceEntry* e = reinterpret_cast<const ResourceEntry*>(table);
    // The handle is checked against the installed resource table before it is read, so a handle
    // the table does not hold translates nothing.
    if (!layer::IsResourceEntry(e) || e->kind != RES_ACCELERATOR || !e->data) return 0;
    const ResourceAccelerators* list = static_cast<const ResourceAccelerators*>(e->data);
    const BYTE held = HeldModifiers();
    for (int i = 0; i < list->count; ++i) {
        const ACCEL& a = list->entries[i];
        // Modifiers must match exactly: an entry with FSHIFT alone does not fire while control is
        // also held. Entries without FVIRTKEY are skipped, and the first match wins.
        if (!(a.fVirt & FVIRTKEY) || a.key != message->wParam || (a.fVirt & MODIFIERS) != held) continue;
        // The 1 in the high word marks the command as coming from an accelerator.
        SendMessageW(window, WM_COMMAND, static_cast<WPARAM>(a.cmd) | (1u << 16), 0);
        return 1;
    }
    return 0;
}
