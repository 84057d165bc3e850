// Lookups in the resource tables. A resource handle is the address of its table entry, and every call
// checks that the handle is an entry of an installed table, so a stale or made-up handle finds nothing.
// Picture data is checked against its stated size before it is read.
#include "platform/graphics/resources.h"

#include <atomic>
#include <cstring>

#include "platform/graphics/resource_lookup.h"
#include "platform/graphics/rgb565.h"

namespace {

// The program's table, set by PlatformUseResources and cleared by ResetResources; while it is
// null, lookups for the program find nothing.
std::atomic<const ResourceTable*> program_table{nullptr};

const ResourceTable* TableOf(HINSTANCE instance) {
    // Only HINST_COMMCTRL picks the common controls' table; every other instance, null included,
    // picks the program's.
    return instance == HINST_COMMCTRL ? &standard_images_table : program_table.load();
}

int NumberOf(LPCWSTR name) {
    const uintptr_t v = reinterpret_cast<uintptr_t>(name);
    // Only a number made by MAKEINTRESOURCEW (1 to 0xFFFF) counts; null or a pointer to text gives
    // -1, which no lookup here accepts as a name.
    return v > 0 && v <= 0xFFFF ? static_cast<int>(v) : -1;
}

bool ValidBitmap(const ResourceBitmap* b) {
    return b && b->width > 0 && b->height > 0 && b->width <= 4096 && b->height <= 4096 && b->palette &&
           b->indices && b->palette_size > 0 && b->palette_size <= 256;
}

// The picture of an icon handle. LoadIconW hands out the resource number with bit 12 set.
const ResourceBitmap* IconBitmap(HICON icon) {
    const uintptr_t v = reinterpret_cast<uintptr_t>(icon);
    // The icon number sits in the low 12 bits, e.g. handle 0x1005 is icon 5, looked up in the
    // program's table.
    if (!(v & 0x1000)) return nullptr;
    const ResourceEntry* e = layer::FindResourceEntry(nullptr, RES_ICON, static_cast<int>(v & 0xFFF));
    const ResourceBitmap* b = e ? static_cast<const ResourceBitmap*>(e->data) : nullptr;
    return ValidBitmap(b) ? b : nullptr;
}

} // namespace

namespace layer {

bool IconPixels(HICON icon, int* width, int* height, std::vector<uint32_t>* argb) {
    const ResourceBitmap* b = IconBitmap(icon);
    if (!b) return false;
    *width = b->width;
    *height = b->height;
    // Zero-filled first, so skipped transparent pixels keep alpha 0.
    argb->assign(static_cast<size_t>(b->width) * b->height, 0);
    for (size_t i = 0; i < argb->size(); ++i) {
        const int index = b->indices[i];
        // An index past the palette still comes out opaque, as black.
        if (index == b->transparent_index) continue;
        (*argb)[i] = 0xFF000000u | (index < b->palette_size ? b->palette[index] & 0xFFFFFFu : 0u);
    }
    return true;
}

bool IsResourceEntry(const ResourceEntry* entry) {
    const uintptr_t at = reinterpret_cast<uintptr_t>(entry);
    // Compares addresses only, so an unknown pointer is never read; it must also fall exactly on
    // an entry's start, not inside one.
    for (const ResourceTable* t : {program_table.load(), &standard_images_table}) {
        if (!t || !t->entries || t->count <= 0) continue;
        const uintptr_t first = reinterpret_cast<uintptr_t>(t->entries);
        const uintptr_t end = first + static_cast<uintptr_t>(t->count) * sizeof(ResourceEntry);
        if (at >= first && at < end && (at - first) % sizeof(ResourceEntry) == 0) return true;
    }
    return false;
}

const ResourceEntry* FindResourceEntry(HINSTANCE instance, int kind, int id) {
    const ResourceTable* t = TableOf(instance);
    if (!t || !t->entries) return nullptr;
    // Entries are searched in order, so the first of any duplicate kind and number wins.
    for (int i = 0; i < t->count; ++i)
        if (t->entries[i].kind == kind && t->entries[i].id == id) return &t->entries[i];
    return nullptr;
}

Surface PixelsOf(const ResourceBitmap& b) {
    Surface s{b.width, b.height, std::vector<uint16_t>(static_cast<size_t>(b.width) * b.height, 0)};
    for (size_t i = 0; i < s.pixels.size(); ++i) {
        const int index = b.indices[i];
        if (index == b.transparent_index) {
            // The transparent index becomes the marker colour that DrawImage skips.
            s.pixels[i] = TRANSPARENT_PIXEL;
            continue;
        }
        const uint32_t c = index < b.palette_size ? b.palette[index] : 0;
        uint16_t p = Rgb565(static_cast<int>(c >> 16 & 0xFF), static_cast<int>(c >> 8 & 0xFF),
                            static_cast<int>(c & 0xFF));
        // A palette colour of 0xFF00FF packs to 0xF81F too; flipping the lowest green bit gives
        // 0xF83F, so it is still drawn.
        if (p == TRANSPARENT_PIXEL) p ^= 0x0020; // an opaque pixel never reads as transparent
        s.pixels[i] = p;
    }
    return s;
}

void ResetResources() {
    program_table.store(nullptr);
}

} // namespace layer

void PlatformUseResources(const ResourceTable* table) {
    program_table.store(table);
}

HRSRC FindResourceW(HMODULE module, LPCWSTR name, LPCWSTR type) {
    const int id = NumberOf(name), kind = NumberOf(type);
    // Both the name and the type must be numbers, or nothing is found.
    if (id < 0 || kind < 0) return nullptr;
    const ResourceEntry* e = layer::FindResourceEntry(module, kind, id);
    return reinterpret_cast<HRSRC>(const_cast<ResourceEntry*>(e));
}

HGLOBAL LoadResource(HMODULE, HRSRC resource) {
    const ResourceEntry* e = reinterpret_cast<const ResourceEntry*>(resource);
    if (!layer::IsResourceEntry(e)) return nullptr;
    // A data block's handle is its words themselves, so LockResource yields them directly; other
    // kinds hand out their record.
    if (e->kind == RES_DATA) {
        const ResourceWords* w = static_cast<const ResourceWords*>(e->data);
        return w ? const_cast<uint16_t*>(w->words) : nullptr;
    }
    return const_cast<void*>(e->data);
}

void* LockResource(HGLOBAL data) {
    return data;
}

int LoadStringW(HINSTANCE instance, UINT id, LPWSTR buffer, int buffer_size) {
    if (!buffer || buffer_size <= 0) return 0;
    // The buffer holds an empty string whenever no string is copied.
    buffer[0] = 0;
    const ResourceEntry* e = layer::FindResourceEntry(instance, RES_STRING, static_cast<int>(id));
    if (!e || !e->data) return 0;
    const wchar_t* text = static_cast<const wchar_t*>(e->data);
    int n = 0;
    while (text[n] && n < buffer_size - 1) buffer[n] = text[n], ++n;
    buffer[n] = 0;
    return n;
}

HBITMAP LoadBitmapW(HINSTANCE instance, LPCWSTR name) {
    const ResourceEntry* e = layer::FindResourceEntry(instance, RES_BITMAP, NumberOf(name));
    const ResourceBitmap* b = e ? static_cast<const ResourceBitmap*>(e->data) : nullptr;
    if (!ValidBitmap(b)) return nullptr;
    // Each call converts the palette picture again and makes a separate bitmap, which the caller
    // deletes.
    return layer::CreateBitmapOf(layer::PixelsOf(*b));
}

BOOL DrawIcon(HDC dc, int x, int y, HICON icon) {
    const ResourceBitmap* b = IconBitmap(icon);
    if (!b) return FALSE;
    // The picture is rebuilt for each draw, and pixels equal to the marker colour are left as they
    // were.
    layer::DrawImage(dc, x, y, layer::PixelsOf(*b), layer::TRANSPARENT_PIXEL);
    return TRUE;
}
