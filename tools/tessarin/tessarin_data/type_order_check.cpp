// The type list's order against the one the saves made so far know (saved_type_order.h): a departure is a
// warning, since the game plays the new list well; only saves made with the earlier one would load wrongly.
// Runs after the type file's check, whose table it reads.
#include <sstream>

#include "game/world/sim/entity_type.h"
#include "tools/tessarin/tessarin_data/data_check.h"
#include "tools/tessarin/tessarin_data/saved_type_order.h"

std::vector<std::string> ParseTypeOrder(const std::string& text) {
    std::vector<std::string> names;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        while (!line.empty() && (line.back() == '\r' || line.back() == ' ' || line.back() == '\t'))
            line.pop_back();
        if (!line.empty() && line[0] != '#') names.push_back(line);
    }
    return names;
}

std::vector<TypeOrderFinding> CompareTypeOrder(const std::vector<std::string>& saved,
                                               const std::vector<std::string>& listed) {
    const std::string why = std::string(" (") + SAVED_TYPE_ORDER_FILE +
                            "): a save stores each entity's type as its slot in this list, so a save made "
                            "earlier would not load as it was made; a new type goes at the end of the list";
    for (size_t slot = 0; slot < saved.size(); ++slot) {
        if (slot >= listed.size())
            return {TypeOrderFinding{static_cast<int>(listed.size()) - 1,
                                     "the type list ends before slot " + std::to_string(slot) +
                                         ", which holds " + saved[slot] + " in the saves made so far" + why}};
        if (listed[slot] != saved[slot])
            return {TypeOrderFinding{static_cast<int>(slot),
                                     "slot " + std::to_string(slot) + " holds " + listed[slot] +
                                         " where the saves made so far hold " + saved[slot] + why}};
    }
    return {};
}

namespace {

void CheckTypeOrder(DataFolder& folder) {
    // A refused type file was reported by the type check and left no table.
    if (!TypeAt(0)) return;
    std::vector<std::string> listed;
    for (int slot = 0; slot < ENTITY_TYPE_SLOTS && TypeAt(slot); ++slot)
        listed.push_back(TypeAt(slot)->list_name);
    for (const TypeOrderFinding& f : CompareTypeOrder(SavedTypeOrder(), listed)) {
        const TypeFileLines* lines = f.slot >= 0 ? TypeLinesAt(f.slot) : nullptr;
        folder.Warn(TYPE_FILE_NAME, lines ? lines->listed : 0, f.text);
    }
}

} // namespace

DATA_CHECK(type_order, 11, CheckTypeOrder);
