// The world's screen tests (scripts, menus, briefings, campaign lists): the runtime's headless fixture with
// a Screen, the script, menu and queue globals back at their start values, placeholder pictures and sounds
// written into the test's program folder, a headless tick of the game timer, and a dump of the back buffer
// as PNG when DUMP_DIR is set (for looking at a frame by eye).
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "game/runtime/image.h"
#include "game/runtime/picture_format.h"
#include "game/runtime/sound.h"
#include "game/runtime/tests/screen_fixture.h"
#include "game/world/flow/menus.h"
#include "game/world/flow/script_player.h"
#include "game/world/mission/refused_line.h"
#include "game/world/save/save_slot_calls.h"
#include "game/world/save/settings.h"
#include "game/world/state/flow_state.h"
#include "game/world/state/mission_state.h"
#include "game/world/state/reconstruct.h"
#include "game/world/state/view_state.h"
#include "game/world/tests/flow_fixture.h"
#include "platform/platform.h"
#include "platform/sound/wav_file.h"
#include "tests/screen_png.h"
#include "tools/common/asset_input/png_writer.h"

// A paletted picture of w x h: a border of index 2, the inside index 1 (or the colour key when `keyed`
// and `hollow`), and a label drawn in the built-in font with index 2. Index 0 is the colour key.
inline std::vector<uint8_t> PlaceholderPicture(int w, int h, uint16_t fill, uint16_t ink,
                                               const std::string& label, bool keyed = false,
                                               bool hollow = false) {
    PictureHeader header = {};
    header.strip_width = static_cast<uint16_t>(w);
    header.height = static_cast<uint16_t>(h);
    header.frame_count = 1;
    header.color_key = keyed ? 1 : 0;
    header.loop_first = header.loop_last = 1;
    header.palette[0] = COLOR_KEY;
    header.palette[1] = fill;
    header.palette[2] = ink;
    std::vector<uint8_t> indices(static_cast<size_t>(w) * h, hollow ? 0 : 1);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if (x == 0 || y == 0 || x == w - 1 || y == h - 1) indices[static_cast<size_t>(y) * w + x] = 2;
    // The label, centred, from the screen's own font.
    if (main_screen && !label.empty()) {
        const int x0 = (w - 6 * static_cast<int>(label.size())) / 2, y0 = (h - 5) / 2;
        for (size_t i = 0; i < label.size(); ++i) {
            unsigned char c = static_cast<unsigned char>(label[i]);
            if (c >= 'A' && c <= 'Z') c = static_cast<unsigned char>(c + 32);
            const Glyph& g = main_screen->glyphs[main_screen->glyph_of_char[c]];
            for (int r = 0; r < 5; ++r)
                for (int j = 0; j < 5; ++j) {
                    const int x = x0 + 6 * static_cast<int>(i) + j, y = y0 + r;
                    if (g.rows[r][j] == 'o' && x >= 0 && x < w && y >= 0 && y < h)
                        indices[static_cast<size_t>(y) * w + x] = 2;
                }
        }
    }
    std::vector<uint8_t> out(PICTURE_HEADER_SIZE);
    WritePictureHeader(header, out.data());
    const uint32_t n = static_cast<uint32_t>(indices.size());
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(n >> (8 * i)));
    out.insert(out.end(), indices.begin(), indices.end());
    return out;
}

class WorldScreenTest : public WorldScreenRuntimeTest {
protected:
    void SetUp() override {
        WorldScreenRuntimeTest::SetUp();
        run.settings = GameSettings{1, 1, 1, 1, 1, 1, 0, 0, 1, 0, 0};
        InitSound();
        ResetScript();
        flow.script_text_color = 0xFFFF;
        flow.game_state = STATE_IDLE;
        flow.menu_page = MENU_BUTTONS;
        Reconstruct(menus);
        queue_.head = nullptr;
        flow.script_queue = &queue_;
        Reconstruct(view);
        ClearRefusal();
        InstallSaveSlotCalls(nullptr);
        PlatformSetTickCount(100000);
        for (uint16_t& p : saved_screen) p = 0;
        screen_->Fill(0);
    }
    void TearDown() override {
        ResetScript();
        QueueClear(&queue_);
        flow.script_queue = nullptr;
        InitSound();
        WorldScreenRuntimeTest::TearDown();
    }

    void WriteText(const std::string& device_name, const std::string& text) {
        WriteFile(device_name, Bytes(text));
    }
    void WriteWav(const std::string& device_name) {
        WriteFile(device_name, BuildWav16(22050, std::vector<int16_t>(64, 1000)));
    }
    // Every picture the menus load, as labelled placeholders.
    void WriteMenuPictures() {
        const uint16_t fill = MakeRgb565(30, 60, 110), ink = MakeRgb565(160, 230, 255);
        const uint16_t lit = MakeRgb565(60, 140, 220);
        for (const char* b : {"resume", "new", "load", "save", "options", "credits", "quit", "quitmain",
                              "hibernate", "restart", "ok"}) {
            std::string label = b;
            for (char& c : label) c = static_cast<char>(c - 32);
            WriteFile(std::string("\\main\\menu\\button.") + b + ".bbp",
                      PlaceholderPicture(104, 20, fill, ink, label));
            WriteFile(std::string("\\main\\menu\\button.") + b + ".active.bbp",
                      PlaceholderPicture(104, 20, lit, 0xFFFF, label));
        }
        WriteFile("\\main\\interface\\checkbox.bbp", PlaceholderPicture(10, 10, 0, ink, ""));
        WriteFile("\\main\\interface\\checkbox.checked.bbp", PlaceholderPicture(10, 10, lit, ink, "x"));
        WriteFile("\\main\\menu\\savegameslot.bbp", PlaceholderPicture(54, 50, 0, ink, "", true, true));
        WriteFile("\\main\\menu\\dialog.bbp", PlaceholderPicture(150, 100, fill, ink, ""));
    }
    // One timer tick of 30 ms: the clock first, then the call.
    template <typename Call> void Tick(Call call) {
        PlatformAdvanceClock(30);
        call();
    }
    int FramesShown() const { return PlatformDisplayState().frames_shown; }
    std::vector<std::string> QueueTexts() const {
        std::vector<std::string> all;
        for (const QueueEntry* e = queue_.head; e; e = e->next)
            all.push_back(std::to_string(e->kind) + ":" + (e->text ? e->text : "-"));
        return all;
    }
    // The back buffer as DUMP_DIR/<name>.png when that variable is set.
    void DumpFrame(const std::string& name) const {
        DumpRgb565Png(screen_->back_buffer, SCREEN_WIDTH, SCREEN_HEIGHT, name);
    }

    ScriptQueue queue_{nullptr};
};
