// The runtime's fixtures with the world's flow behind them, as the program has it: the flow runs a script
// when a test starts, a fatal file error stops it through the hook StartGame installs, and a fatal path is
// checked by the flow's state.
#pragma once

#include "game/runtime/library.h"
#include "game/runtime/tests/runtime_fixture.h"
#include "game/world/state/flow_state.h"

template <typename Base> class FlowFixture : public Base {
protected:
    void SetUp() override {
        Base::SetUp();
        stop_flow_hook = StopFlow;
        flow.game_state = STATE_SCRIPT;
    }
    bool FlowStopped() const override { return flow.game_state == STATE_IDLE; }
};

using WorldRuntimeTest = FlowFixture<RuntimeTest>;
using WorldScreenRuntimeTest = FlowFixture<ScreenRuntimeTest>;
