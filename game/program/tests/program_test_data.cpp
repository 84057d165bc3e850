// The data set is made in the order the game needs it to stand: the art first, then the checked-in texts
// over it, stand-ins for the pictures and sounds the scripts name that the art does not draw (plain blocks,
// full-screen ones for backgrounds and briefings), the maps of the two missions the tests play, and the
// episode's library.
#include "game/program/tests/program_test_data.h"

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <vector>

#include "game/runtime/library_writer.h"
#include "game/runtime/picture_format.h"
#include "game/runtime/screen.h"
#include "platform/sound/wav_file.h"
#include "tools/common/asset_input/asset_files.h"
#include "tools/tessarin/tessarin_art/tessarin_art.h"
#include "tools/tessarin/tessarin_map/map_tool.h"

namespace fs = std::filesystem;

namespace {

const char EPISODE_SEQUENCE[] = "Test episode: one mission, then the credits.\n"
                                "map(\\main\\missions\\mission1)\n"
                                "cutscene(\\main\\cutscene\\credits\\script.txt)\nEND\n";

bool WriteBytes(const fs::path& path, const std::vector<uint8_t>& bytes, std::string* error) {
    std::error_code ignored;
    fs::create_directories(path.parent_path(), ignored);
    if (WriteWholeFile(path.string(), bytes)) return true;
    *error = "cannot write " + path.string();
    return false;
}

// A picture of one colour for a script's name that the art does not draw.
std::vector<uint8_t> PlainPicture(int w, int h) {
    PictureHeader header = {};
    header.strip_width = static_cast<uint16_t>(w);
    header.height = static_cast<uint16_t>(h);
    header.frame_count = 1;
    header.loop_first = header.loop_last = 1;
    header.palette[1] = MakeRgb565(40, 70, 120);
    std::vector<uint8_t> out(PICTURE_HEADER_SIZE);
    WritePictureHeader(header, out.data());
    const uint32_t n = static_cast<uint32_t>(w * h);
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(n >> (8 * i)));
    out.insert(out.end(), n, 1);
    return out;
}

std::string HostPathOf(const std::string& folder, const std::string& device_name) {
    std::string path = folder;
    for (char c : device_name) path += c == '\\' ? '/' : c;
    return path;
}

int RunMapTool(const std::string& description, const std::string& out) {
    std::vector<std::string> args = {"tessarin-map", description, out};
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(&a[0]);
    return TessarinMapMain(static_cast<int>(argv.size()), argv.data());
}

} // namespace

bool MakeProgramTestData(const std::string& source_data, const std::string& folder, std::string* error) {
    // 1. The art.
    std::vector<ArtFile> art;
    if (!MakeTessarinArt(&art, error)) return false;
    for (const ArtFile& f : art)
        if (!WriteBytes(fs::path(folder) / f.path, f.bytes, error)) return false;
    // 2. The checked-in texts.
    const fs::path data = source_data;
    std::error_code failed;
    for (const char* part : {"main", "custom"}) {
        fs::copy(data / part, fs::path(folder) / part,
                 fs::copy_options::recursive | fs::copy_options::overwrite_existing, failed);
        if (failed) {
            *error = "cannot copy " + (data / part).string() + ": " + failed.message();
            return false;
        }
    }
    // 3. Pictures and sounds the scripts name that the art does not make.
    static const std::regex named(R"((\\main\\[^,()\t\r\n]+\.(bbp|wav)))");
    for (const char* scripts : {"main/menu", "main/cutscene"})
        for (const auto& entry : fs::recursive_directory_iterator(fs::path(folder) / scripts)) {
            if (entry.path().extension() != ".txt") continue;
            std::ifstream in(entry.path());
            std::stringstream text;
            text << in.rdbuf();
            const std::string s = text.str();
            for (std::sregex_iterator i(s.begin(), s.end(), named), end; i != end; ++i) {
                const std::string host = HostPathOf(folder, (*i)[1]);
                if (fs::exists(host)) continue;
                const bool full = host.find("background") != std::string::npos ||
                                  host.find("briefing") != std::string::npos ||
                                  host.find("ingame") != std::string::npos;
                if (!WriteBytes(host,
                                (*i)[2] == "wav" ? BuildWav16(22050, std::vector<int16_t>(64, 500))
                                : full           ? PlainPicture(SCREEN_WIDTH, SCREEN_HEIGHT)
                                                 : PlainPicture(120, 60),
                                error))
                    return false;
            }
        }
    // 4. The maps of the two missions the tests play.
    for (const char* name : {"mission1", "custom1"}) {
        const std::string mission = std::string(name[0] == 'c' ? "custom/" : "main/missions/") + name;
        const std::string out = folder + "/" + mission;
        if (RunMapTool((data / mission / "map.txt").string(), out) != 0) {
            *error = std::string("tessarin-map failed on ") + name;
            return false;
        }
    }
    // 5. The episode's library.
    std::vector<uint8_t> library;
    const std::string sequence = EPISODE_SEQUENCE;
    if (!PackLibrary({{"\\episode1\\sequence.txt", std::vector<uint8_t>(sequence.begin(), sequence.end())}},
                     PACK_AUTO, PACK_AUTO, &library, error))
        return false;
    return WriteBytes(fs::path(folder) / "episode1.blb", library, error);
}
