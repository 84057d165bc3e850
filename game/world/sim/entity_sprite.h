// The drawing object of an entity type: an Image with the entity it draws next and the camera. One per type,
// shared by every entity of the type, alive for the whole run.
#pragma once

#include <cstdint>

#include "game/runtime/image.h"

struct Entity;

// State frames of an entity sprite (indexes into Image::state_frames).
enum SpriteStateFrame {
    SPRITE_MOVE_FIRST = 0,
    SPRITE_MOVE_LAST = 1,
    SPRITE_WORK_FIRST = 2,
    SPRITE_WORK_LAST = 3,
    SPRITE_SITE_LOW = 4,  // construction site below half its completion
    SPRITE_SITE_HIGH = 5, // at half or more
};

class EntitySprite : public Image {
public:
    EntitySprite();
    void SetSpriteCamera(int x, int y) {
        view_x = x;
        view_y = y;
    }
    void BindSpriteEntity(Entity* e) { entity = e; }

    uint8_t shaded = 1;
    Entity* entity = nullptr;
    int view_x = 0;
    int view_y = 0;
};
