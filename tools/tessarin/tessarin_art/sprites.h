// The entity sprites of the demo: units, buildings, the construction site, the mineral field, the wreck,
// projectiles and effects. Each is a model drawn in code; a sprite's picture holds, for each of the eight
// facings (direction 0 south, 2 east, 4 north, 6 west), the same run of frames: idle, moving, attack or
// work and, for buildings, the two construction-site frames, as its state frames name them.
#pragma once

#include <string>
#include <vector>

#include "tools/tessarin/bbp_encode/picture_encoder.h"
#include "tools/tessarin/tessarin_art/canvas.h"

// The colours that tell the sides apart.
struct SideColours {
    Colour main, light, dark;
};

SideColours PlayerColours(); // blue
SideColours EnemyColours();  // red
SideColours NeutralColours();

// Whether a model is drawn anew for each of the eight facings or shows the same drawing in all.
enum class Facings { SAME, TURNING };

struct SpriteModel {
    std::string name; // lower-case list name: the file is main/entity/<name>.bbp
    int width, height;
    int frames; // per facing
    PictureOptions options;
    bool rotates; // false: every facing shows the same drawing
    bool sided;   // belongs to a side (drawn in its colours, also as an enemy variant)
    bool fire;    // meant for a type drawn additively (isfireeffect)
    // Draws frame `frame` of the model at the placement (its centre, facing and scale).
    void (*draw)(Canvas& canvas, const Placement& at, int frame, const SideColours& side);
};

const std::vector<SpriteModel>& SpriteModels();
const SpriteModel* FindSpriteModel(const std::string& name);
// Every frame of the sprite, direction-major, ready for the encoder.
std::vector<Raster> RenderSprite(const SpriteModel& model, const SideColours& side);
