// The opening-name generator: levels from the stack of enclosing sequences, names kept whole and
// escaped for C, the public list turned onto c4 with the movers' cases, bad lists refused with their line,
// the generated files' texts, the choice of the built-in list, and the engine's checked-in list equal to
// what the generator makes of the public list.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tools/othello/opname/opname_gen.h"

namespace {

// The process id in the name keeps test processes that run at the same time from sharing a file.
std::string TemporaryPath(const std::string& name) {
    return ::testing::TempDir() + name + "." + std::to_string(getpid());
}

void WriteText(const std::string& path, const std::string& text) {
    // Binary mode writes the text byte for byte, so the "\r\n" ending in the level test reaches
    // the reader unchanged.
    std::ofstream(path, std::ios::binary) << text;
}

std::string ReadText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Each test writes its crafted text to path_ and reads it back through the file-based readers, so
// the readers are tested exactly as the command runs them.
class OpnameTest : public ::testing::Test {
protected:
    // Set up once for the whole suite, since reading checks that moves are legal and the generated
    // texts need the book codes.
    static void SetUpTestSuite() { SetUpOpeningNameEngine(); }
    bool ReadList(const std::string& text, std::vector<NamedOpening>* openings, std::string* error) {
        WriteText(path_, text);
        return ReadOpeningList(path_.c_str(), openings, error);
    }
    bool ReadTsv(const std::string& text, std::vector<NamedOpening>* openings, std::string* error) {
        WriteText(path_, text);
        return ReadNamedOpeningsTsv(path_.c_str(), openings, error);
    }
    void TearDown() override { std::remove(path_.c_str()); }
    // Every test in one process uses the same path; TearDown removes the file after each test.
    std::string path_ = TemporaryPath("openings.txt");
};

} // namespace

TEST_F(OpnameTest, LevelsCountTheEnclosingOpenings) {
    std::vector<NamedOpening> openings;
    std::string error;
    // The Snake line ends in blanks and "\r", which are dropped while the double blanks inside the
    // name stay. The Perpendicular line is separated by a tab.
    ASSERT_TRUE(
        ReadList("4\nC4c3 Diagonal\nC4c3D3c5B2  Snake,  or  Peasant \r\nC4e3\tPerpendicular\nC4c3D3 x\n",
                 &openings, &error))
        << error;
    ASSERT_EQ(openings.size(), 4u);
    EXPECT_EQ(openings[1].name, "Snake,  or  Peasant");
    EXPECT_EQ(openings[2].sequence, "C4e3");
    // The level stack pops C4c3 when C4e3 arrives. So C4c3D3 gets level 0 even though C4c3 is a
    // prefix of it, and only C4c3D3c5B2, read while C4c3 is still on the stack, gets 1.
    EXPECT_EQ(OpeningLevels(openings), (std::vector<int>{0, 1, 0, 0}));
}

TEST_F(OpnameTest, PublicListIsTurnedOntoC4WithTheMoversCases) {
    std::vector<NamedOpening> openings;
    std::string error;
    // The comment line and the empty line give no openings. Perpendicular, Mirror and "By e6"
    // start from three different first moves, yet all land on C4e3, while Tiger keeps Black's
    // moves upper case and White's lower case.
    ASSERT_TRUE(ReadTsv("# a comment\nPerpendicular\tf5d6\nTiger\tf5d6c3d3c4\nMirror\td3c5\n\nBy e6\te6f4\n",
                        &openings, &error))
        << error;
    ASSERT_EQ(openings.size(), 4u);
    EXPECT_EQ(openings[0].sequence, "C4e3");
    EXPECT_EQ(openings[1].sequence, "C4e3F6e6F5");
    EXPECT_EQ(openings[2].sequence, "C4e3");
    EXPECT_EQ(openings[3].sequence, "C4e3");
}

TEST_F(OpnameTest, BadListsAreRefusedWithTheirLine) {
    struct Case {
        const char* text;
        bool tsv;
        const char* message;
    };
    const Case cases[] = {
        {"", false, "line 1: no count"},
        {"x\n", false, "line 1: not a count"},
        {"-1\n", false, "line 1: not a count"},
        {"3\nC4c3 a\nC4e3 b\n", false, "ends before its 3 openings"},
        {"1\nC4c3 a\nC4e3 b\n", false, "line 3: more openings than the count"},
        {"1\nC4c A\n", false, "line 2: the moves are not two characters"},
        {"1\nC4c9 A\n", false, "line 2: a move that is not a square"},
        {"1\nC4c3\n", false, "line 2: no name"},
        {"1\nC4c3 bad\x01name\n", false, "neither printable nor a blank"},
        {"Name f5d6\n", true, "not a name and moves separated by one tab"},
        {"Name\tf5\td6\n", true, "not a name and moves separated by one tab"},
        {"\tf5d6\n", true, "line 1: no name"},
        {"Name\ta1\n", true, "not a legal first move"},
        {"Name\tf5a1\n", true, "a move that is not legal"},
        {"Name\tf5d\n", true, "two characters"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        std::vector<NamedOpening> openings;
        std::string error;
        EXPECT_FALSE(c.tsv ? ReadTsv(c.text, &openings, &error) : ReadList(c.text, &openings, &error));
        // Only a part of the message is matched, so the wording around it may change.
        EXPECT_NE(error.find(c.message), std::string::npos) << error;
    }
    std::vector<NamedOpening> openings;
    std::string error;
    // A file that does not exist is refused; its message is not checked.
    EXPECT_FALSE(ReadOpeningList(TemporaryPath("missing").c_str(), &openings, &error));
    // A sequence whose moves are not legal for the sides their cases name.
    std::string header, source;
    EXPECT_FALSE(OpeningNameTexts({{"Wrong side", "C4E3"}}, &header, &source, &error));
    EXPECT_NE(error.find("not legal"), std::string::npos);
}

TEST_F(OpnameTest, GeneratedFilesHoldEscapedNamesCodesAndLevels) {
    EXPECT_EQ(CStringContents("a \"b\" \\ c?? \t\x01\xe9"), "a \\\"b\\\" \\\\ c\\?\\? \\t\\001\\351");
    std::string header, source, error;
    ASSERT_TRUE(OpeningNameTexts({{"Diagonal", "C4c3"}, {"Say \"hi\"", "C4c3D3"}}, &header, &source, &error));
    EXPECT_NE(header.find("#define OPENING_COUNT       2\n"), std::string::npos);
    EXPECT_NE(header.find("extern OpeningDescriptor opening_list[OPENING_COUNT];\n"), std::string::npos);
    // The second entry's codes are cut out of the generated source itself, from after its last
    // five blanks up to ", 1 }". For that entry only the layout, the escaped name and level 1 are
    // checked.
    EXPECT_EQ(
        source.substr(source.find("OpeningDescriptor opening_list")),
        "OpeningDescriptor opening_list[OPENING_COUNT] = {\n"
        "   { \"Diagonal\",\n     \"C4c3\",\n     1659994584, 1512627031, 0 } ,\n"
        "   { \"Say \\\"hi\\\"\",\n     \"C4c3D3\",\n     " +
            source.substr(source.rfind("     ") + 5, source.rfind(", 1 }") - source.rfind("     ") - 5) +
            ", 1 }\n};\n");
    // Through the files, with the command's entry.
    const std::string folder = TemporaryPath("opname") + "/";
    ASSERT_EQ(system(("mkdir -p " + folder).c_str()), 0);
    // This writes through the real files; the codes and level 0 must match those from the text
    // test above.
    ASSERT_TRUE(WriteOpeningNameFiles({{"Diagonal", "C4c3"}}, folder, &error)) << error;
    EXPECT_NE(ReadText(folder + "opname.c").find("1659994584, 1512627031, 0 }\n};\n"), std::string::npos);
    // A subfolder that does not exist makes the write fail before anything is renamed.
    EXPECT_FALSE(WriteOpeningNameFiles({{"Diagonal", "C4c3"}}, folder + "no/such/", &error));
    EXPECT_NE(error.find("Cannot create source file"), std::string::npos);
    ASSERT_EQ(system(("rm -rf " + folder).c_str()), 0);
}

// The built-in list leaves out what is too long, too deep, transposed or named twice, and puts the rest in
// tree order.
TEST_F(OpnameTest, TheBuiltInChoiceDropsLongDeepAndTransposedOpenings) {
    const std::string bat = "f5f6e6d6c5e3e7c6d7f7c7f4g6e8d8c8g5"; // 17 moves, legal
    const std::string twenty = "f5d6c3d3c4f4c5b3c2b4e3e6c6f6a5a4b5a6d7c7";
    std::string list =
        "Heath\tf5f6e6d6e7\nClassic Heath\tf5f6e6f4g5e7f7\nMirror\te6f4\nPerpendicular\tf5d6\n";
    // Depth 2 to Depth 7 are nested prefixes of bat, so Depth 7 is enclosed by Depth 2 to Depth 6.
    for (int moves = 2; moves <= 7; ++moves)
        list += "Depth " + std::to_string(moves) + "\t" + bat.substr(0, 2 * moves) + "\n";
    // "twenty" holds 20 moves: 38 characters give 19 moves, over the limit of 18, and 36
    // characters give exactly 18.
    list += "Nineteen\t" + twenty.substr(0, 38) + "\nEighteen\t" + twenty.substr(0, 36) + "\n";
    std::vector<NamedOpening> openings;
    std::string error;
    ASSERT_TRUE(ReadTsv(list, &openings, &error)) << error;
    std::vector<std::string> names;
    // Heath's first four moves are Depth 4's, so in tree order Heath follows Depth 4 with level 3.
    for (const NamedOpening& opening : ChooseBuiltInOpenings(openings)) names.push_back(opening.name);
    // Classic Heath passes through Heath's position by another order; Perpendicular's position is Mirror's
    // under a symmetry, and Mirror comes first; Depth 7 has five enclosing openings; Nineteen is too long.
    EXPECT_EQ(names, (std::vector<std::string>{"Depth 2", "Depth 3", "Depth 4", "Heath", "Depth 5", "Depth 6",
                                               "Mirror", "Eighteen"}));
}

TEST_F(OpnameTest, CheckedInListIsTheGeneratorsOutputOfThePublicList) {
    // SOURCE_DIR names the folder that holds othello/engine/generated. The public list is looked
    // for one and then two folders above it.
    const std::string source_dir = std::getenv("SOURCE_DIR") ? std::getenv("SOURCE_DIR") : "";
    std::string list = source_dir + "/../shared/data/openings/named-openings.tsv";
    if (!std::ifstream(list).good()) list = source_dir + "/../../shared/data/openings/named-openings.tsv";
    // Skipped rather than failed when the public list is not present, so the test passes without
    // it.
    if (!std::ifstream(list).good()) GTEST_SKIP() << "no public opening list beside the repository";
    std::vector<NamedOpening> openings;
    std::string header, source, error;
    ASSERT_TRUE(ReadNamedOpeningsTsv(list.c_str(), &openings, &error)) << error;
    openings = ChooseBuiltInOpenings(openings);
    // 76 openings from c4 c3 on, 2 to 18 moves, 0 to 4 enclosing openings.
    ASSERT_EQ(openings.size(), 76u);
    EXPECT_EQ(openings[0].sequence, "C4c3");
    size_t shortest = 60, longest = 0;
    for (const NamedOpening& opening : openings) {
        // Each move takes two characters, so half the sequence length is the move count.
        shortest = std::min(shortest, opening.sequence.size() / 2);
        longest = std::max(longest, opening.sequence.size() / 2);
    }
    EXPECT_EQ(shortest, 2u);
    EXPECT_EQ(longest, 18u);
    const std::vector<int> levels = OpeningLevels(openings);
    EXPECT_EQ(levels[0], 0);
    EXPECT_EQ(*std::max_element(levels.begin(), levels.end()), 4);
    ASSERT_TRUE(OpeningNameTexts(openings, &header, &source, &error)) << error;
    // The first built-in opening must carry the same codes and level as the crafted C4c3 entry
    // above.
    EXPECT_NE(source.find("     \"C4c3\",\n     1659994584, 1512627031, 0 }"), std::string::npos);
    // Both files must match the checked-in copies byte for byte, so any change to the list or its
    // layout means regenerating them.
    EXPECT_EQ(ReadText(source_dir + "/othello/engine/generated/opname.h"), header);
    EXPECT_EQ(ReadText(source_dir + "/othello/engine/generated/opname.c"), source);
}
