// Loading mission folders headless: a program folder of the test's own with the loading background, a Screen
// over the headless display, the demo types filled by hand and a script queue; the world reset around each
// test.
#pragma once

#include <string>
#include <vector>

#include "game/runtime/picture_format.h"
#include "game/world/state/reconstruct.h"
#include "game/world/tests/flow_fixture.h"
#include "game/world/tests/mission_fixture.h"

class MissionFolderTest : public WorldScreenRuntimeTest {
protected:
    void SetUp() override {
        WorldScreenRuntimeTest::SetUp();
        flow.script_queue = &queue_;
        Reconstruct(view);
        ResetMissionState();
        WriteFile(LOADING_BACKGROUND, Background());
    }
    void TearDown() override {
        ResetMissionState();
        QueueClear(&queue_);
        flow.script_queue = nullptr;
        SetMissionBufferAllocator(nullptr);
        WorldScreenRuntimeTest::TearDown();
    }
    std::vector<std::string> Queue() const { return QueueTexts(queue_); }
    // A 1x1 picture.
    static std::vector<uint8_t> Background() {
        PictureHeader h = {};
        h.strip_width = 1;
        h.height = 1;
        h.frame_count = 1;
        h.loop_first = h.loop_last = 1;
        std::vector<uint8_t> out(PICTURE_HEADER_SIZE);
        WritePictureHeader(h, out.data());
        out.insert(out.end(), {1, 0, 0, 0, 0});
        return out;
    }

    MissionTypes types_;
    ScriptQueue queue_{nullptr};
};
