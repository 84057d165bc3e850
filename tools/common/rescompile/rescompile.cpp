// rescompile SCRIPT OUTPUT TABLE_NAME: compiles a resource script into a C++ source defining the table.
// Exit status 1 with the reason on the standard error stream when the script or a picture is refused.
#include <cstdio>
#include <string>

#include "tools/common/rescompile/resource_script.h"
#include "tools/common/rescompile/table_writer.h"

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: rescompile SCRIPT OUTPUT TABLE_NAME\n");
        return 2;
    }
    const std::string script_path = argv[1];
    std::vector<uint8_t> bytes;
    if (!ReadFileBytes(script_path, &bytes)) {
        std::fprintf(stderr, "%s: cannot read\n", script_path.c_str());
        return 1;
    }
    const size_t slash = script_path.rfind('/');
    const std::string folder = slash == std::string::npos ? "." : script_path.substr(0, slash);
    const std::string name = slash == std::string::npos ? script_path : script_path.substr(slash + 1);
    ResourceScript script;
    std::string error;
    if (!ParseResourceScript(std::string(bytes.begin(), bytes.end()), folder, &script, &error)) {
        std::fprintf(stderr, "%s: %s\n", script_path.c_str(), error.c_str());
        return 1;
    }
    const std::string source = WriteResourceTable(script, argv[3], name);
    if (!WriteFileBytes(argv[2], std::vector<uint8_t>(source.begin(), source.end()))) {
        std::fprintf(stderr, "%s: cannot write\n", argv[2]);
        return 1;
    }
    return 0;
}
