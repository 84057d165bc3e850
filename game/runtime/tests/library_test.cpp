// Resource libraries and LoadFile: loose files first, case-blind member lookup in opening order, raw and
// compressed directories and members, refusal of damaged libraries without touching the list, and the
// fatal boxes for missing and damaged files.
#include <zlib.h>

#include <cstring>

#include "game/runtime/library.h"
#include "game/runtime/library_writer.h"
#include "game/runtime/tests/runtime_fixture.h"

namespace {

std::vector<uint8_t> Pack(const std::vector<LibraryInput>& members, int dir_mode = PACK_AUTO,
                          int member_mode = PACK_AUTO) {
    std::vector<uint8_t> out;
    std::string error;
    EXPECT_TRUE(PackLibrary(members, dir_mode, member_mode, &out, &error)) << error;
    return out;
}

// A text that compresses well, of the given length.
std::vector<uint8_t> Repetitive(size_t n) {
    std::vector<uint8_t> v(n);
    for (size_t i = 0; i < n; ++i) v[i] = static_cast<uint8_t>("tessarin "[i % 9]);
    return v;
}

class LibraryTest : public RuntimeTest {
protected:
    std::string Load(const char* name) {
        LoadedFile f = LoadFile(name);
        const std::string text = Text(f);
        FreeFile(f);
        return text;
    }
};

TEST_F(LibraryTest, LooseFileWinsAndMembersAreFoundWithoutRegardToCase) {
    WriteFile("\\main.blb", Pack({{"\\main\\entity\\units.txt", Bytes("from the library")},
                                  {"\\main\\menu\\main.back.bbp", Bytes("picture")}}));
    ASSERT_TRUE(OpenMainLibrary());
    EXPECT_EQ(library_entry_count, 2);
    EXPECT_EQ(Load("\\MAIN\\ENTITY\\UNITS.TXT"), "from the library");
    WriteFile("\\main\\entity\\units.txt", Bytes("loose"));
    EXPECT_EQ(Load("\\main\\entity\\units.txt"), "loose");
    EXPECT_EQ(Load("\\main\\menu\\main.back.bbp"), "picture");
}

TEST_F(LibraryTest, RawAndCompressedDirectoriesAndMembersReadTheSame) {
    const std::vector<LibraryInput> members = {
        {"\\a.txt", Bytes("alpha")}, {"\\b\\empty", {}}, {"\\c\\long.txt", Repetitive(4000)}};
    for (int dir_mode : {PACK_RAW, PACK_ZLIB}) {
        for (int member_mode : {PACK_RAW, PACK_ZLIB}) {
            SCOPED_TRACE(testing::Message() << "directory " << dir_mode << " members " << member_mode);
            const std::vector<uint8_t> lib = Pack(members, dir_mode, member_mode);
            WriteFile("\\main.blb", lib);
            ASSERT_TRUE(OpenMainLibrary());
            ASSERT_EQ(library_entry_count, 3);
            // Offsets count from the end of the stored directory.
            const uint32_t stored_dir = dir_mode == PACK_RAW ? 3 * 80 : (lib[18] | lib[19] << 8);
            EXPECT_EQ(library_entries[0].offset, 22u + stored_dir);
            EXPECT_STREQ(library_entries[2].library, "\\main.blb");
            EXPECT_EQ(library_entries[2].compressed, member_mode == PACK_ZLIB);
            for (const LibraryInput& m : members) {
                LoadedFile f = LoadFile(m.name.c_str());
                EXPECT_EQ(std::vector<uint8_t>(f.data, f.data + f.size), m.data) << m.name;
                FreeFile(f);
            }
        }
    }
    // A member stored in far fewer bytes than its size comes back whole.
    EXPECT_LT(library_entries[2].stored_size, 1000u);
    EXPECT_EQ(library_entries[2].size, 4000u);
}

TEST_F(LibraryTest, EarlierLibrariesWinAndAReopenedLibraryIsListedAgain) {
    WriteFile("\\main.blb", Pack({{"\\x.txt", Bytes("main")}}));
    WriteFile("\\episode1.blb", Pack({{"\\X.TXT", Bytes("episode")}, {"\\only.txt", Bytes("only")}}));
    ASSERT_TRUE(OpenMainLibrary());
    ASSERT_TRUE(OpenLibrary("\\episode1.blb"));
    ASSERT_TRUE(OpenLibrary("\\episode1.blb"));
    EXPECT_EQ(library_entry_count, 5);
    EXPECT_STREQ(library_entries[3].name, "\\X.TXT");
    EXPECT_EQ(Load("\\x.txt"), "main");
    EXPECT_EQ(Load("\\only.txt"), "only");
    // Opening the main library again forgets the others.
    ASSERT_TRUE(OpenMainLibrary());
    EXPECT_EQ(library_entry_count, 1);
}

TEST_F(LibraryTest, MissingFilesAreFatal) {
    // No library at all: even the empty name is missing.
    ExpectFatalBox([] { LoadFile(""); }, "Could not find the file\n''", "File not found");
    ExpectFatalBox([] { LoadFile("\\main\\sound\\bleep.wav"); },
                   "Could not find the file\n'\\main\\sound\\bleep.wav'", "File not found");
    // A folder of that name is not a file.
    WriteFile("\\main\\sub\\file", Bytes("x"));
    ExpectFatalBox([] { LoadFile("\\main\\sub"); }, "Could not find the file\n'\\main\\sub'",
                   "File not found");
    // The name in the box is cut at 999 characters.
    const std::string long_name = "\\" + std::string(1200, 'n');
    ExpectFatalBox([&] { LoadFile(long_name.c_str()); },
                   "Could not find the file\n'" + long_name.substr(0, 999) + "'", "File not found");
    // A library that has gone since it was opened no longer has the member.
    WriteFile("\\main.blb", Pack({{"\\gone.txt", Bytes("here")}}));
    ASSERT_TRUE(OpenMainLibrary());
    std::remove(HostPath("\\main.blb").c_str());
    ExpectFatalBox([] { LoadFile("\\gone.txt"); }, "Could not find the file\n'\\gone.txt'", "File not found");
}

TEST_F(LibraryTest, AMemberThatNoLongerReadsIsFatal) {
    std::vector<uint8_t> lib = Pack({{"\\m.txt", Repetitive(3000)}}, PACK_RAW, PACK_ZLIB);
    WriteFile("\\main.blb", lib);
    ASSERT_TRUE(OpenMainLibrary());
    // The stream changed under the game: it no longer inflates to its size.
    lib[lib.size() - 6] ^= 0x55;
    WriteFile("\\main.blb", lib);
    ExpectFatalBox([] { LoadFile("\\m.txt"); }, "Could not read the file\n'\\m.txt'", "File damaged");
    // Or the file was cut short.
    lib.resize(lib.size() - 10);
    WriteFile("\\main.blb", lib);
    ExpectFatalBox([] { LoadFile("\\m.txt"); }, "Could not read the file\n'\\m.txt'", "File damaged");
}

TEST_F(LibraryTest, EmptyLooseFileIsAFileOfSizeZero) {
    WriteFile("\\empty.txt", {});
    LoadedFile f = LoadFile("\\empty.txt");
    EXPECT_EQ(f.size, 0u);
    EXPECT_NE(f.data, nullptr);
    FreeFile(f);
    EXPECT_EQ(f.data, nullptr);
}

// Writes a header and a raw directory of the given entries, then `tail` bytes of member data.
std::vector<uint8_t> RawLibrary(const std::vector<std::vector<uint8_t>>& entries, size_t tail) {
    std::vector<uint8_t> out(22, 0);
    LibraryHeader h = {static_cast<uint16_t>(entries.size() * 80), 0, 0};
    WriteLibraryHeader(h, out.data());
    for (const auto& e : entries) out.insert(out.end(), e.begin(), e.end());
    out.resize(out.size() + tail, 'd');
    return out;
}

std::vector<uint8_t> Entry(const char* name, uint32_t offset, uint32_t size, uint32_t stored = 0,
                           uint8_t compressed = 0) {
    LibraryMember m = {};
    std::strncpy(m.name, name, sizeof m.name - 1);
    m.offset = offset;
    m.size = size;
    m.stored_size = stored;
    m.compressed = compressed;
    std::vector<uint8_t> out(80);
    WriteLibraryEntry(m, out.data());
    return out;
}

// A raw library whose header states `dir_size` directory bytes, which follow it (one entry's, cut or padded
// with zeros), then a byte of member data.
std::vector<uint8_t> RawDirectoryOfSize(uint16_t dir_size) {
    std::vector<uint8_t> directory = Entry("\\a", 0, 1);
    directory.resize(dir_size, 0);
    std::vector<uint8_t> out(22, 0);
    WriteLibraryHeader(LibraryHeader{dir_size, 0, 0}, out.data());
    out.insert(out.end(), directory.begin(), directory.end());
    out.push_back('d');
    return out;
}

TEST_F(LibraryTest, DamagedLibrariesAreRefusedAndLeaveTheListAsItWas) {
    std::vector<uint8_t> unterminated = Entry("\\a", 0, 1);
    std::memset(unterminated.data(), 'n', 64);
    std::vector<uint8_t> bad_dir = Pack({{"\\a", Bytes("a")}, {"\\b", Bytes("b")}}, PACK_ZLIB, PACK_RAW);
    bad_dir[24] ^= 0xFF;
    std::vector<uint8_t> short_dir = Pack({{"\\a", Bytes("a")}}, PACK_ZLIB, PACK_RAW);
    short_dir[16] = 160; // says two entries; the stream holds one
    std::vector<uint8_t> wrong_magic = Pack({{"\\a", Bytes("a")}});
    wrong_magic[3] = 'v';
    std::vector<uint8_t> cut_directory = RawLibrary({Entry("\\a", 0, 1)}, 0);
    cut_directory.resize(cut_directory.size() - 40);
    const struct {
        const char* what;
        std::vector<uint8_t> bytes;
    } cases[] = {
        {"empty file", {}},
        {"short header", std::vector<uint8_t>(wrong_magic.begin(), wrong_magic.begin() + 20)},
        {"wrong magic", wrong_magic},
        {"directory past the end", cut_directory},
        {"unterminated name", RawLibrary({unterminated}, 1)},
        {"empty name", RawLibrary({Entry("", 0, 1)}, 1)},
        {"member past the end", RawLibrary({Entry("\\a", 0, 2)}, 1)},
        {"offset past the end", RawLibrary({Entry("\\a", 0xFFFFFFF0u, 0x20)}, 1)},
        {"compressed member past the end", RawLibrary({Entry("\\a", 0, 1, 5, 1)}, 4)},
        {"more than deflate can give", RawLibrary({Entry("\\a", 0, 0xFFFFFFFFu, 8, 1)}, 8)},
        {"directory does not inflate", bad_dir},
        {"directory shorter than stated", short_dir},
        // A raw directory is whole entries of 80 bytes; one that is not lost part of an entry.
        {"raw directory of 1 byte", RawDirectoryOfSize(1)},
        {"raw directory of 79 bytes", RawDirectoryOfSize(79)},
        {"raw directory of 81 bytes", RawDirectoryOfSize(81)},
    };
    WriteFile("\\good.blb", Pack({{"\\good.txt", Bytes("good")}}));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ForgetLibraries();
        ASSERT_TRUE(OpenLibrary("\\good.blb"));
        WriteFile("\\bad.blb", c.bytes);
        LibraryOpening how = LIBRARY_OPENED;
        EXPECT_FALSE(OpenLibrary("\\bad.blb", &how));
        EXPECT_EQ(how, LIBRARY_UNREADABLE);
        EXPECT_EQ(library_entry_count, 1);
        EXPECT_EQ(Load("\\good.txt"), "good");
    }
    // A library that is not there at all.
    LibraryOpening how = LIBRARY_OPENED;
    EXPECT_FALSE(OpenLibrary("\\nowhere.blb", &how));
    EXPECT_EQ(how, LIBRARY_ABSENT);
    EXPECT_FALSE(OpenMainLibrary(&how));
    EXPECT_EQ(how, LIBRARY_ABSENT);
    EXPECT_EQ(library_entry_count, 0);
    ASSERT_TRUE(OpenLibrary("\\good.blb", &how));
    EXPECT_EQ(how, LIBRARY_OPENED);
    // An empty directory is whole: a library of no members.
    WriteFile("\\empty.blb", RawDirectoryOfSize(0));
    EXPECT_TRUE(OpenLibrary("\\empty.blb", &how));
    EXPECT_EQ(library_entry_count, 1);
}

// Loose files serve beside a damaged library, which lists nothing; a file then found nowhere ends the run
// with the box that names the damaged library, until that library opens.
TEST_F(LibraryTest, LooseFilesServeBesideADamagedLibraryWhichAFileFoundNowhereNames) {
    std::vector<uint8_t> damaged = Pack({{"\\main\\a.txt", Bytes("member")}});
    damaged.resize(damaged.size() - 3);
    WriteFile("\\main.blb", damaged);
    WriteFile("\\main\\a.txt", Bytes("loose"));
    LibraryOpening how = LIBRARY_OPENED;
    EXPECT_FALSE(OpenMainLibrary(&how));
    EXPECT_EQ(how, LIBRARY_UNREADABLE);
    EXPECT_EQ(library_entry_count, 0);
    EXPECT_EQ(Load("\\main\\a.txt"), "loose");
    ExpectFatalBox([] { LoadFile("\\main\\b.txt"); }, "Could not read the library\n'\\main.blb'",
                   "File damaged");
    // An episode's library refused in the same way is named while the main one is sound.
    WriteFile("\\main.blb", Pack({{"\\main\\b.txt", Bytes("b")}}));
    ASSERT_TRUE(OpenMainLibrary());
    WriteFile("\\episode1.blb", damaged);
    EXPECT_FALSE(OpenLibrary("\\episode1.blb", &how));
    EXPECT_EQ(Load("\\main\\b.txt"), "b");
    ExpectFatalBox([] { LoadFile("\\m2\\data.txt"); }, "Could not read the library\n'\\episode1.blb'",
                   "File damaged");
    // Mended and opened again, it is damaged no longer.
    WriteFile("\\episode1.blb", Pack({{"\\m2\\data.txt", Bytes("END")}}));
    ASSERT_TRUE(OpenLibrary("\\episode1.blb"));
    EXPECT_EQ(Load("\\m2\\data.txt"), "END");
    ExpectFatalBox([] { LoadFile("\\m2\\other.txt"); }, "Could not find the file\n'\\m2\\other.txt'",
                   "File not found");
}

TEST_F(LibraryTest, ALibraryThatWouldPassTheEntryLimitIsRefused) {
    std::vector<LibraryInput> many;
    for (int i = 0; i < 300; ++i) many.push_back({"\\f" + std::to_string(i), Bytes(std::to_string(i))});
    WriteFile("\\one.blb", Pack(many));
    many[0].name = "\\other";
    WriteFile("\\two.blb", Pack(many));
    ASSERT_TRUE(OpenLibrary("\\one.blb"));
    EXPECT_FALSE(OpenLibrary("\\two.blb"));
    EXPECT_EQ(library_entry_count, 300);
    EXPECT_EQ(Load("\\f299"), "299");
}

TEST_F(LibraryTest, ProgramFilePathJoinsTheProgramFolder) {
    PlatformSetModuleName("Program Files\\Game\\game.exe");
    char* path = ProgramFilePath("\\main.blb");
    EXPECT_STREQ(path, "\\Program Files\\Game\\main.blb");
    delete[] path;
    wchar_t* wide = ProgramFilePathW(L"\\savegames");
    EXPECT_STREQ(wide, L"\\Program Files\\Game\\savegames");
    delete[] wide;
    PlatformSetModuleName("game.exe");
    path = ProgramFilePath("\\main.blb");
    EXPECT_STREQ(path, "\\main.blb");
    delete[] path;
    // At most 259 characters.
    const std::string long_name = "\\" + std::string(400, 'x');
    path = ProgramFilePath(long_name.c_str());
    EXPECT_EQ(std::strlen(path), 259u);
    delete[] path;
}

TEST_F(LibraryTest, TheWriterRefusesNamesTheGameCouldNotUse) {
    const char* refused[] = {"",        "main.txt", "\\",          "\\a\\\\b", "\\a\\.\\b",
                             "\\..\\b", "\\a/b",    "\\tab\there", "\\a\\"};
    for (const char* name : refused) EXPECT_FALSE(CheckMemberName(name).empty()) << name;
    EXPECT_FALSE(CheckMemberName("\\" + std::string(63, 'x')).empty());
    EXPECT_TRUE(CheckMemberName("\\" + std::string(62, 'x')).empty());
    EXPECT_TRUE(CheckMemberName("\\main\\menu\\main.back.bbp").empty());
    std::vector<uint8_t> out;
    std::string error;
    EXPECT_FALSE(PackLibrary({{"\\a.txt", {}}, {"\\A.TXT", {}}}, PACK_AUTO, PACK_AUTO, &out, &error));
    EXPECT_NE(error.find("twice"), std::string::npos);
}

} // namespace
