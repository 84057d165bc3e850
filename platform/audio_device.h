// Inside the sound layer: the host's audio output, which pulls mixed blocks from MixerRender on a thread of
// its own. Not for the programs.
#pragma once

namespace layer {

// Opens the host's audio output at the rate, 16-bit mono, and starts pulling. False when it cannot open.
bool OpenAudioDevice(int rate);
// Stops pulling and closes; once this returns no more MixerRender calls come from the device.
void CloseAudioDevice();

} // namespace layer
