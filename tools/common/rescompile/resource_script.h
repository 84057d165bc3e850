// Resource scripts: the text form of a program's resources, which the resource compiler turns into C++
// tables (resource_table.h). One statement a block, '#' starts a comment, texts are in double quotes with
// \" \\ and \n escapes (UTF-8 inside):
//
//   STRINGTABLE  id "text" ...  END
//   BITMAP id "picture.bmp"        ICON id "picture.bmp"   (8-bit BMP, path relative to the script)
//   MENU id  POPUP "text" ... END | ITEM id "text" | SEPARATOR ...  END
//   DATA id  word word ...  END                            (16-bit words)
//   ACCELERATORS id  [CTRL] [SHIFT] "K" | key-number  command ...  END
//   DIALOG id cx cy "caption" FONT size "face"
//       LTEXT|CTEXT|RTEXT|PUSHBUTTON|DEFPUSHBUTTON "text" id x y cx cy
//       ICON icon-id x y cx cy
//   END
//
// Ids, commands and words are 0 to 65535 (a control id may be -1); a kind's ids are unique. Pictures take
// magenta (0xFF00FF) in their palette as the transparent colour.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/common/rescompile/bmp_file.h"

struct ScriptPicture {
    int kind; // RES_BITMAP or RES_ICON
    int id;
    IndexedImage image;
};

struct ScriptMenuEntry {
    int depth;
    int kind; // ResourceMenuKind
    int id;
    std::wstring text;
};

struct ScriptMenu {
    int id;
    std::vector<ScriptMenuEntry> entries;
};

struct ScriptData {
    int id;
    std::vector<uint16_t> words;
};

struct ScriptAccelerator {
    uint8_t flags;
    uint16_t key;
    uint16_t command;
};

struct ScriptAccelerators {
    int id;
    std::vector<ScriptAccelerator> entries;
};

struct ScriptDialogItem {
    int kind; // DialogItemKind
    int id;
    int x, y, cx, cy;
    std::wstring text;
    int icon;
};

struct ScriptDialog {
    int id;
    int cx, cy;
    std::wstring caption;
    int font_size;
    std::wstring font;
    std::vector<ScriptDialogItem> items;
};

struct ResourceScript {
    std::vector<std::pair<int, std::wstring>> strings;
    std::vector<ScriptPicture> pictures;
    std::vector<ScriptMenu> menus;
    std::vector<ScriptData> data;
    std::vector<ScriptAccelerators> accelerators;
    std::vector<ScriptDialog> dialogs;
};

// Reads the script (pictures from files under base_folder); false with "line N: reason" on the first fault.
bool ParseResourceScript(const std::string& text, const std::string& base_folder, ResourceScript* script,
                         std::string* error);
