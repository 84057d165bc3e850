// The built-in opening lines, one record a line in the order a generator emits them: the number of
// leading moves shared with the previous line, how often the line was played, and the line's remaining
// moves. Kept as a plain array so the table can be written out by a tool.
#include "openingtree.h"

// clang-format off
const OpeningLine opening_lines[] = {
    {0, 52, "f5f4e3d2e2"},
    {3, 58, "f2e2"},
    {3, 101, "d6f3"},
    {3, 59, "f6d3e2f3"},
    {5, 66, "c4"},
};
// clang-format on

const int opening_line_count = static_cast<int>(sizeof opening_lines / sizeof opening_lines[0]);
