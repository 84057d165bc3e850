// Encoding .bbp pictures: frames (all of one size) become palette indices with a palette chosen for all
// of them, plain or as alpha runs, behind the header the game reads (frame count, flags, animation loop,
// state frames). Alpha runs store each translucent colour premultiplied by its alpha, because the game adds
// the background weighted by the rest.
#pragma once

#include <string>
#include <vector>

#include "game/runtime/picture_format.h"
#include "tools/common/asset_input/raster.h"

struct PictureOptions {
    bool alpha = false;            // per-pixel alpha as runs
    bool color_key = false;        // transparent pixels become the colour key
    bool eight_directions = false; // the frames are eight sets, direction-major
    int ticks_per_frame = 0;
    int loop_first = 0;                          // counted from 0
    int loop_last = -1;                          // counted from 0; -1 is the last frame
    int state_frames[PICTURE_STATE_FRAMES] = {}; // counted from 0
};

struct EncodeReport {
    int colours = 0;   // distinct colours drawn
    bool exact = true; // every colour kept exactly
};

bool EncodePicture(const std::vector<Raster>& frames, const PictureOptions& options,
                   std::vector<uint8_t>* out, EncodeReport* report, std::string* error);
// Splits a picture into `count` frames side by side.
bool SplitFrames(const Raster& strip, int count, std::vector<Raster>* frames, std::string* error);

// The command: bbp-encode [options] -o OUT.bbp INPUT... (see Usage in picture_encoder.cpp).
int BbpEncodeMain(int argc, char** argv);
