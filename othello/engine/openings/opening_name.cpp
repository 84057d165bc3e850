// The built-in list is C source made by the generator, included here with C linkage.
#include "othello/engine/openings/opening_name.h"

#include "othello/engine/book/book.h"

extern "C" {
#include "othello/engine/generated/opname.h"
}

const char* OpeningName() {
    int code1, code2, symmetry;
    BookPositionCode(&code1, &code2, &symmetry);
    for (int i = 0; i < OPENING_COUNT; ++i)
        if (opening_list[i].hash_val1 == code1 && opening_list[i].hash_val2 == code2)
            return opening_list[i].name;
    return nullptr;
}

int BuiltInOpeningCount() {
    return OPENING_COUNT;
}

const char* BuiltInOpeningSequence(int i) {
    return i >= 0 && i < OPENING_COUNT ? opening_list[i].sequence : nullptr;
}
