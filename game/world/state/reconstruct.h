// The one way a state structure is reset: destroyed and built again where it stands, so every member takes
// its default initialiser and a member added later needs no reset list. Built in place, so the large grids
// never pass through a temporary.
#pragma once

#include <new>
#include <type_traits>

template <typename State> void Reconstruct(State& state) {
    static_assert(std::is_trivially_destructible<State>::value || std::is_destructible<State>::value, "");
    state.~State();
    new (&state) State();
}
