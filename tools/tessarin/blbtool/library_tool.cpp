// Members are packed in the order they are named; a list file or a folder tree only supplies that order.
// Unpacking refuses member names that could reach outside the target folder.
#include "tools/tessarin/blbtool/library_tool.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "game/runtime/library_format.h"
#include "game/runtime/library_writer.h"
#include "tools/common/asset_input/asset_files.h"

namespace {

const char USAGE[] =
    "usage: blbtool pack [--dir raw|zlib|auto] [--members raw|zlib|auto] OUT.blb MEMBER...\n"
    "         MEMBER: NAME=FILE   the file, under the name the game asks for (e.g. "
    "'\\main\\entity\\units.txt')\n"
    "                 @LIST       a text file of NAME=FILE lines (FILE relative to the list; # starts a "
    "comment)\n"
    "                 --tree DIR  every file below DIR, in name order, named '\\' + its path below DIR\n"
    "       blbtool list LIB.blb\n"
    "       blbtool extract LIB.blb FOLDER [NAME...]\n";

// Inputs no library could take: a member (or all of them) beyond the library's data, a list file longer
// than one line of a full-length name and path for each entry the directory can hold, and a library file
// beyond its header, directory and data.
constexpr uint64_t MAX_LIST_BYTES = static_cast<uint64_t>(LIBRARY_MAX_DIRECTORY_ENTRIES) * (64 + 4096 + 2);
constexpr uint64_t MAX_LIBRARY_FILE_BYTES = LIBRARY_HEADER_SIZE + 0xFFFFull + LIBRARY_MAX_DATA_BYTES;

// Status 2 means a bad command line; Fail's status 1 means the inputs or the output failed. The
// tests check both codes.
int Usage() {
    std::fputs(USAGE, stderr);
    return 2;
}

int Fail(const std::string& why) {
    std::fprintf(stderr, "blbtool: %s\n", why.c_str());
    return 1;
}

// Only these three words are accepted; on any other word *mode is left as it was and false is
// returned.
bool Mode(const std::string& text, int* mode) {
    if (text == "raw")
        *mode = PACK_RAW;
    else if (text == "zlib")
        *mode = PACK_ZLIB;
    else if (text == "auto")
        *mode = PACK_AUTO;
    else
        return false;
    return true;
}

// The whole file is read, up to the library's data limit. The name is not checked here; it goes to
// PackLibrary as given.
bool AddMember(const std::string& name, const std::string& path, std::vector<LibraryInput>* members,
               std::string* error) {
    LibraryInput m;
    m.name = name;
    if (!ReadInputFile(path, LIBRARY_MAX_DATA_BYTES, &m.data, error)) return false;
    members->push_back(std::move(m));
    return true;
}

// Each non-blank line not starting with '#' is split at its first '=', so a name cannot hold '='
// but a path can. A relative path is joined to the list's own folder and a path starting with '/'
// is kept as it is: for "src/list.txt", "\first=a.txt" reads "src/a.txt". The first failing line
// stops the whole list.
bool AddList(const std::string& list, std::vector<LibraryInput>* members, std::string* error) {
    std::vector<uint8_t> bytes;
    if (!ReadInputFile(list, MAX_LIST_BYTES, &bytes, error)) return false;
    const size_t slash = list.rfind('/');
    const std::string base = slash == std::string::npos ? "" : list.substr(0, slash + 1);
    std::string text(bytes.begin(), bytes.end());
    size_t start = 0;
    int line_number = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(start, end - start);
        start = end + 1;
        // Skipped lines are counted too, so an error names the line as it stands in the file.
        ++line_number;
        // A trailing carriage return is dropped, so lists with CRLF line ends read the same.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty() || line[0] == '#') continue;
        const size_t eq = line.find('=');
        if (eq == std::string::npos) {
            *error = list + ":" + std::to_string(line_number) + ": expected NAME=FILE";
            return false;
        }
        const std::string path = line.substr(eq + 1);
        if (!AddMember(line.substr(0, eq), !path.empty() && path[0] == '/' ? path : base + path, members,
                       error))
            return false;
    }
    return true;
}

// Every regular file below the folder, as paths relative to it, in byte order.
void Walk(const std::string& root, const std::string& relative, std::vector<std::string>* files) {
    DIR* dir = opendir((root + relative).c_str());
    if (!dir) return;
    std::vector<std::string> names;
    while (dirent* e = readdir(dir)) {
        const std::string n = e->d_name;
        if (n != "." && n != "..") names.push_back(n);
    }
    closedir(dir);
    std::sort(names.begin(), names.end());
    for (const std::string& n : names) {
        const std::string path = relative + "/" + n;
        struct stat st;
        if (stat((root + path).c_str(), &st) != 0) continue;
        if (S_ISDIR(st.st_mode))
            Walk(root, path, files);
        else if (S_ISREG(st.st_mode))
            files->push_back(path);
    }
}

// The first word not starting with '-' becomes the output, so an @LIST or NAME=FILE placed before
// the output is read as the output. --tree is only taken once the output is known; before that it
// falls through to Usage. --dir and --members may appear anywhere, and either one without a value
// ends in Usage.
int Pack(int argc, char** argv) {
    int dir_mode = PACK_AUTO, member_mode = PACK_AUTO;
    std::string output;
    std::vector<LibraryInput> members;
    std::string error;
    // 1. Options, the output, then members in order.
    for (int i = 2; i < argc; ++i) {
        const std::string a = argv[i];
        if ((a == "--dir" || a == "--members") && i + 1 < argc) {
            if (!Mode(argv[++i], a == "--dir" ? &dir_mode : &member_mode)) return Usage();
        } else if (a == "--tree" && i + 1 < argc && !output.empty()) {
            std::string root = argv[++i];
            while (root.size() > 1 && root.back() == '/') root.pop_back();
            std::vector<std::string> files;
            Walk(root, "", &files);
            for (const std::string& f : files) {
                std::string name = f;
                // A walked path "/main/a.txt" becomes the member name "\main\a.txt".
                std::replace(name.begin(), name.end(), '/', '\\');
                if (!AddMember(name, root + f, &members, &error)) return Fail(error);
            }
        } else if (output.empty() && !a.empty() && a[0] != '-') {
            output = a;
        } else if (!a.empty() && a[0] == '@') {
            if (!AddList(a.substr(1), &members, &error)) return Fail(error);
        } else if (a.find('=') != std::string::npos) {
            const size_t eq = a.find('=');
            if (!AddMember(a.substr(0, eq), a.substr(eq + 1), &members, &error)) return Fail(error);
        } else {
            return Usage();
        }
    }
    // A missing output or an empty member list is a usage error (status 2).
    if (output.empty() || members.empty()) return Usage();
    // 2. The library.
    std::vector<uint8_t> bytes;
    if (!PackLibrary(members, dir_mode, member_mode, &bytes, &error)) return Fail(error);
    if (!WriteWholeFile(output, bytes)) return Fail("cannot write " + output);
    std::printf("%s: %d members, %zu bytes\n", output.c_str(), static_cast<int>(members.size()),
                bytes.size());
    return 0;
}

// Reads a library with the game's checks; false with the reason.
bool ReadLibrary(const std::string& path, std::vector<uint8_t>* bytes, LibraryHeader* header,
                 std::vector<LibraryMember>* members, std::string* error) {
    if (!ReadInputFile(path, MAX_LIBRARY_FILE_BYTES, bytes, error)) return false;
    int result = ParseLibraryHeader(bytes->data(), bytes->size(), header);
    if (result == LIBRARY_OK) {
        const uint64_t start = LIBRARY_HEADER_SIZE;
        const size_t stored = bytes->size() > start ? bytes->size() - start : 0;
        members->resize(LIBRARY_MAX_DIRECTORY_ENTRIES);
        int count = 0;
        result = ParseLibraryDirectory(*header, bytes->data() + start, stored, bytes->size(), members->data(),
                                       LIBRARY_MAX_DIRECTORY_ENTRIES, &count);
        members->resize(static_cast<size_t>(count));
    }
    static const char* const reasons[] = {"",
                                          "shorter than its header or directory",
                                          "not a resource library",
                                          "its directory does not inflate",
                                          "a member name is unterminated or empty",
                                          "a member lies past the end of the file",
                                          "too many members",
                                          "a member does not inflate",
                                          "its directory is no whole number of entries"};
    if (result != LIBRARY_OK) *error = path + ": " + reasons[result];
    return result == LIBRARY_OK;
}

// Takes exactly one library. After a summary line, each member gets a tab-separated line of name,
// size, stored bytes, raw or zlib, and offset. For example, "\main\menu\a.bbp" placed after a
// one-byte member reads size 1, stored 1, raw, offset 1.
int List(int argc, char** argv) {
    if (argc != 3) return Usage();
    std::vector<uint8_t> bytes;
    LibraryHeader header;
    std::vector<LibraryMember> members;
    std::string error;
    if (!ReadLibrary(argv[2], &bytes, &header, &members, &error)) return Fail(error);
    std::printf("# %zu members, directory %s (%u bytes stored), data from byte %llu\n", members.size(),
                header.dir_compressed ? "zlib" : "raw", StoredDirectorySize(header),
                static_cast<unsigned long long>(MemberDataStart(header)));
    for (const LibraryMember& m : members)
        std::printf("%s\t%u\t%u\t%s\t%u\n", m.name, m.size, MemberStoredBytes(m),
                    m.compressed ? "zlib" : "raw", m.offset);
    return 0;
}

// Any names after the folder limit the extraction to members with exactly those names. Members are
// written one at a time in directory order. A bad name or a member that fails to decode stops the
// command with status 1, and members already written stay on disk.
int Extract(int argc, char** argv) {
    if (argc < 4) return Usage();
    std::vector<uint8_t> bytes;
    LibraryHeader header;
    std::vector<LibraryMember> members;
    std::string error;
    if (!ReadLibrary(argv[2], &bytes, &header, &members, &error)) return Fail(error);
    const std::string folder = argv[3];
    std::vector<std::string> wanted(argv + 4, argv + argc);
    int written = 0;
    for (const LibraryMember& m : members) {
        if (!wanted.empty() && std::find(wanted.begin(), wanted.end(), m.name) == wanted.end()) continue;
        // 1. Only names that stay inside the folder.
        const std::string why = CheckMemberName(m.name);
        if (!why.empty()) return Fail(std::string("member '") + m.name + "' " + why + "; not extracted");
        // 2. The content, decoded as the game decodes it.
        std::vector<uint8_t> content(m.size);
        if (DecodeMember(m, bytes.data() + MemberDataStart(header) + m.offset, content.data()) != LIBRARY_OK)
            return Fail(std::string("member '") + m.name + "' does not inflate to its size");
        // 3. Folders on the way, then the file.
        mkdir(folder.c_str(), 0755);
        std::string path = folder;
        // Each backslash after the first character makes the folder built so far. For
        // "\main\a.txt" under "out", the loop makes "out/main" and the file is "out/main/a.txt".
        for (const char* p = m.name; *p; ++p) {
            if (*p == '\\' && p != m.name) mkdir(path.c_str(), 0755);
            path += *p == '\\' ? '/' : *p;
        }
        if (!WriteWholeFile(path, content)) return Fail("cannot write " + path);
        ++written;
    }
    std::printf("%d members extracted\n", written);
    return 0;
}

} // namespace

// Dispatches on the first argument; a missing or unknown command is a usage error (status 2).
int BlbToolMain(int argc, char** argv) {
    if (argc < 2) return Usage();
    const std::string command = argv[1];
    if (command == "pack") return Pack(argc, argv);
    if (command == "list") return List(argc, argv);
    if (command == "extract") return Extract(argc, argv);
    return Usage();
}
