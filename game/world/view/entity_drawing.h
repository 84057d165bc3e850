// Drawing one entity through its type's shared sprite: movement lines of a selected unit, the frame chosen
// from facing and activity with the entity's own animation counters, sunk behind the terrain by the row map,
// darkened by the terrain's shading, a ground shadow for flyers, additive fire effects, and a health bar; and
// stamping a wreck into the pre-rendered terrain for good.
#pragma once

class EntitySprite;

// Draws the sprite's bound entity (BindSpriteEntity) for its camera (SetSpriteCamera) into the back buffer
// of main_screen. A frame the picture does not hold draws no pixels.
void DrawEntity(EntitySprite& sprite);
// Stamps the bound entity's first frame into world_image.
void ImprintWreck(EntitySprite& sprite);
