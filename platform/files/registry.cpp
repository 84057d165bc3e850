// The registry store: a text file read whole for every call. Values set through a key are held in the
// process (every read of this process sees them) and written when a key is closed, and at the end (what is
// still held when the process exits, the layer shuts down or the store moves to another file), so a burst
// of changes such as a settings write costs one write: the whole store goes to a temporary file beside it
// that is then renamed over it (an advisory lock on "<file>.lock" keeps two processes from interleaving
// their read-change-write, and the changes held are applied to the file as it is then). A kill before the
// close loses that burst only; the file is always the store as it was before or after a whole burst. The
// file is plain so a user can read it:
//
//   [HKEY_LOCAL_MACHINE\SOFTWARE\Brevant\Tessarin]
//   "gammalevel"=3:01
//
// a key line in brackets, then value lines: the quoted name (backslash escapes '"' and '\'), the type in
// decimal and the bytes in hex. Lines that do not parse are skipped; a value line before any key is dropped.
// Keys and values are found through hash tables of their folded names, so loading is linear in the file. A
// file that exists but cannot be read whole (not a regular file, a read error, more than 16 MB) is said so
// once on stderr, reads as an empty store and is never written over; it is opened without waiting, so a
// FIFO in its place never blocks the program.
#include "platform/files/registry.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "common/file_write.h"
#include "platform/system/wide_text.h"

namespace {

constexpr size_t MAX_STORE_BYTES = 16u << 20;

struct Value {
    std::string name;
    DWORD type;
    std::vector<BYTE> data;
};

// Every name compared by the store's lookups, for tests that check a load stays linear in the file.
std::atomic<uint64_t> name_comparisons{0};

// Lookups by the folded name, so a store of many keys or values loads in linear time.
struct FoldedEqual {
    bool operator()(const std::string& a, const std::string& b) const {
        name_comparisons.fetch_add(1, std::memory_order_relaxed);
        return a == b;
    }
};
using NameIndex = std::unordered_map<std::string, size_t, std::hash<std::string>, FoldedEqual>;

struct Key {
    std::string path;
    std::vector<Value> values;
    NameIndex value_index; // folded name -> place in values
};

struct Store {
    std::vector<Key> keys;
    NameIndex key_index; // folded path -> place in keys
    // False when the file exists but could not be read whole: the store is then empty (the programs run on
    // their defaults) and is never written back, so what could not be read is not lost.
    bool whole = true;
};

struct OpenKey {
    std::string path;
};

// A value set through a key and not yet written to the file.
struct HeldChange {
    std::string path;
    Value value;
};

std::mutex registry_mutex;
std::string registry_file; // empty: the default location
std::set<OpenKey*> open_keys;
std::vector<HeldChange> held_changes; // in the order they were set

std::string DefaultRegistryFile() {
    std::string base;
    if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg && *xdg) {
        base = xdg;
    } else if (const char* home = std::getenv("HOME"); home && *home) {
        base = std::string(home) + "/.config";
    } else {
        base = ".";
    }
    return base + "/ravik-tessarin/registry.txt";
}

std::string FileLocked() {
    return registry_file.empty() ? DefaultRegistryFile() : registry_file;
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

bool ParseValueLine(const std::string& line, Value* out) {
    size_t i = 1; // past the opening quote
    std::string name;
    for (; i < line.size() && line[i] != '"'; ++i) {
        if (line[i] == '\\') {
            if (++i >= line.size()) return false;
        }
        name += line[i];
    }
    if (i >= line.size() || i + 1 >= line.size() || line[i + 1] != '=') return false;
    i += 2;
    unsigned long long type = 0;
    size_t digits = 0;
    for (; i < line.size() && line[i] >= '0' && line[i] <= '9' && digits < 11; ++i, ++digits)
        type = type * 10 + static_cast<unsigned>(line[i] - '0');
    if (digits == 0 || type > 0xFFFFFFFFull || i >= line.size() || line[i] != ':') return false;
    ++i;
    std::vector<BYTE> data;
    for (; i + 1 < line.size(); i += 2) {
        const int hi = HexDigit(line[i]), lo = HexDigit(line[i + 1]);
        if (hi < 0 || lo < 0) return false;
        data.push_back(static_cast<BYTE>(hi * 16 + lo));
    }
    if (i != line.size()) return false;
    *out = Value{name, static_cast<DWORD>(type), data};
    return true;
}

// Control characters would break the line format; the programs never use them in names.
bool PlainName(const std::string& text) {
    for (char c : text)
        if (static_cast<unsigned char>(c) < 0x20) return false;
    return true;
}

Key* FindKey(Store& store, const std::string& path) {
    const auto found = store.key_index.find(FoldCase(path));
    return found == store.key_index.end() ? nullptr : &store.keys[found->second];
}

// A key not yet in the store; pointers to keys are invalid afterwards.
Key* AddKey(Store& store, const std::string& path) {
    store.key_index.emplace(FoldCase(path), store.keys.size());
    store.keys.push_back(Key{path, {}, {}});
    return &store.keys.back();
}

Value* FindValue(Key& key, const std::string& name) {
    const auto found = key.value_index.find(FoldCase(name));
    return found == key.value_index.end() ? nullptr : &key.values[found->second];
}

// A value whose name the key does not hold yet.
void AddValue(Key& key, Value v) {
    key.value_index.emplace(FoldCase(v.name), key.values.size());
    key.values.push_back(std::move(v));
}

// Said once for each file, on the first call that finds it unreadable.
void ReportUnreadable(const std::string& file, const char* why) {
    static std::set<std::string> reported;
    if (!reported.insert(file).second) return;
    std::fprintf(stderr,
                 "Settings file %s %s; it is left as it is, and the defaults are used without being kept.\n",
                 file.c_str(), why);
}

Store Load(const std::string& file) {
    // 1. The whole file, or nothing: a store read only in part would lose the rest at the next write.
    // Opened without blocking and read only when it is a regular file (a FIFO would wait for a writer).
    Store store;
    const int fd = open(file.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        if (errno != ENOENT && errno != ENOTDIR) { // else there is no store yet
            store.whole = false;
            ReportUnreadable(file, "cannot be read");
        }
        return store;
    }
    struct stat st;
    const char* refused = nullptr;
    if (fstat(fd, &st) != 0)
        refused = "cannot be read";
    else if (!S_ISREG(st.st_mode))
        refused = "is not a regular file";
    else if (static_cast<uint64_t>(st.st_size) > MAX_STORE_BYTES)
        refused = "is larger than 16 MB";
    std::string text;
    if (!refused) {
        char buffer[4096];
        ssize_t n;
        while (text.size() <= MAX_STORE_BYTES && (n = read(fd, buffer, sizeof buffer)) != 0) {
            if (n < 0) {
                if (errno == EINTR) continue;
                refused = "cannot be read";
                break;
            }
            text.append(buffer, static_cast<size_t>(n));
        }
        if (!refused && text.size() > MAX_STORE_BYTES) refused = "is larger than 16 MB";
    }
    close(fd);
    if (refused) {
        store.whole = false;
        ReportUnreadable(file, refused);
        return store;
    }
    // 2. Its lines.
    Key* current = nullptr;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(start, end - start);
        start = end + 1;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.size() >= 2 && line.front() == '[' && line.back() == ']') {
            const std::string path = line.substr(1, line.size() - 2);
            current = FindKey(store, path);
            if (!current) current = AddKey(store, path);
        } else if (!line.empty() && line.front() == '"' && current) {
            Value v;
            if (!ParseValueLine(line, &v)) continue;
            if (Value* old = FindValue(*current, v.name))
                *old = std::move(v); // a name given twice: the later line wins
            else
                AddValue(*current, std::move(v));
        }
    }
    return store;
}

// Sets one value in the store; a key removed from the file behind an open handle comes back.
void ApplyChange(Store& store, const HeldChange& change) {
    Key* k = FindKey(store, change.path);
    if (!k) k = AddKey(store, change.path);
    if (Value* old = FindValue(*k, change.value.name)) {
        const std::string first_spelling = old->name;
        *old = change.value;
        old->name = first_spelling;
    } else {
        AddValue(*k, change.value);
    }
}

std::string Format(const Store& store) {
    static const char HEX[] = "0123456789abcdef";
    std::string out = "# Registry of the handheld programs. Written whole when a program closes a key it "
                      "changed, and when it ends.\n";
    for (const Key& k : store.keys) {
        out += "[" + k.path + "]\n";
        for (const Value& v : k.values) {
            out += '"';
            for (char c : v.name) {
                if (c == '"' || c == '\\') out += '\\';
                out += c;
            }
            out += "\"=" + std::to_string(v.type) + ":";
            for (BYTE b : v.data) {
                out += HEX[b >> 4];
                out += HEX[b & 15];
            }
            out += '\n';
        }
    }
    return out;
}

void MakeFolders(const std::string& file) {
    for (size_t slash = file.find('/', 1); slash != std::string::npos; slash = file.find('/', slash + 1))
        mkdir(file.substr(0, slash).c_str(), 0700);
}

bool Save(const std::string& file, const Store& store) {
    if (!store.whole) return false;
    MakeFolders(file);
    const std::string text = Format(store);
    return WriteFileReplacing(file, text.data(), text.size());
}

// One line on stderr, the first time a store cannot be written, so the user learns where the settings
// could not be kept (the calls' callers mostly go on without them). Called with registry_mutex held.
void ReportUnkept(const std::string& file, int error) {
    static std::string reported;
    if (reported == file) return;
    reported = file;
    std::fprintf(stderr, "settings could not be kept in %s: %s\n", file.c_str(),
                 error != 0 ? std::strerror(error) : "write failed");
}

// Holds the process mutex and the file lock while a call reads, changes and writes the store. The store
// it reads has the changes this process holds applied; a commit writes them with the rest, and they are
// then no longer held, whether the write succeeded or not (a failed write is said on stderr once).
class StoreAccess {
public:
    StoreAccess() : lock_(registry_mutex), file_(FileLocked()) {
        MakeFolders(file_);
        fd_ = open((file_ + ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NONBLOCK, 0600);
        if (fd_ >= 0) flock(fd_, LOCK_EX);
        store_ = Load(file_);
        for (const HeldChange& change : held_changes) ApplyChange(store_, change);
    }
    ~StoreAccess() {
        if (fd_ >= 0) close(fd_); // releases the lock
    }
    Store& store() { return store_; }
    bool Commit() {
        held_changes.clear();
        if (!store_.whole) return false; // said already when it was read
        errno = 0;
        if (Save(file_, store_)) return true;
        ReportUnkept(file_, errno);
        return false;
    }

private:
    std::lock_guard<std::mutex> lock_;
    std::string file_;
    int fd_ = -1;
    Store store_;
};

// Writes the changes held, if any. Called without registry_mutex held.
bool WriteHeldChanges() {
    {
        std::lock_guard<std::mutex> lock(registry_mutex);
        if (held_changes.empty()) return true;
    }
    StoreAccess access;
    return access.Commit();
}

const char* RootName(HKEY root) {
    if (root == HKEY_LOCAL_MACHINE) return "HKEY_LOCAL_MACHINE";
    if (root == HKEY_CURRENT_USER) return "HKEY_CURRENT_USER";
    return nullptr;
}

// The full path of root + sub key, or false for a root that is neither predefined nor open.
bool FullPath(HKEY root, LPCWSTR sub_key, std::string* path) {
    if (const char* name = RootName(root)) {
        *path = name;
    } else {
        std::lock_guard<std::mutex> lock(registry_mutex);
        OpenKey* k = reinterpret_cast<OpenKey*>(root);
        if (!open_keys.count(k)) return false;
        *path = k->path;
    }
    // Empty parts (doubled or trailing backslashes) are dropped.
    const std::string sub = Utf8FromWide(sub_key);
    if (!PlainName(sub)) return false;
    size_t start = 0;
    while (start <= sub.size()) {
        size_t end = sub.find('\\', start);
        if (end == std::string::npos) end = sub.size();
        if (end > start) *path += "\\" + sub.substr(start, end - start);
        start = end + 1;
    }
    return true;
}

HKEY NewHandle(const std::string& path) {
    OpenKey* k = new OpenKey{path};
    std::lock_guard<std::mutex> lock(registry_mutex);
    open_keys.insert(k);
    return reinterpret_cast<HKEY>(k);
}

bool KeyPath(HKEY key, std::string* path) {
    std::lock_guard<std::mutex> lock(registry_mutex);
    OpenKey* k = reinterpret_cast<OpenKey*>(key);
    if (!open_keys.count(k)) return false;
    *path = k->path;
    return true;
}

} // namespace

namespace layer {
void ResetRegistryLocation() {
    WriteHeldChanges();
    std::lock_guard<std::mutex> lock(registry_mutex);
    registry_file.clear();
}
} // namespace layer

uint64_t PlatformRegistryNameComparisons() {
    return name_comparisons.load();
}

void PlatformSetRegistryFile(const std::string& host_path) {
    WriteHeldChanges(); // they belong to the file they were read from
    std::lock_guard<std::mutex> lock(registry_mutex);
    registry_file = host_path;
}

std::string PlatformRegistryFile() {
    std::lock_guard<std::mutex> lock(registry_mutex);
    return FileLocked();
}

LONG RegCreateKeyExW(HKEY root, LPCWSTR sub_key, DWORD, LPWSTR, DWORD, REGSAM, void*, HKEY* result,
                     DWORD* disposition) {
    if (!result) return ERROR_INVALID_PARAMETER;
    *result = nullptr;
    std::string path;
    if (!FullPath(root, sub_key, &path)) return ERROR_INVALID_HANDLE;
    bool created = false;
    {
        StoreAccess access;
        Store& store = access.store();
        // Every key above the new one exists too.
        for (size_t slash = path.find('\\');; slash = path.find('\\', slash + 1)) {
            const std::string prefix = slash == std::string::npos ? path : path.substr(0, slash);
            if (prefix.find('\\') != std::string::npos && !FindKey(store, prefix)) {
                AddKey(store, prefix);
                created = true;
            }
            if (slash == std::string::npos) break;
        }
        if (created && !access.Commit()) return ERROR_ACCESS_DENIED;
        if (Key* k = FindKey(store, path)) path = k->path;
    }
    if (disposition) *disposition = created ? REG_CREATED_NEW_KEY : REG_OPENED_EXISTING_KEY;
    *result = NewHandle(path);
    return ERROR_SUCCESS;
}

LONG RegOpenKeyExW(HKEY root, LPCWSTR sub_key, DWORD, REGSAM, HKEY* result) {
    if (!result) return ERROR_INVALID_PARAMETER;
    *result = nullptr;
    std::string path;
    if (!FullPath(root, sub_key, &path)) return ERROR_INVALID_HANDLE;
    if (path.find('\\') != std::string::npos) {
        StoreAccess access;
        Key* k = FindKey(access.store(), path);
        if (!k) return ERROR_FILE_NOT_FOUND;
        path = k->path;
    }
    *result = NewHandle(path);
    return ERROR_SUCCESS;
}

LONG RegQueryValueExW(HKEY key, LPCWSTR name, DWORD*, DWORD* type, BYTE* data, DWORD* size) {
    std::string path;
    if (!KeyPath(key, &path)) return ERROR_INVALID_HANDLE;
    if (data && !size) return ERROR_INVALID_PARAMETER;
    StoreAccess access;
    Key* k = FindKey(access.store(), path);
    Value* v = k ? FindValue(*k, Utf8FromWide(name)) : nullptr;
    if (!v) return ERROR_FILE_NOT_FOUND;
    if (type) *type = v->type;
    const DWORD needed = static_cast<DWORD>(v->data.size());
    if (data && *size < needed) {
        *size = needed;
        return ERROR_MORE_DATA;
    }
    if (data && needed) std::memcpy(data, v->data.data(), needed);
    if (size) *size = needed;
    return ERROR_SUCCESS;
}

LONG RegSetValueExW(HKEY key, LPCWSTR name, DWORD, DWORD type, const BYTE* data, DWORD size) {
    std::string path;
    if (!KeyPath(key, &path)) return ERROR_INVALID_HANDLE;
    if (!data && size) return ERROR_INVALID_PARAMETER;
    if (!PlainName(Utf8FromWide(name))) return ERROR_INVALID_PARAMETER;
    if (size > (1u << 20)) return ERROR_INVALID_PARAMETER;
    // Held until the key is closed (or the program ends), and seen by every read until then.
    static std::once_flag at_exit;
    std::call_once(at_exit, [] { std::atexit([] { WriteHeldChanges(); }); });
    std::lock_guard<std::mutex> lock(registry_mutex);
    held_changes.push_back(
        HeldChange{path, Value{Utf8FromWide(name), type, std::vector<BYTE>(data, data + size)}});
    return ERROR_SUCCESS;
}

// Writes the changes held (those of every key of this process). The handle is closed even when that write
// fails, which the result then says.
LONG RegCloseKey(HKEY key) {
    if (RootName(key)) return ERROR_SUCCESS;
    {
        std::lock_guard<std::mutex> lock(registry_mutex);
        OpenKey* k = reinterpret_cast<OpenKey*>(key);
        if (!open_keys.erase(k)) return ERROR_INVALID_HANDLE;
        delete k;
    }
    return WriteHeldChanges() ? ERROR_SUCCESS : ERROR_ACCESS_DENIED;
}
