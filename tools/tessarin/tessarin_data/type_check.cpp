// The type file's check: the file read and parsed by the game's reader (its refusal is an error, every word
// it skips or number it reads loosely a warning), then every type's pictures and sounds read and decoded by
// the game's readers, and the values the game divides by or relies on. The table stays loaded for the checks
// that follow.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "game/runtime/picture_format.h"
#include "game/world/sim/entity_type.h"
#include "platform/sound/wav_file.h"
#include "tools/tessarin/tessarin_data/data_check.h"

namespace {

// State frames the game's drawing uses: moving, working, the construction site's two.
constexpr int USED_STATE_FRAMES = 6;

bool IsUpgrade(int slot) {
    return slot == UPGRADEHEALTH || slot == UPGRADEAIR || slot == UPGRADEGROUND;
}

bool InSomeBuildList(int slot) {
    for (const EntityType* t : entity_types)
        for (const BuildListNode* n = t ? t->buildlist : nullptr; n; n = n->next)
            if (n->type == slot) return true;
    return false;
}

struct NoteSink {
    DataFolder* folder;
};

void NoteFinding(void* user, int line, const char* text) {
    static_cast<NoteSink*>(user)->folder->Warn(TYPE_FILE_NAME, line, text);
}

int LineOf(const char* error) {
    int line = 0;
    return std::sscanf(error, "line %d:", &line) == 1 ? line : 0;
}

void CheckSprite(DataFolder& folder, const EntityType& t, int line) {
    std::vector<uint8_t> bytes;
    if (!folder.Read(t.image, TYPE_FILE_NAME, line, &bytes)) return;
    const std::string what = std::string("the sprite '") + t.image + "' of " + t.list_name;
    PictureHeader h;
    if (ParsePictureHeader(bytes.data(), bytes.size(), &h) != PICTURE_OK) {
        folder.Report(TYPE_FILE_NAME, line, what + " is not a picture the game reads");
        return;
    }
    std::vector<PictureFrameSpan> spans(PictureFrameTotal(h));
    if (LocatePictureFrames(bytes.data(), bytes.size(), h, spans.data()) != PICTURE_OK) {
        folder.Report(TYPE_FILE_NAME, line, what + " has damaged frames");
        return;
    }
    if (!h.alpha) folder.Report(TYPE_FILE_NAME, line, what + " has no alpha");
    if (!h.eight_directions) folder.Report(TYPE_FILE_NAME, line, what + " does not have eight directions");
    // Loop and state frames are stored counted from 1: a 0 is a frame the picture does not give.
    if (h.loop_first == 0 || h.loop_last == 0)
        folder.Report(TYPE_FILE_NAME, line, what + " has a loop frame of 0");
    for (int k = 0; k < USED_STATE_FRAMES; ++k) {
        char text[80];
        if (h.state_frames[k] == 0) {
            std::snprintf(text, sizeof text, " has state frame %d of 0", k);
            folder.Report(TYPE_FILE_NAME, line, what + text);
        } else if (h.state_frames[k] > h.frame_count) {
            std::snprintf(text, sizeof text, " has state frame %d at %d, beyond its %d frames", k,
                          h.state_frames[k], h.frame_count);
            folder.Report(TYPE_FILE_NAME, line, what + text);
        }
    }
}

void CheckIcon(DataFolder& folder, const EntityType& t, int line) {
    std::vector<uint8_t> bytes;
    if (!folder.Read(t.icon, TYPE_FILE_NAME, line, &bytes)) return;
    PictureHeader h;
    std::vector<PictureFrameSpan> spans;
    bool ok = ParsePictureHeader(bytes.data(), bytes.size(), &h) == PICTURE_OK;
    if (ok) {
        spans.resize(PictureFrameTotal(h));
        ok = LocatePictureFrames(bytes.data(), bytes.size(), h, spans.data()) == PICTURE_OK;
    }
    if (!ok)
        folder.Report(TYPE_FILE_NAME, line,
                      std::string("the icon '") + t.icon + "' is not a picture the game reads");
}

void CheckSound(DataFolder& folder, const char* name, int line) {
    if (!name || std::strcmp(name, "0") == 0) return;
    std::vector<uint8_t> bytes;
    if (!folder.Read(name, TYPE_FILE_NAME, line, &bytes)) return;
    WavInfo info;
    if (ParseWav(bytes.data(), bytes.size(), &info) != WAV_OK)
        folder.Report(TYPE_FILE_NAME, line,
                      std::string("the sound '") + name + "' is not a sound the game plays");
}

void CheckTypeValues(DataFolder& folder, const EntityType& t, const TypeFileLines& lines) {
    const int slot = t.index;
    const std::string name = t.list_name;
    const int line = lines.block ? lines.block : lines.listed;
    if (!lines.block) folder.Report(TYPE_FILE_NAME, lines.listed, name + " is listed but has no block");
    // Hit points are the type's resource: entities of it need some (projectiles vanish at 0), build times
    // and construction sites count to it, and the panel divides by it.
    const bool needs_resource = !IsUpgrade(slot) && slot != R0MUTATING && !t.isanim &&
                                (t.isbuilding || t.canbuild || t.canattack || t.cangather || t.speed > 0 ||
                                 slot == R0MINERAL || IsProjectileType(slot) || InSomeBuildList(slot));
    if (needs_resource && t.resource <= 0)
        folder.Report(TYPE_FILE_NAME, lines.resource ? lines.resource : line,
                      name + " has resource " + std::to_string(t.resource) + ", which the game divides by");
    if (t.isanim && t.resource <= 0)
        folder.Report(TYPE_FILE_NAME, lines.resource ? lines.resource : line,
                      name + " is an animation of resource 0 frames");
    const int target_line = lines.weapontarget ? lines.weapontarget : line;
    if (t.cangather && t.weapontarget != TARGETALL)
        folder.Report(TYPE_FILE_NAME, target_line,
                      name + " gathers but is not TARGETALL (it could not mine)");
    if (IsProjectileType(slot) && t.weapontarget != TARGETALL)
        folder.Report(TYPE_FILE_NAME, target_line,
                      name + " is a projectile but not TARGETALL (it would never hit)");
    if (t.damage > 127 || t.damage < -128)
        folder.Report(TYPE_FILE_NAME, line,
                      name + " has damage " + std::to_string(t.damage) + ", beyond the game's 8-bit damage");
}

void CheckTypes(DataFolder& folder) {
    // 1. The file, by the game's reader.
    std::vector<uint8_t> bytes;
    if (!folder.Read(TYPE_FILE_NAME, TYPE_FILE_NAME, 0, &bytes)) return;
    char error[300];
    NoteSink sink{&folder};
    if (!ParseEntityTypesNoted(bytes.data(), bytes.size(), error, sizeof error, NoteFinding, &sink)) {
        const char* text = std::strstr(error, ": ");
        folder.Report(TYPE_FILE_NAME, LineOf(error), text ? text + 2 : error);
        return;
    }
    // 2. Each type's values, pictures and sounds.
    for (int slot = 0; slot < ENTITY_TYPE_SLOTS; ++slot) {
        const EntityType* t = TypeAt(slot);
        if (!t) continue;
        const TypeFileLines& lines = *TypeLinesAt(slot);
        CheckTypeValues(folder, *t, lines);
        if (std::strcmp(t->image, "0") != 0) CheckSprite(folder, *t, lines.image);
        if (std::strcmp(t->icon, "0") != 0) CheckIcon(folder, *t, lines.icon);
        const char* sounds[5] = {t->soundselect, t->soundmove, t->soundattack, t->sounddie, t->soundspawn};
        for (int s = 0; s < 5; ++s) CheckSound(folder, sounds[s], lines.sounds[s]);
    }
}

} // namespace

DATA_CHECK(types, 10, CheckTypes);
