// The script compiler and player. Compiling is one pass over the tokens: section words at the top level,
// items inside the declaration sections and commands inside SCRIPTBEGIN, each command appending records
// through Emit, which refuses the script when the table is full. Playing walks the records.
#include "game/world/flow/script_player.h"

#include <cassert>
#include <climits>
#include <cstring>
#include <new>

#include "game/runtime/library.h"
#include "game/runtime/sound.h"
#include "game/world/mission/refused_line.h"
#include "game/world/save/settings.h"
#include "game/world/state/flow_state.h"
#include "game/world/state/reconstruct.h"
#include "game/world/state/tokenizer.h"
#include "platform/handheld.h"

ScriptPlayer script;
ScriptRecords script_records;
uint16_t saved_screen[SCREEN_WIDTH * SCREEN_HEIGHT];

namespace {

// One compilation: the tokens, the file's name for refusals, and the first refusal.
struct Compiler {
    Tokenizer* t;
    const char* file;
    bool refused;
    ImageCopy images; // PRIVATE for a script marked ISVOLATILE
    bool has_script;

    bool Refuse(const char* reason) {
        if (!refused) ReportRefusedLine(file, t->Line(), reason);
        refused = true;
        return false;
    }
    // The next token as a number of the script, read as atoi reads it and held to MAX_SCRIPT_NUMBER
    // (so interpolation cannot overflow). The text ending here leaves its section without an end.
    bool Number(int* out, int limit = MAX_SCRIPT_NUMBER) {
        const char* token = t->Next();
        if (!token) return Refuse("the file ends inside a section");
        *out = HoldTo(ReadNumber(token), -limit, limit);
        return true;
    }
    bool Numbers(int* out, int count) {
        for (int i = 0; i < count; ++i)
            if (!Number(&out[i])) return false;
        return true;
    }
    bool Emit(int opcode, int index = 0, int x = 0, int y = 0) {
        if (script_records.script_command_count >= MAX_SCRIPT_COMMANDS)
            return Refuse("too many script records");
        ScriptCommand& c = script_records.script_commands[script_records.script_command_count++];
        c = ScriptCommand{};
        c.opcode = opcode;
        c.index = index;
        c.x = x;
        c.y = y;
        c.alpha = 100;
        return true;
    }
    ScriptCommand& Last() {
        assert(script_records.script_command_count > 0);
        return script_records.script_commands[script_records.script_command_count - 1];
    }
    bool EmitColor(int r, int g, int b) {
        if (!Emit(OP_COLOR)) return false;
        Last().r = r;
        Last().g = g;
        Last().b = b;
        return true;
    }
    bool EmitImage(int index, int x, int y, int alpha) {
        if (!Emit(OP_IMAGE, index, x, y)) return false;
        Last().alpha = alpha;
        return true;
    }

    bool Settings();
    bool Items(const char* end_word, int kind);
    bool Commands();
    bool Command(const char* word);
};

enum ItemKind { ITEM_TEXT, ITEM_IMAGE, ITEM_SOUND };

char* CopyText(const char* text) {
    const size_t n = std::strlen(text);
    char* copy = new (std::nothrow) char[n + 1];
    if (copy) std::memcpy(copy, text, n + 1);
    return copy;
}

bool Compiler::Settings() {
    while (const char* word = t->Next()) {
        if (std::strcmp(word, "SETTINGSEND") == 0) return true;
        if (std::strcmp(word, "canskip") == 0) {
            int n = 0;
            if (!Number(&n)) return false;
            script.script_can_skip = n == 1 ? 1 : 0;
        } else if (std::strcmp(word, "imageregion") == 0) {
            int v[4];
            if (!Numbers(v, 4)) return false;
            script.image_region = ImageRegion{v[0], v[1], v[2], v[3]};
        }
    }
    return Refuse("SETTINGSBEGIN without SETTINGSEND");
}

bool Compiler::Items(const char* end_word, int kind) {
    static const int limits[] = {MAX_SCRIPT_TEXTS, MAX_SCRIPT_IMAGES, MAX_SCRIPT_SOUNDS};
    while (const char* word = t->Next()) {
        if (std::strcmp(word, end_word) == 0) return true;
        if (kind == ITEM_SOUND && std::strcmp(word, "music") == 0) {
            const char* name = t->Next();
            if (!name) break;
            OpenMusic(name);
            continue;
        }
        if (std::strcmp(word, "item") != 0) continue;
        int i = 0;
        if (!Number(&i)) return false;
        const char* value = t->Next();
        if (!value) break;
        // A slot the tables do not have holds nothing.
        if (i < 0 || i >= limits[kind]) continue;
        if (kind == ITEM_TEXT) {
            char* copy = CopyText(value);
            if (!copy) return Refuse("no memory for a text");
            delete[] script.script_texts[i];
            script.script_texts[i] = EditText(copy);
        } else if (kind == ITEM_IMAGE) {
            delete script.script_images[i];
            script.script_images[i] = new (std::nothrow) Image;
            if (!script.script_images[i]) return Refuse("no memory for an image");
            if (!script.script_images[i]->Load(value, images)) return Refuse("damaged image");
        } else if (run.settings.effects) {
            if (script.script_sounds[i] >= 0) FreeSample(script.script_sounds[i]);
            script.script_sounds[i] = static_cast<int8_t>(LoadSample(value));
        }
    }
    return Refuse("section without its end word");
}

bool Compiler::Commands() {
    has_script = true;
    while (const char* word = t->Next()) {
        if (std::strcmp(word, "SCRIPTEND") == 0) return Emit(OP_END);
        if (!Command(word)) return false;
    }
    return Refuse("SCRIPTBEGIN without SCRIPTEND");
}

bool Compiler::Command(const char* word) {
    int v[10];
    auto is = [word](const char* name) { return std::strcmp(word, name) == 0; };
    // 1. Plain records.
    if (is("update")) return Emit(OP_UPDATE);
    if (is("blank")) return Emit(OP_CLEAR);
    if (is("playmusic")) return Emit(OP_PLAYMUSIC);
    if (is("pausemusic")) return Emit(OP_PAUSEMUSIC);
    if (is("stopmusic")) return Emit(OP_STOPMUSIC);
    if (is("save")) return Emit(OP_SAVE);
    if (is("restore")) return Emit(OP_RESTORE);
    if (is("sleep")) {
        // Any length: the wait compares unsigned milliseconds, and a skippable script skips it.
        if (!Number(&v[0], INT_MAX)) return false;
        if (!Emit(OP_SLEEP)) return false;
        Last().duration_ms = v[0];
        return true;
    }
    if (is("clear") || is("color")) {
        if (!Numbers(v, 3)) return false;
        if (!Emit(is("clear") ? OP_CLEAR : OP_COLOR)) return false;
        Last().r = v[0];
        Last().g = v[1];
        Last().b = v[2];
        return true;
    }
    // Slots are kept as written: playing a record of an empty or missing slot draws or plays nothing.
    if (is("sound")) return Number(&v[0]) && Emit(OP_SOUND, v[0]);
    if (is("text") || is("textcolor")) {
        if (!Numbers(v, 3)) return false;
        if (is("textcolor") && (!Numbers(v + 3, 3) || !EmitColor(v[3], v[4], v[5]))) return false;
        return Emit(OP_TEXT, v[0], v[1], v[2]);
    }
    if (is("image") || is("imagealpha")) {
        if (!Numbers(v, 3)) return false;
        v[3] = 100;
        if (is("imagealpha") && !Number(&v[3])) return false;
        return EmitImage(v[0], v[1], v[2], v[3]);
    }
    // 2. Macros: n + 1 frames from the start to the end value.
    if (is("texttransition")) {
        if (!Numbers(v, 10)) return false;
        const int n = v[9];
        for (int k = 0; k <= n; ++k) {
            if (!EmitColor(InterpolateStep(v[3], v[6], n, k), InterpolateStep(v[4], v[7], n, k),
                           InterpolateStep(v[5], v[8], n, k)) ||
                !Emit(OP_TEXT, v[0], v[1], v[2]) || !Emit(OP_UPDATE))
                return false;
        }
        return true;
    }
    if (is("textmove") || is("imagemove")) {
        const bool text = is("textmove");
        if (!Numbers(v, 6)) return false;
        const int n = v[5];
        if (!Emit(OP_SAVE)) return false;
        for (int k = 0; k <= n; ++k) {
            const int x = InterpolateStep(v[1], v[3], n, k), y = InterpolateStep(v[2], v[4], n, k);
            if (!Emit(OP_RESTORE) || !(text ? Emit(OP_TEXT, v[0], x, y) : EmitImage(v[0], x, y, 100)) ||
                !Emit(OP_UPDATE))
                return false;
        }
        return true;
    }
    if (is("imagetransition")) {
        if (!Numbers(v, 6)) return false;
        const int n = v[5];
        if (!Emit(OP_SAVE)) return false;
        for (int k = 0; k <= n; ++k) {
            if (!Emit(OP_RESTORE) || !EmitImage(v[0], v[1], v[2], InterpolateStep(v[3], v[4], n, k)) ||
                !Emit(OP_UPDATE))
                return false;
        }
        return true;
    }
    // Any other word is skipped by itself.
    return true;
}

// The end of a script, played or skipped.
void EndScript() {
    flow.game_state = STATE_NEXT;
    ResetScript();
}

} // namespace

int InterpolateStep(int s, int e, int n, int k) {
    if (n <= 0) return s;
    const float d = static_cast<float>(s - e) / static_cast<float>(n);
    return s - static_cast<int>(static_cast<float>(k) * d);
}

void ResetScript() {
    // 1. What the slots own. Every sound slot, not only up to the first empty one: a script may leave gaps
    //    between its sounds.
    for (Image* image : script.script_images) delete image;
    for (char* text : script.script_texts) delete[] text;
    for (int8_t sound : script.script_sounds)
        if (sound >= 0) FreeSample(sound);
    // 2. The player and its records as a new process has them.
    Reconstruct(script);
    Reconstruct(script_records);
}

bool CompileScript(const char* file_name) {
    // 1. Nothing of the previous script stays.
    flow.game_state = STATE_IDLE;
    ResetScript();
    if (!file_name) file_name = "";
    // 2. The file's tokens (texts are copied out, so the file goes at once).
    LoadedFile file = LoadFile(file_name);
    Tokenizer t(file.data, file.size);
    FreeFile(file);
    Compiler c{&t, file_name, false, ImageCopy::SHARED, false};
    if (!t.Ok()) c.Refuse("no memory for the script");
    // 3. The top level.
    while (!c.refused) {
        const char* word = t.Next();
        if (!word || std::strcmp(word, "END") == 0) break;
        if (std::strcmp(word, "ISVOLATILE") == 0)
            c.images = ImageCopy::PRIVATE;
        else if (std::strcmp(word, "SETTINGSBEGIN") == 0)
            c.Settings();
        else if (std::strcmp(word, "TEXTBEGIN") == 0)
            c.Items("TEXTEND", ITEM_TEXT);
        else if (std::strcmp(word, "IMAGEBEGIN") == 0)
            c.Items("IMAGEEND", ITEM_IMAGE);
        else if (std::strcmp(word, "SOUNDBEGIN") == 0)
            c.Items("SOUNDEND", ITEM_SOUND);
        else if (std::strcmp(word, "SCRIPTBEGIN") == 0)
            c.Commands();
    }
    if (!c.refused && !c.has_script) c.Refuse("no SCRIPTBEGIN section");
    // 4. A refused script leaves nothing behind and the flow takes its next entry.
    if (c.refused) {
        ResetScript();
        flow.game_state = STATE_NEXT;
        return false;
    }
    script.script_running = 1;
    flow.game_state = STATE_SCRIPT;
    return true;
}

void TickScript() {
    if (!script.script_running || !main_screen) return;
    Screen& screen = *main_screen;
    for (;;) {
        // 1. Past the last record (a script always ends with OP_END; this only guards the table).
        if (script.script_pc < 0 || script.script_pc >= script_records.script_command_count) {
            EndScript();
            return;
        }
        const ScriptCommand& c = script_records.script_commands[script.script_pc];
        // 2. A sleep in progress.
        if (script.script_sleeping) {
            if (static_cast<int64_t>(static_cast<uint32_t>(GetTickCount() - script.sleep_start)) <
                c.duration_ms)
                return;
            script.script_sleeping = 0;
            ++script.script_pc;
            continue;
        }
        // 3. One record.
        switch (c.opcode) {
        case OP_UPDATE:
            screen.Present();
            ++script.script_pc;
            return;
        case OP_SLEEP:
            script.sleep_start = GetTickCount();
            script.script_sleeping = 1;
            return;
        case OP_CLEAR:
            screen.Fill(MakeRgb565(c.r, c.g, c.b));
            break;
        case OP_PLAYMUSIC:
            if (run.settings.music) PlayMusic();
            break;
        case OP_STOPMUSIC:
            StopMusic();
            break;
        case OP_PAUSEMUSIC:
            PauseMusic();
            break;
        case OP_SOUND:
            if (run.settings.effects && c.index >= 0 && c.index < MAX_SCRIPT_SOUNDS &&
                script.script_sounds[c.index] >= 0)
                PlaySample(script.script_sounds[c.index], 255);
            break;
        case OP_COLOR:
            flow.script_text_color = MakeRgb565(c.r, c.g, c.b);
            break;
        case OP_TEXT:
            if (c.index >= 0 && c.index < MAX_SCRIPT_TEXTS && script.script_texts[c.index])
                screen.DrawText(script.script_texts[c.index], c.x, c.y, flow.script_text_color);
            break;
        case OP_IMAGE:
            if (c.index >= 0 && c.index < MAX_SCRIPT_IMAGES && script.script_images[c.index]) {
                Image& image = *script.script_images[c.index];
                image.SetPosition(c.x, c.y);
                image.SetOpacity(c.alpha);
                image.SetClip(script.image_region.left, script.image_region.top, script.image_region.width,
                              script.image_region.height);
                image.Draw();
                image.Animate();
            }
            break;
        case OP_SAVE:
            std::memcpy(saved_screen, screen.back_buffer, sizeof saved_screen);
            break;
        case OP_RESTORE:
            DrawSavedScreen();
            break;
        case OP_END:
            EndScript();
            return;
        default:
            break;
        }
        ++script.script_pc;
    }
}

void SkipScript() {
    EndScript();
}

bool ScriptSkipInput() {
    if (!script.script_running || !script.script_can_skip) return false;
    SkipScript();
    return true;
}

void DrawSavedScreen() {
    if (main_screen) std::memcpy(main_screen->back_buffer, saved_screen, sizeof saved_screen);
}
