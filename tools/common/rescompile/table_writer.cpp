// The generated source: one constant per resource in an anonymous namespace, then the table of entries in
// the script's order by kind. Texts are written as \x escapes of their characters so any text survives.
#include "tools/common/rescompile/table_writer.h"

#include <algorithm>
#include <cstdio>
#include <sstream>

#include "platform/graphics/resource_table.h"

namespace {

std::string Literal(const std::wstring& text) {
    std::string out = "L\"";
    for (wchar_t c : text) {
        if (c >= 0x20 && c < 0x7F && c != '"' && c != '\\') {
            out += static_cast<char>(c);
        } else {
            char buffer[16];
            std::snprintf(buffer, sizeof buffer, "\\x%04X\" L\"", static_cast<unsigned>(c));
            out += buffer;
        }
    }
    return out + "\"";
}

template <typename T, typename Format>
void Rows(std::ostringstream& o, const std::vector<T>& values, int per_row, Format format) {
    for (size_t i = 0; i < values.size(); ++i) {
        o << (i % static_cast<size_t>(per_row) == 0 ? "\n    " : " ") << format(values[i]) << ",";
    }
    o << "\n";
}

std::string Hex(unsigned v, int digits) {
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "0x%0*X", digits, v);
    return buffer;
}

int TransparentIndex(const IndexedImage& image) {
    for (size_t i = 0; i < image.palette.size(); ++i)
        if (image.palette[i] == 0xFF00FF) return static_cast<int>(i);
    return -1;
}

} // namespace

std::string WriteResourceTable(const ResourceScript& s, const std::string& table_name,
                               const std::string& origin) {
    std::ostringstream o;
    std::ostringstream entries;
    o << "// Generated from " << origin << " by rescompile; do not edit.\n";
    o << "#include \"platform/graphics/resource_table.h\"\n\nnamespace {\n";
    for (const auto& str : s.strings) {
        o << "\nconst wchar_t STRING_" << str.first << "[] = " << Literal(str.second) << ";\n";
        entries << "    {RES_STRING, " << str.first << ", STRING_" << str.first << "},\n";
    }
    for (const ScriptPicture& p : s.pictures) {
        const std::string name = (p.kind == RES_ICON ? "ICON_" : "BITMAP_") + std::to_string(p.id);
        o << "\nconst uint32_t " << name << "_PALETTE[] = {";
        Rows(o, p.image.palette, 8, [](uint32_t c) { return Hex(c, 6); });
        o << "};\nconst uint8_t " << name << "_PIXELS[] = {";
        Rows(o, p.image.indices, 16, [](uint8_t v) { return Hex(v, 2); });
        o << "};\nconst ResourceBitmap " << name << " = {" << p.image.width << ", " << p.image.height << ", "
          << name << "_PALETTE, " << p.image.palette.size() << ", " << name << "_PIXELS, "
          << TransparentIndex(p.image) << "};\n";
        entries << "    {" << (p.kind == RES_ICON ? "RES_ICON" : "RES_BITMAP") << ", " << p.id << ", &"
                << name << "},\n";
    }
    for (const ScriptMenu& m : s.menus) {
        const std::string name = "MENU_" + std::to_string(m.id);
        o << "\nconst ResourceMenuEntry " << name << "_ENTRIES[] = {\n";
        for (const ScriptMenuEntry& e : m.entries)
            o << "    {" << e.depth << ", " << e.kind << ", " << e.id << ", " << Literal(e.text) << "},\n";
        if (m.entries.empty()) o << "    {0, 0, 0, nullptr},\n";
        o << "};\nconst ResourceMenu " << name << " = {" << name << "_ENTRIES, " << m.entries.size()
          << "};\n";
        entries << "    {RES_MENU, " << m.id << ", &" << name << "},\n";
    }
    for (const ScriptData& d : s.data) {
        const std::string name = "DATA_" + std::to_string(d.id);
        o << "\nconst uint16_t " << name << "_WORDS[] = {";
        Rows(o, d.words.empty() ? std::vector<uint16_t>{0} : d.words, 8,
             [](uint16_t w) { return std::to_string(w); });
        o << "};\nconst ResourceWords " << name << " = {" << name << "_WORDS, " << d.words.size() << "};\n";
        entries << "    {RES_DATA, " << d.id << ", &" << name << "},\n";
    }
    for (const ScriptAccelerators& a : s.accelerators) {
        const std::string name = "ACCELERATORS_" + std::to_string(a.id);
        o << "\nconst ACCEL " << name << "_ENTRIES[] = {\n";
        for (const ScriptAccelerator& e : a.entries)
            o << "    {" << Hex(e.flags, 2) << ", " << e.key << ", " << e.command << "},\n";
        if (a.entries.empty()) o << "    {0, 0, 0},\n";
        o << "};\nconst ResourceAccelerators " << name << " = {" << name << "_ENTRIES, " << a.entries.size()
          << "};\n";
        entries << "    {RES_ACCELERATOR, " << a.id << ", &" << name << "},\n";
    }
    for (const ScriptDialog& d : s.dialogs) {
        const std::string name = "DIALOG_" + std::to_string(d.id);
        o << "\nconst DialogItemTemplate " << name << "_ITEMS[] = {\n";
        for (const ScriptDialogItem& i : d.items)
            o << "    {" << i.kind << ", " << i.id << ", " << i.x << ", " << i.y << ", " << i.cx << ", "
              << i.cy << ", " << (i.kind == DIALOG_ICON ? std::string("nullptr") : Literal(i.text)) << ", "
              << i.icon << "},\n";
        if (d.items.empty()) o << "    {0, 0, 0, 0, 0, 0, nullptr, 0},\n";
        o << "};\nconst DLGTEMPLATE " << name << " = {" << d.cx << ", " << d.cy << ", " << Literal(d.caption)
          << ", " << d.font_size << ", " << Literal(d.font) << ", " << name << "_ITEMS, " << d.items.size()
          << "};\n";
        entries << "    {RES_DIALOG, " << d.id << ", &" << name << "},\n";
    }
    std::string listed = entries.str();
    const size_t count = static_cast<size_t>(std::count(listed.begin(), listed.end(), '\n'));
    if (listed.empty()) listed = "    {0, 0, nullptr},\n";
    o << "\nconst ResourceEntry ENTRIES[] = {\n" << listed << "};\n\n} // namespace\n\n";
    o << "extern const ResourceTable " << table_name << ";\n";
    o << "const ResourceTable " << table_name << " = {ENTRIES, " << count << "};\n";
    return o.str();
}
