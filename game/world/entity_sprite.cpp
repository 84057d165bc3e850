// The entity sprite (skeleton).
#include "entity_sprite.h"

EntitySprite::EntitySprite() {}
