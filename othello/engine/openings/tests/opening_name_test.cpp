// Opening names: a named position is found in every symmetric image, whatever the side to move; the
// start position and positions off the list have no name; every built-in sequence starts with c4.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "othello/engine/book/tests/book_fixture.h"
#include "othello/engine/openings/opening_name.h"

using book_fixture::BookTest;
using book_fixture::GoTo;

using OpeningNameTest = BookTest;

TEST_F(OpeningNameTest, OpeningNamesInEverySymmetry) {
    struct Case {
        const char* moves;
        const char* name; // null: none
    };
    const Case cases[] = {
        {"", nullptr},
        {"c4e3", "Perpendicular"},
        {"f5d6", "Perpendicular"},
        {"d3c5", "Perpendicular"},
        {"e6f4", "Perpendicular"},
        {"c4c3", "Diagonal"},
        {"f5d6c3d3c4", "Tiger"},
        {"f5d6c3d3c4b5", nullptr},
    };
    for (const Case& c : cases) {
        GoTo(c.moves);
        const char* name = OpeningName();
        if (c.name == nullptr)
            EXPECT_EQ(name, nullptr) << c.moves;
        else
            EXPECT_STREQ(name, c.name) << c.moves;
    }
    for (int i = 0; i < BuiltInOpeningCount(); ++i)
        EXPECT_EQ(std::strncmp(BuiltInOpeningSequence(i), "C4", 2), 0) << BuiltInOpeningSequence(i);
}
