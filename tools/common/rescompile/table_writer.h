// Writes a resource script's contents as a C++ source that defines one ResourceTable (resource_table.h)
// under the given name. The output depends only on the script, so it can be compared with a checked-in copy.
#pragma once

#include <string>

#include "tools/common/rescompile/resource_script.h"

std::string WriteResourceTable(const ResourceScript& script, const std::string& table_name,
                               const std::string& origin);
