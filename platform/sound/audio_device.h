// Inside the sound layer: the host's audio output, which pulls mixed blocks from MixerRender on a thread of
// its own. Not for the programs.
#pragma once

namespace layer {

// Opens the host's audio output at the rate, 16-bit mono, and starts pulling. False when it cannot open.
// Both are null when the program does not link the SDL part (platform_sdl): then there is no device.
bool OpenAudioDevice(int rate) __attribute__((weak));
// Stops pulling and closes; once this returns no more MixerRender calls come from the device.
void CloseAudioDevice() __attribute__((weak));

} // namespace layer
