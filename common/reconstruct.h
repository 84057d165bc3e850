// The one way a state structure is reset: destroyed and built again where it stands, so every member takes
// its default initialiser and a member added later needs no reset list. Built in place, so the large
// arrays never pass through a temporary. The game world and the Othello engine reset their state so.
#pragma once

#include <new>

template <typename State> void Reconstruct(State& state) {
    state.~State();
    new (&state) State();
}
