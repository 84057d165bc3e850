// make-tessarin-art: draws every picture of the Tessarin demo and synthesises its sounds, under the game's
// names, into an output folder; optionally also a contact sheet of everything as PNG files to look at.
//
// The files, by where the game asks for them:
// - main/entity/<type>.bbp, the sprites of the entity types (eight facings, direction-major, alpha runs):
//   the fixed types r0missile, r0mineral, r0mutating (the construction site: the game draws every site
//   with this type's sprite, state frames 4 and 5), r0explosion0, r0smoke1, r0bluelaser, r0redlaser,
//   r0machinegun, r0machinegun2, r0emp, r0fireball, and the demo's command, powerplant, factory, turret,
//   harvester, builder, trooper, tank, gunship and wreck. Units: frame 0 idle, 1-2 moving (state frames 0,
//   1), 3-4 firing or working (state frames 2, 3). Buildings: 0-1 idle, 2-3 working, 4 and 5 the
//   construction site below and past half its completion (state frames 4, 5). Effects loop all frames.
//   The sprite is shared by both sides, so the units and buildings are drawn in the player's blue; the
//   same models in the enemy's red are main/entity/<type>.enemy.bbp, for types of the enemy's own.
// - main/icons/<type>.bbp: 20x20 icons (the panel's icon cells are 20 pixels) of the nine demo types and
//   upgradehealth, upgradeair, upgradeground.
// - main/interface/fow0.bbp (black fog) and fow1.bbp (shroud): 16x16 tiles, 16 frames with alpha; frame 0
//   full, 1-4 clear toward N, S, W, E, 5-8 toward the SE, SW, NE, NW corner, 9-12 toward S+E, S+W, N+E,
//   N+W, 13 clear on every side, 14 toward SE and NW, 15 toward NE and SW.
// - main/interface/: background.bbp (240x100 panel at (0, 220) with the resting buttons, minimap frame and
//   info glass), cross.bbp (31x31 rally cross), resource.bbp, power.bbp (read-outs at the top of the
//   screen), panel.build.bbp (162x56 production panel at (78, 264)), icon.sd.bbp (18x9 at (68, 311)),
//   icon.cancel.bbp (48x14 at (189, 305)), infobox.bbp (118x80 pop-up), button.group1-5.active.bbp,
//   button.groupassign.active.bbp, button.menu.active.bbp, button.next[.active].bbp,
//   button.previous[.active].bbp, minimap.unpowered.bbp (64x64, 4 frames looping), checkbox.bbp and
//   checkbox.checked.bbp (11x11).
// - main/menu/: button.<name>[.active].bbp for resume, new, load, save, options, credits, quit, quitmain,
//   hibernate, restart and ok (104x20, the menus' rows are 21 pixels), savegameslot.bbp (54x50 frame of a
//   48x44 thumbnail), dialog.bbp (150x100 at (45, 80)), main.back.bbp (the title backdrop, also the
//   loading picture), and for the scripts briefing.back.bbp (taps at y 290 and below start the mission)
//   ingame.back.bbp (a translucent veil for the in-game menu) and ingame.briefing.back.bbp (the in-game
//   briefing's dark glass under the mission's texts).
// - main/cutscene/: title/logo.bbp, intro/intro1-3.bbp (240x200 scenes), credits/credits.back.bbp.
// - main/sound/: bleep, select, move, build, fire, laser, missile, explode (.wav); main/music/theme.wav.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct ArtFile {
    std::string path; // below the output folder, forward slashes
    std::vector<uint8_t> bytes;
};

// Every file, in a fixed order; false with the reason when one cannot be made. It is the three groups
// below one after another, which the tests also take one at a time.
bool MakeTessarinArt(std::vector<ArtFile>* files, std::string* error);
bool MakeSpriteFiles(std::vector<ArtFile>* files, std::string* error); // main/entity
bool MakeScreenFiles(std::vector<ArtFile>* files, std::string* error); // icons, interface, menus, cutscenes
bool MakeSoundFiles(std::vector<ArtFile>* files, std::string* error);  // sounds and music
// PNG contact sheets of the pictures among the files, as the game would show them (name, bytes).
std::vector<ArtFile> ContactSheets(const std::vector<ArtFile>& files);
// make-tessarin-art [--preview FOLDER] OUT_FOLDER
int TessarinArtMain(int argc, char** argv);
