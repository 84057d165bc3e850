// The entity sprite: an Image set up for the map view, with the entity it draws next and the camera.
#include "game/world/sim/entity_sprite.h"

#include "game/world/state/world_grids.h"

EntitySprite::EntitySprite() {
    SetClip(0, 0, VIEW_WIDTH, VIEW_HEIGHT);
    eight_directions = 1;
}
