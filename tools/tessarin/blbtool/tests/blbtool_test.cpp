// blbtool round trips: libraries packed by the command in every mode are opened and read by the game's
// LoadFile and unpacked again byte for byte; names the game could not use are refused, and unpacking never
// writes outside its folder.
#include <cstring>
#include <fstream>
#include <sstream>

#include "game/runtime/library.h"
#include "game/runtime/library_writer.h"
#include "game/runtime/tests/runtime_fixture.h"
#include "tools/common/asset_input/raster.h"
#include "tools/tessarin/blbtool/library_tool.h"

namespace {

class BlbToolTest : public RuntimeTest {
protected:
    int Run(std::vector<std::string> args) { return RunMain(BlbToolMain, "blbtool", args); }
    // A source file outside the program folder's device names.
    std::string Source(const std::string& name, const std::vector<uint8_t>& bytes) {
        WriteFile("\\src\\" + name, bytes);
        return folder_ + "/src/" + name;
    }
    std::vector<uint8_t> Read(const std::string& host_path) {
        std::vector<uint8_t> b;
        EXPECT_TRUE(ReadWholeFile(host_path, &b)) << host_path;
        return b;
    }
};

// Bytes taken from the top of a linear congruential generator, which the automatic mode is
// expected to leave uncompressed.
std::vector<uint8_t> Noise(size_t n, uint32_t seed) {
    std::vector<uint8_t> v(n);
    for (uint8_t& b : v) b = static_cast<uint8_t>((seed = seed * 1664525u + 1013904223u) >> 24);
    return v;
}

// All nine combinations of directory and member modes, over a repetitive text, noise and an empty
// file. Each run rewrites main.blb, reads it through LoadFile, then extracts it to "out" and
// compares byte for byte.
TEST_F(BlbToolTest, PackedLibrariesReadBackThroughLoadFileInEveryMode) {
    const std::vector<std::pair<std::string, std::vector<uint8_t>>> files = {
        {"\\main\\entity\\units.txt", Bytes(std::string(3000, 'u'))},
        {"\\main\\sound\\bleep.wav", Noise(500, 7)},
        {"\\main\\empty.txt", {}},
    };
    std::vector<std::string> members;
    for (size_t i = 0; i < files.size(); ++i)
        members.push_back(files[i].first + "=" + Source("f" + std::to_string(i), files[i].second));
    for (const char* dir : {"raw", "zlib", "auto"}) {
        for (const char* mode : {"raw", "zlib", "auto"}) {
            SCOPED_TRACE(std::string(dir) + " " + mode);
            std::vector<std::string> args = {"pack", "--dir", dir, "--members", mode, folder_ + "/main.blb"};
            args.insert(args.end(), members.begin(), members.end());
            ASSERT_EQ(Run(args), 0);
            ASSERT_TRUE(OpenMainLibrary());
            ASSERT_EQ(library_entry_count, 3);
            for (size_t i = 0; i < files.size(); ++i) {
                EXPECT_STREQ(library_entries[i].name, files[i].first.c_str()); // input order kept
                LoadedFile f = LoadFile(files[i].first.c_str());
                EXPECT_EQ(std::vector<uint8_t>(f.data, f.data + f.size), files[i].second);
                FreeFile(f);
            }
            // Automatic: the noise stays raw, the repetitive text is compressed.
            if (std::string(mode) == "auto") {
                // In automatic mode the 3000 repeated 'u' bytes are stored compressed and the
                // noise is stored raw.
                EXPECT_EQ(library_entries[0].compressed, 1);
                EXPECT_EQ(library_entries[1].compressed, 0);
            }
            // Extracted again, byte for byte.
            ASSERT_EQ(Run({"extract", folder_ + "/main.blb", folder_ + "/out"}), 0);
            for (const auto& f : files) EXPECT_EQ(Read(HostPath("\\out" + f.first)), f.second) << f.first;
        }
    }
}

TEST_F(BlbToolTest, ListFilesAndTreesGiveTheOrder) {
    Source("b.txt", Bytes("bee"));
    Source("a.txt", Bytes("ay"));
    // The list has a comment, a CRLF line and a blank line. Its order, not name order, must decide
    // the directory: "\z\second" comes before "\first".
    WriteFile("\\src\\list.txt", Bytes("# the menu\n\\z\\second=b.txt\r\n\n\\first=a.txt\n"));
    ASSERT_EQ(Run({"pack", folder_ + "/l.blb", "@" + folder_ + "/src/list.txt"}), 0);
    ASSERT_TRUE(OpenLibrary("\\l.blb"));
    EXPECT_STREQ(library_entries[0].name, "\\z\\second");
    EXPECT_STREQ(library_entries[1].name, "\\first");
    LoadedFile first = LoadFile("\\first");
    EXPECT_EQ(Text(first), "ay");
    FreeFile(first);
    // A tree: every file below the folder, in name order.
    WriteFile("\\tree\\main\\menu\\b.bbp", Bytes("2"));
    WriteFile("\\tree\\main\\a.txt", Bytes("1"));
    WriteFile("\\tree\\main\\menu\\a.bbp", Bytes("3"));
    ASSERT_EQ(Run({"pack", folder_ + "/t.blb", "--tree", folder_ + "/tree"}), 0);
    ForgetLibraries();
    ASSERT_TRUE(OpenLibrary("\\t.blb"));
    ASSERT_EQ(library_entry_count, 3);
    EXPECT_STREQ(library_entries[0].name, "\\main\\a.txt");
    EXPECT_STREQ(library_entries[1].name, "\\main\\menu\\a.bbp");
    EXPECT_STREQ(library_entries[2].name, "\\main\\menu\\b.bbp");
    // Listing reads the same directory.
    testing::internal::CaptureStdout();
    ASSERT_EQ(Run({"list", folder_ + "/t.blb"}), 0);
    const std::string listing = testing::internal::GetCapturedStdout();
    // a.bbp follows the one-byte a.txt, hence offset 1; the one-byte member is stored raw.
    EXPECT_NE(listing.find("\\main\\menu\\a.bbp\t1\t1\traw\t1\n"), std::string::npos) << listing;
}

TEST_F(BlbToolTest, BadNamesAndDuplicatesAreRefused) {
    const std::string f = Source("x", Bytes("x"));
    // Names that differ only in case count as duplicates, so this is refused with status 1.
    EXPECT_EQ(Run({"pack", folder_ + "/x.blb", "\\a=" + f, "\\A=" + f}), 1);
    // These are failures of status 1: a name without a leading backslash, a name that climbs with
    // "..", and a file that does not exist.
    EXPECT_EQ(Run({"pack", folder_ + "/x.blb", "a=" + f}), 1);
    EXPECT_EQ(Run({"pack", folder_ + "/x.blb", "\\..\\a=" + f}), 1);
    EXPECT_EQ(Run({"pack", folder_ + "/x.blb", "\\a=" + folder_ + "/none"}), 1);
    // An unknown mode and a pack with no members are usage errors; so is the unknown command
    // below.
    EXPECT_EQ(Run({"pack", "--dir", "gzip", folder_ + "/x.blb", "\\a=" + f}), 2);
    EXPECT_EQ(Run({"pack", folder_ + "/x.blb"}), 2);
    EXPECT_EQ(Run({"list", folder_ + "/none.blb"}), 1);
    EXPECT_EQ(Run({"frob"}), 2);
}

TEST_F(BlbToolTest, ExtractNeverWritesOutsideItsFolder) {
    // A library made elsewhere with a name that climbs out.
    std::vector<uint8_t> lib(LIBRARY_HEADER_SIZE + LIBRARY_ENTRY_SIZE + 1, 'x');
    WriteLibraryHeader({LIBRARY_ENTRY_SIZE, 0, 0}, lib.data());
    LibraryMember m = {};
    std::strcpy(m.name, "\\..\\escaped");
    m.size = 1;
    WriteLibraryEntry(m, lib.data() + LIBRARY_HEADER_SIZE);
    WriteFile("\\evil.blb", lib);
    EXPECT_EQ(Run({"extract", folder_ + "/evil.blb", folder_ + "/out"}), 1);
    std::vector<uint8_t> nothing;
    // Nothing may appear beside the "out" folder, where "\..\escaped" would have led.
    EXPECT_FALSE(ReadWholeFile(folder_ + "/escaped", &nothing));
    // A damaged library is reported, not unpacked.
    lib.resize(LIBRARY_HEADER_SIZE + 10);
    WriteFile("\\cut.blb", lib);
    EXPECT_EQ(Run({"extract", folder_ + "/cut.blb", folder_ + "/out"}), 1);
}

} // namespace
