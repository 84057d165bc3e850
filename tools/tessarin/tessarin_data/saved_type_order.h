// The type list as the saves made so far know it: saved_type_order.txt beside this file, built into the
// checker. A save stores an entity's type as its slot in the type table, which follows units.txt's list, so
// a shipped list may only be this one with types appended; CompareTypeOrder says where it is not.
#pragma once

#include <string>
#include <vector>

// Where saved_type_order.txt lives in the repository, for the findings' texts.
constexpr char SAVED_TYPE_ORDER_FILE[] = "tools/tessarin/tessarin_data/saved_type_order.txt";

// The list names of saved_type_order.txt, slot 0 first (blank lines and '#' comments left out).
std::vector<std::string> SavedTypeOrder();
// The names of one list text, one a line, as SavedTypeOrder reads them.
std::vector<std::string> ParseTypeOrder(const std::string& text);

struct TypeOrderFinding {
    int slot; // of `listed` where it first departs from `saved`
    std::string text;
};
// Empty when `listed` (list names by slot) is `saved` with names appended; else one finding at the first
// slot that differs, or at the end of a list shorter than `saved`.
std::vector<TypeOrderFinding> CompareTypeOrder(const std::vector<std::string>& saved,
                                               const std::vector<std::string>& listed);
