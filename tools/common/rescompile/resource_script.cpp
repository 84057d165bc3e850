// A tokenizer and a recursive-descent reader of resource scripts. Every number is range-checked where it is
// read, and a menu's nesting is bounded, so no script can make the compiler write a table the layer would
// misread.
#include "tools/common/rescompile/resource_script.h"

#include <cctype>
#include <set>

#include "platform/graphics/resource_table.h"
#include "platform/menus/accelerators.h"

namespace {

// Turns resource script text into a ResourceScript in two passes. Tokenize splits the whole text
// into words, numbers, quoted texts and a closing end token, each marked with its line, and the
// statement readers then consume tokens through Peek and Next. Run dispatches each statement
// keyword to one reader per kind; each reader appends to the output and records the first fault as
// "line N: reason". The seen_ set holds every (kind, id) pair read so far, so a duplicate anywhere
// in the script is refused. ParseResourceScript runs a Reader into a local result and copies it
// out only on success.
constexpr int MAX_MENU_DEPTH = 8;

// number is meaningful only for NUMBER tokens; line is where the token starts.
struct Token {
    enum Kind { WORD, NUMBER, TEXT, END_OF_SCRIPT } kind;
    std::string text; // the word, or the text's UTF-8 bytes
    long long number;
    int line;
};

// Decodes UTF-8 by lead byte: 0xxxxxxx is one byte, 110xxxxx two, 1110xxxx three and 11110xxx
// four. For example, 0xC3 0xA9 gives extra 1 and code 0x03, then 0x03 << 6 | 0x29 = 0xE9.
std::wstring Wide(const std::string& utf8) {
    std::wstring out;
    for (size_t i = 0; i < utf8.size();) {
        const unsigned char c = static_cast<unsigned char>(utf8[i]);
        int extra = c < 0x80 ? 0 : (c >> 5) == 6 ? 1 : (c >> 4) == 14 ? 2 : (c >> 3) == 30 ? 3 : -1;
        uint32_t code = extra == 0 ? c : extra == 1 ? (c & 0x1F) : extra == 2 ? (c & 0x0F) : (c & 0x07);
        // A byte that cannot lead a sequence, or a sequence cut off by the end, becomes '?'; only
        // that one byte is skipped, and decoding resumes at the next.
        if (extra < 0 || i + static_cast<size_t>(extra) >= utf8.size()) {
            out += L'?';
            ++i;
            continue;
        }
        for (int k = 1; k <= extra; ++k) code = code << 6 | (static_cast<unsigned char>(utf8[i + k]) & 0x3F);
        out += static_cast<wchar_t>(code);
        i += static_cast<size_t>(extra) + 1;
    }
    return out;
}

class Reader {
public:
    // text_ is held by reference, so the text must outlive the Reader; base_ is copied.
    Reader(const std::string& text, const std::string& base) : text_(text), base_(base) {}

    bool Run(ResourceScript* script) {
        // Tokenize must run first: Peek indexes tokens_, which is only non-empty, ending in
        // END_OF_SCRIPT, after it succeeds.
        if (!Tokenize()) return false;
        while (Peek().kind != Token::END_OF_SCRIPT) {
            const Token t = Next();
            if (t.kind != Token::WORD) return Fault(t, "a statement was expected");
            bool ok = false;
            if (t.text == "STRINGTABLE")
                ok = Strings(script);
            else if (t.text == "BITMAP" || t.text == "ICON")
                ok = Picture(t.text == "ICON" ? RES_ICON : RES_BITMAP, script);
            else if (t.text == "MENU")
                ok = Menu(script);
            else if (t.text == "DATA")
                ok = Data(script);
            else if (t.text == "ACCELERATORS")
                ok = Accelerators(script);
            else if (t.text == "DIALOG")
                ok = Dialog(script);
            else
                return Fault(t, "unknown statement " + t.text);
            // A reader that returns false has already set error, so it is passed up unchanged.
            if (!ok) return false;
        }
        return true;
    }

    std::string error;

private:
    bool Tokenize() {
        int line = 1;
        size_t i = 0;
        while (i < text_.size()) {
            const char c = text_[i];
            if (c == '\n') {
                // The newline itself is never skipped by a comment, so it is counted here and line
                // numbers stay right after comments.
                ++line, ++i;
            } else if (c == ' ' || c == '\t' || c == '\r') {
                ++i;
            } else if (c == '#') {
                while (i < text_.size() && text_[i] != '\n') ++i;
            } else if (c == '"') {
                std::string s;
                ++i;
                // A newline also stops the text, and the check below then refuses it as
                // unterminated, so a text cannot span lines.
                while (i < text_.size() && text_[i] != '"' && text_[i] != '\n') {
                    if (text_[i] == '\\' && i + 1 < text_.size()) {
                        const char e = text_[i + 1];
                        // Only \n is translated; any other escaped character stands for itself,
                        // which gives \" and \\.
                        s += e == 'n' ? '\n' : e;
                        i += 2;
                    } else {
                        s += text_[i++];
                    }
                }
                if (i >= text_.size() || text_[i] != '"') return Fault(line, "unterminated text");
                ++i;
                tokens_.push_back(Token{Token::TEXT, s, 0, line});
            } else if (c == '-' || (c >= '0' && c <= '9')) {
                size_t j = i + 1;
                while (j < text_.size() && text_[j] >= '0' && text_[j] <= '9') ++j;
                const std::string digits = text_.substr(i, j - i);
                // A number is an optional minus followed by digits. A lone "-" is refused, and the
                // 12-character cap keeps std::stoll from overflowing.
                if (digits == "-" || digits.size() > 12) return Fault(line, "bad number " + digits);
                tokens_.push_back(Token{Token::NUMBER, digits, std::stoll(digits), line});
                i = j;
            } else if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_') {
                size_t j = i;
                while (j < text_.size() &&
                       (std::isalnum(static_cast<unsigned char>(text_[j])) || text_[j] == '_'))
                    ++j;
                tokens_.push_back(Token{Token::WORD, text_.substr(i, j - i), 0, line});
                i = j;
            } else {
                return Fault(line, std::string("unexpected character '") + c + "'");
            }
        }
        // The end token takes the last line, so faults at the end of the script report that line.
        tokens_.push_back(Token{Token::END_OF_SCRIPT, "", 0, line});
        return true;
    }

    const Token& Peek() const { return tokens_[at_]; }
    // Next never moves past the final END_OF_SCRIPT token; once at_ reaches it, every call returns
    // it again, so a reader that overruns sees END_OF_SCRIPT and faults instead of indexing out of
    // range.
    Token Next() { return at_ + 1 < tokens_.size() ? tokens_[at_++] : tokens_.back(); }

    bool Fault(int line, const std::string& reason) {
        error = "line " + std::to_string(line) + ": " + reason;
        return false;
    }
    bool Fault(const Token& t, const std::string& reason) { return Fault(t.line, reason); }

    bool Number(long long lo, long long hi, int* out, const char* what) {
        const Token t = Next();
        if (t.kind != Token::NUMBER) return Fault(t, std::string(what) + " expected");
        // The range is checked on the long long before narrowing to int, so 70000 for an Id is
        // refused, not truncated.
        if (t.number < lo || t.number > hi) return Fault(t, std::string(what) + " out of range");
        *out = static_cast<int>(t.number);
        return true;
    }
    bool Id(int* out) { return Number(0, 65535, out, "a number"); }
    bool Text(std::wstring* out) {
        const Token t = Next();
        if (t.kind != Token::TEXT) return Fault(t, "a text in quotes expected");
        *out = Wide(t.text);
        return true;
    }
    bool Word(const char* word) {
        const Token t = Next();
        if (t.kind != Token::WORD || t.text != word) return Fault(t, std::string(word) + " expected");
        return true;
    }
    bool AtEnd() {
        // END is consumed only when present; any other token is left for the caller.
        if (Peek().kind == Token::WORD && Peek().text == "END") {
            Next();
            return true;
        }
        return false;
    }
    bool Unique(int kind, int id) {
        if (seen_.insert({kind, id}).second) return true;
        // The fault points at the token just consumed, the id itself, which is why callers check
        // Unique right after Id. Ids are unique only within a kind, so STRINGTABLE 5 and MENU 5 do
        // not clash.
        return Fault(tokens_[at_ ? at_ - 1 : 0], "id " + std::to_string(id) + " used twice");
    }

    bool Strings(ResourceScript* s) {
        while (!AtEnd()) {
            // Gives a clear "END expected" at the end of the script instead of the "a number
            // expected" fault that Id would report.
            if (Peek().kind == Token::END_OF_SCRIPT) return Fault(Peek(), "END expected");
            int id;
            std::wstring text;
            if (!Id(&id) || !Unique(RES_STRING, id) || !Text(&text)) return false;
            s->strings.push_back({id, text});
        }
        return true;
    }

    bool Picture(int kind, ResourceScript* s) {
        int id;
        std::wstring path;
        // The line is taken before the id is consumed, so file faults name the statement's line.
        const int line = Peek().line;
        if (!Id(&id) || !Unique(kind, id) || !Text(&path)) return false;
        std::string file = base_;
        // base_ and the path are joined with '/' unless base_ is empty or already ends in one.
        if (!file.empty() && file.back() != '/') file += '/';
        std::string utf8;
        // Each non-ASCII character of the path becomes '?' in the file name.
        for (wchar_t c : path) utf8 += static_cast<char>(c < 0x80 ? c : '?');
        file += utf8;
        std::vector<uint8_t> bytes;
        if (!ReadFileBytes(file, &bytes)) return Fault(line, "cannot read " + file);
        ScriptPicture p{kind, id, IndexedImage{}};
        std::string reason;
        if (!DecodeBmp(bytes, &p.image, &reason)) return Fault(line, file + ": " + reason);
        s->pictures.push_back(p);
        return true;
    }

    bool MenuEntries(int depth, ScriptMenu* m) {
        // Depths 0 through 7 are accepted; a POPUP that would open depth 8 faults here.
        if (depth >= MAX_MENU_DEPTH) return Fault(Peek(), "menus nested too deep");
        while (!AtEnd()) {
            const Token t = Next();
            if (t.kind != Token::WORD) return Fault(t, "POPUP, ITEM, SEPARATOR or END expected");
            if (t.text == "SEPARATOR") {
                // All entries go into one flat list, each tagged with its depth.
                m->entries.push_back(ScriptMenuEntry{depth, MENU_ENTRY_SEPARATOR, 0, L""});
            } else if (t.text == "ITEM") {
                ScriptMenuEntry e{depth, MENU_ENTRY_ITEM, 0, L""};
                if (!Id(&e.id) || !Text(&e.text)) return false;
                m->entries.push_back(e);
            } else if (t.text == "POPUP") {
                ScriptMenuEntry e{depth, MENU_ENTRY_POPUP, 0, L""};
                if (!Text(&e.text)) return false;
                // The popup's own entry is pushed before its children, which follow at depth + 1.
                m->entries.push_back(e);
                // The inner call consumes the popup's END, so this loop continues with the popup's
                // siblings.
                if (!MenuEntries(depth + 1, m)) return false;
            } else {
                return Fault(t, "POPUP, ITEM, SEPARATOR or END expected");
            }
        }
        return true;
    }

    bool Menu(ResourceScript* s) {
        ScriptMenu m{0, {}};
        // The menu's own END ends the depth-0 call.
        if (!Id(&m.id) || !Unique(RES_MENU, m.id) || !MenuEntries(0, &m)) return false;
        s->menus.push_back(m);
        return true;
    }

    bool Data(ResourceScript* s) {
        ScriptData d{0, {}};
        if (!Id(&d.id) || !Unique(RES_DATA, d.id)) return false;
        while (!AtEnd()) {
            int w;
            if (!Number(0, 65535, &w, "a 16-bit word")) return false;
            d.words.push_back(static_cast<uint16_t>(w));
        }
        s->data.push_back(d);
        return true;
    }

    bool Accelerators(ResourceScript* s) {
        ScriptAccelerators a{0, {}};
        if (!Id(&a.id) || !Unique(RES_ACCELERATOR, a.id)) return false;
        while (!AtEnd()) {
            // Each entry starts with FVIRTKEY. CTRL and SHIFT may come in any order and may
            // repeat, each OR-ing in FCONTROL or FSHIFT.
            ScriptAccelerator e{FVIRTKEY, 0, 0};
            while (Peek().kind == Token::WORD && (Peek().text == "CTRL" || Peek().text == "SHIFT"))
                e.flags |= Next().text == "CTRL" ? FCONTROL : FSHIFT;
            const Token key = Next();
            // A quoted key must be one ASCII letter or digit and is upper-cased, so "k" and "K"
            // both give 'K'; a numeric key must be 1 to 255.
            if (key.kind == Token::TEXT && key.text.size() == 1 &&
                std::isalnum(static_cast<unsigned char>(key.text[0])))
                e.key = static_cast<uint16_t>(std::toupper(static_cast<unsigned char>(key.text[0])));
            else if (key.kind == Token::NUMBER && key.number > 0 && key.number < 256)
                e.key = static_cast<uint16_t>(key.number);
            else
                return Fault(key, "a key (one letter or digit in quotes, or a key number) expected");
            int command;
            // Id limits the command to 0..65535, so the uint16_t cast keeps its value.
            if (!Id(&command)) return false;
            e.command = static_cast<uint16_t>(command);
            a.entries.push_back(e);
        }
        s->accelerators.push_back(a);
        return true;
    }

    bool Dialog(ResourceScript* s) {
        ScriptDialog d{0, 0, 0, L"", 0, L"", {}};
        // The header fields must come in this fixed order: id, width, height, caption, FONT, size,
        // face.
        if (!Id(&d.id) || !Unique(RES_DIALOG, d.id) || !Number(1, 1000, &d.cx, "a width") ||
            !Number(1, 1000, &d.cy, "a height") || !Text(&d.caption) || !Word("FONT") ||
            !Number(1, 72, &d.font_size, "a font size") || !Text(&d.font))
            return false;
        while (!AtEnd()) {
            const Token t = Next();
            // ICON items keep id -1 and an empty text; text and button items keep icon 0.
            ScriptDialogItem item{0, -1, 0, 0, 0, 0, L"", 0};
            if (t.kind == Token::WORD && t.text == "ICON") {
                item.kind = DIALOG_ICON;
                if (!Id(&item.icon)) return false;
            } else if (t.kind == Token::WORD &&
                       (t.text == "LTEXT" || t.text == "CTEXT" || t.text == "RTEXT" ||
                        t.text == "PUSHBUTTON" || t.text == "DEFPUSHBUTTON")) {
                item.kind = t.text == "LTEXT"        ? DIALOG_LTEXT
                            : t.text == "CTEXT"      ? DIALOG_CTEXT
                            : t.text == "RTEXT"      ? DIALOG_RTEXT
                            : t.text == "PUSHBUTTON" ? DIALOG_PUSHBUTTON
                                                     : DIALOG_DEFPUSHBUTTON;
                // Only these items read a control id, and -1 is accepted as one.
                if (!Text(&item.text) || !Number(-1, 65535, &item.id, "a control id")) return false;
            } else {
                return Fault(t, "a dialog item or END expected");
            }
            // Every item ends with x, y, cx and cy, each 0 to 1000.
            if (!Number(0, 1000, &item.x, "x") || !Number(0, 1000, &item.y, "y") ||
                !Number(0, 1000, &item.cx, "a width") || !Number(0, 1000, &item.cy, "a height"))
                return false;
            d.items.push_back(item);
        }
        s->dialogs.push_back(d);
        return true;
    }

    const std::string& text_;
    std::string base_;
    std::vector<Token> tokens_;
    // Index of the next token to hand out; it never passes the last one.
    size_t at_ = 0;
    std::set<std::pair<int, int>> seen_;
};

} // namespace

bool ParseResourceScript(const std::string& text, const std::string& base_folder, ResourceScript* script,
                         std::string* error) {
    Reader reader(text, base_folder);
    ResourceScript out;
    // A failed run leaves script untouched, and error may be null.
    if (!reader.Run(&out)) {
        if (error) *error = reader.error;
        return false;
    }
    *script = out;
    return true;
}
