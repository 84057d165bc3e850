// The mission file: the one refusal, a table of files read the tolerant way with the values the plan then
// holds (numbers at their extremes included), the notes for the checker, then what an accepted file does to
// the world, including the reader's remembered values.
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <functional>
#include <string>

#include "game/world/mission/mission_file.h"
#include "game/world/rules/enemy_ai.h"
#include "game/world/tests/mission_fixture.h"

namespace {

using MissionFileTest = MissionWorld;

// What Parse reports: whether the text was accepted, the first line of the error text, and the
// line number taken from the error. The line stays 0 when the text is accepted and is -1 when the
// error names no line.
struct Parsed {
    bool ok;
    std::string message; // first line of the error
    int line;
};

// Test texts are written with blanks between values, which the mission file does not separate by: each
// blank becomes a tab and each '_' a blank (the blank inside a text such as a message).
std::string Tabs(std::string text) {
    // A single pass over each character, so a '_' turned into a blank is never turned into a tab
    // as well. For example "name First_light" becomes "name", a tab, then "First light".
    for (char& c : text) c = c == ' ' ? '\t' : c == '_' ? ' ' : c;
    return text;
}

// Converts the written text with Tabs and reads it under the file name "m\data.txt", with no read
// mode passed. On failure it also checks that the error names that file followed by " line ".
Parsed Parse(const std::string& written, MissionPlan* plan) {
    const std::string text = Tabs(written);
    char error[MISSION_ERROR_SIZE];
    const bool ok = ParseMissionText(reinterpret_cast<const uint8_t*>(text.data()), text.size(),
                                     "m\\data.txt", plan, error, sizeof error);
    Parsed p{ok, "", 0};
    if (!ok) {
        const std::string e = error;
        p.message = e.substr(0, e.find('\n'));
        const size_t at = e.rfind(" line ");
        EXPECT_NE(e.find("'m\\data.txt' line "), std::string::npos) << e;
        p.line = at == std::string::npos ? -1 : std::stoi(e.substr(at + 6));
    }
    return p;
}

// A complete file: a mission section, a friendly and an enemy entity, one event and END. Its last
// four characters, "END\n", are cut off by the refusal test, which leaves 21 lines before the
// block it appends.
const char GOOD[] = "MISSIONBEGIN\nmusic \\main\\music\\theme.wav\nmappos 100 100\nname First_light\n"
                    "briefing Go.\\nNow*\nMISSIONEND\n"
                    "ENTITYBEGIN\ntype COMMAND\nside FRIEND\npos 200 200\ncondition LOSE DESTROY\nENTITYEND\n"
                    "ENTITYBEGIN\ntype TANK\nside ENEMY\npos 800 800\ncondition WIN DESTROY\nENTITYEND\n"
                    "EVENTSBEGIN\nevent 0 0 0 TIME MESSAGE Hold_on 30\nEVENTSEND\nEND\n";

// Unknown words, values and lines elsewhere are noted and read past. An entity type that is not
// listed is the one thing shown here to refuse the whole file, with the line of that "type".
TEST_F(MissionFileTest, OnlyAnEntityOfAnUnlistedTypeRefusesTheFile) {
    const struct {
        const char* what;
        std::string text;
        int line;
    } cases[] = {
        {"unknown entity type", "ENTITYBEGIN\ntype TANKK\nENTITYEND\n", 2},
        {"after a good block",
         std::string(GOOD).substr(0, std::strlen(GOOD) - 4) +
             "ENTITYBEGIN\nside ENEMY\ntype _TANK\nENTITYEND\n",
         24},
    };
    // Each case reads into a fresh plan, so nothing is carried over from the case before.
    for (const auto& c : cases) {
        MissionPlan plan;
        const Parsed p = Parse(c.text, &plan);
        EXPECT_FALSE(p.ok) << c.what;
        EXPECT_EQ(p.message, MISSION_BAD_TYPE) << c.what;
        EXPECT_EQ(p.line, c.line) << c.what;
    }
}

// Files the reader takes the tolerant way, each with what the plan then holds.
TEST_F(MissionFileTest, TolerantReadingGivesTheValuesOfTheFormat) {
    using Check = std::function<void(const MissionPlan&)>;
    // Builds a check for a file that places exactly one entity. It compares type, side and
    // position as one vector, so a mismatch prints all four values together.
    auto entity = [](int type, int side, int x, int y) {
        return [=](const MissionPlan& p) {
            ASSERT_EQ(p.entities.size(), 1u);
            EXPECT_EQ(
                (std::vector<int>{p.entities[0].type, p.entities[0].side, p.entities[0].x, p.entities[0].y}),
                (std::vector<int>{type, side, x, y}));
        };
    };
    // The check for files that must place neither an entity nor an event.
    auto nothing_placed = [](const MissionPlan& p) {
        EXPECT_TRUE(p.entities.empty());
        EXPECT_TRUE(p.events.empty());
    };
    const struct {
        const char* what;
        std::string text;
        Check check;
    } cases[] = {
        {"good", GOOD,
         [](const MissionPlan& p) {
             EXPECT_EQ(p.entities.size(), 2u);
             EXPECT_EQ(p.events.size(), 1u);
             // gtest builds the streamed text only when the check fails, which is exactly when
             // notes has a first element to print.
             EXPECT_TRUE(p.notes.empty()) << p.notes[0].text;
         }},
        {"empty file", "", nothing_placed},
        {"text after END is not read", "END\nENTITYBEGIN\ntype NOSUCH\n", nothing_placed},
        {"unknown words are skipped", "HELLO\nENTITYBEGIN\ncolour red\ntype TANK\npos 5 5\nENTITYEND\n",
         entity(TANK, SIDE_NEUTRAL, 5, 5)},
        // The text may end without END, after its last section.
        {"no END", "ENEMYAIBEGIN\nbuildfrequency 7\nENEMYAIEND\nFRIENDLYRESOURCE 5",
         [](const MissionPlan& p) {
             // The last setting has no newline and no END after it, and is still read.
             EXPECT_EQ(p.build_period.value, 7);
             EXPECT_EQ(p.friendly_resource.value, 5);
         }},
        {"unknown AI types are -1, unit type indexes outside 0-9 ignored",
         "ENEMYAIBEGIN\ncommandentity HQ\ngatheringentity MINER\nunittypes 3 LASERTANK\nunittypes 10 TANK\n"
         "unittypes -1 TANK\nunittypes 9 TANK\nENEMYAIEND\n",
         [](const MissionPlan& p) {
             // Unlisted names for the enemy's command and gathering types become -1 rather than
             // being skipped.
             EXPECT_EQ(p.command_type.value, -1);
             EXPECT_EQ(p.gatherer_type.value, -1);
             // Slot 3 counts as set even though its type is unknown. The lines for slots 10 and -1
             // are dropped without touching any slot.
             EXPECT_TRUE(p.unit_types[3].set);
             EXPECT_EQ(p.unit_types[3].value, -1);
             for (int i : {0, 1, 2, 4, 5, 6, 7, 8}) EXPECT_FALSE(p.unit_types[i].set) << i;
             EXPECT_EQ(p.unit_types[9].value, TANK);
         }},
        {"unknown technology ignored", "TECHLISTBEGIN\nitem TANK\nitem NUKE\nTECHLISTEND\n",
         [](const MissionPlan& p) { EXPECT_EQ(p.tech_items, std::vector<int>{TANK}); }},
        // Numbers as atoi reads them: a leading blank, trailing letters, no digits at all.
        {"position with a blank and letters", "ENTITYBEGIN\ntype TANK\npos _5 7five\nENTITYEND\n",
         entity(TANK, SIDE_NEUTRAL, 5, 7)},
        {"position not a number", "ENTITYBEGIN\ntype TANK\npos five 5\nENTITYEND\n",
         entity(TANK, SIDE_NEUTRAL, 0, 5)},
        // Points are held to where they still lie outside the world (creation clamps entities into it).
        {"positions held", "ENTITYBEGIN\ntype TANK\npos 1024 -2147483648\nENTITYEND\n",
         entity(TANK, SIDE_NEUTRAL, 1024, MISSION_COORD_MIN)},
        {"event points held",
         "EVENTSBEGIN\nevent 2147483647 -5000 TANK ANYMOVETO SPAWN w 1 TANK 99999 -99999 FRIEND\nEVENTSEND\n",
         [](const MissionPlan& p) {
             // 2147483647 and -5000 for the event point, and 99999 and -99999 for the spawn point,
             // are all held to the coordinate bounds. The spawn point lands in p2 and p3.
             const ConditionNode& n = p.events.at(0).node;
             EXPECT_EQ((std::vector<int>{n.x, n.y, n.p2, n.p3}),
                       (std::vector<int>{MISSION_COORD_MAX, MISSION_COORD_MIN, MISSION_COORD_MAX,
                                         MISSION_COORD_MIN}));
         }},
        {"Tessarin held to the account", "FRIENDLYRESOURCE -5\nENEMYRESOURCE 99999999999\n",
         [](const MissionPlan& p) {
             // Negative amounts become 0, and amounts past the int range become ACCOUNT_MAX.
             EXPECT_EQ(p.friendly_resource.value, 0);
             EXPECT_EQ(p.enemy_resource.value, ACCOUNT_MAX);
         }},
        {"Tessarin as atoi reads it", "ENEMYRESOURCE 1e5\n",
         [](const MissionPlan& p) { EXPECT_EQ(p.enemy_resource.value, 1); }},
        {"hit points held", "ENTITYBEGIN\ntype TANK\npos 5 5\nresource 2147483647\nENTITYEND\n",
         [](const MissionPlan& p) {
             // A hit-point value of INT_MAX is cut to HIT_POINTS_MAX. The next case shows that 0
             // is kept as 0 and not replaced by a default.
             ASSERT_EQ(p.entities.size(), 1u);
             EXPECT_EQ(p.entities[0].resource, HIT_POINTS_MAX);
         }},
        {"zero hit points", "ENTITYBEGIN\ntype TANK\npos 5 5\nresource 0\nENTITYEND\n",
         [](const MissionPlan& p) { EXPECT_EQ(p.entities.at(0).resource, 0); }},
        {"enemy counts held",
         "ENEMYAIBEGIN\nattackforces 8x\ngatheringunits -3\nbuildfrequency 2147483647\n"
         "ENEMYAIEND\n",
         [](const MissionPlan& p) {
             // "8x" reads as 8, -3 is raised to 0, and INT_MAX is cut to 1000000 for the build
             // period.
             EXPECT_EQ(p.attack_force_size.value, 8);
             EXPECT_EQ(p.wanted_gatherers.value, 0);
             EXPECT_EQ(p.build_period.value, 1000000);
         }},
        {"mappos held to the world", "MISSIONBEGIN\nmappos -2147483648 2147483647\nMISSIONEND\n",
         [](const MissionPlan& p) {
             // Unlike entity and event points, mappos is held inside the map: INT_MIN becomes 0
             // and INT_MAX becomes MAP_COORD_MAX.
             EXPECT_EQ(p.mappos_x, 0);
             EXPECT_EQ(p.mappos_y, MAP_COORD_MAX);
         }},
        {"countdown seconds held",
         "EVENTSBEGIN\nevent 1 1 TANK TIME TIMECOUNTDOWN w 5 LOSE -60\n"
         "event 1 1 0 TIME TIMECOUNTDOWN w 5 WIN 2147483647\nEVENTSEND\n",
         [](const MissionPlan& p) {
             // The countdown's seconds go to p2. -60 becomes 0 and INT_MAX becomes 1000000,
             // whether the line names TANK or 0 as its type.
             ASSERT_EQ(p.events.size(), 2u);
             EXPECT_EQ(p.events[0].node.p2, 0);
             EXPECT_EQ(p.events[1].node.p2, 1000000);
         }},
        {"event numbers at the extremes",
         "EVENTSBEGIN\nevent 0 0 0 TIME WIN w 99999999999\nevent 0 0 TANK TYPECOUNT LOSE w -99999999999\n"
         "EVENTSEND\n",
         [](const MissionPlan& p) {
             // Values past the int range saturate rather than wrap: a TIME line's threshold
             // becomes INT_MAX, and a TYPECOUNT line's count becomes INT_MIN.
             ASSERT_EQ(p.events.size(), 2u);
             EXPECT_EQ(p.events[0].node.threshold, INT_MAX);
             EXPECT_EQ(p.events[1].node.count, INT_MIN);
         }},
        {"event seconds as atoi reads them", "EVENTSBEGIN\nevent 1 1 TANK TIME WIN w soon\nEVENTSEND\n",
         [](const MissionPlan& p) { EXPECT_EQ(p.events.at(0).node.threshold, 0); }},
        {"MOVETO point off the map",
         "ENTITYBEGIN\ntype TANK\npos 5 5\ncondition WIN MOVETO 5 -1\nENTITYEND\n",
         [](const MissionPlan& p) {
             // A MOVETO target is not clamped when it is read. Its y of -1 is kept, and the
             // win_moveto flag is set.
             ASSERT_EQ(p.entities.size(), 1u);
             EXPECT_TRUE(p.entities[0].win_moveto);
             EXPECT_EQ(p.entities[0].win_y, -1);
         }},
        // A first block without a type places nothing; the next one without a position takes the one
        // read last.
        {"first block without a type places nothing",
         "ENTITYBEGIN\npos 5 5\nENTITYEND\nENTITYBEGIN\ntype TANK\nENTITYEND\n",
         entity(TANK, SIDE_NEUTRAL, 5, 5)},
        {"first block without a position places nothing", "ENTITYBEGIN\ntype TANK\nENTITYEND\n",
         nothing_placed},
        // An unlisted type on an event line becomes the remembered type -1, and the next block that names
        // none places nothing; TYPECOUNT of it counts nothing.
        {"unlisted event and spawn types are -1",
         "EVENTSBEGIN\nevent 1 1 SUB TYPECOUNT WIN w 0\nevent 1 1 TANK TYPECOUNT SPAWN w 0 UFO 5 5 FRIEND\n"
         "EVENTSEND\nENTITYBEGIN\nENTITYEND\n",
         [](const MissionPlan& p) {
             // SUB is unlisted, so the first node's subject is -1. The second line's TANK is its
             // subject, while its unlisted spawn type UFO becomes p1 -1 without replacing TANK as
             // the remembered type.
             ASSERT_EQ(p.events.size(), 2u);
             EXPECT_EQ(p.events[0].node.subject, -1);
             EXPECT_EQ(p.events[1].node.subject, TANK);
             EXPECT_EQ(p.events[1].node.p1, -1);
             EXPECT_EQ(p.entities.size(), 1u); // TANK, remembered from the second line
         }},
        {"TYPECOUNT before any type", "EVENTSBEGIN\nevent 1 1 0 TYPECOUNT WIN w 0\nEVENTSEND\n",
         [](const MissionPlan& p) { EXPECT_EQ(p.events.at(0).node.subject, -1); }},
        // Incomplete lines add nothing; the next line is read whole.
        {"incomplete lines",
         "EVENTSBEGIN\nevent 1 1 TANK TIME MESSAGE\nevent 1 1 TANK ANYMOVETO MESSAGE\n"
         "event 1 1 TANK TIME MESSAGE hi\nevent 1 1 TANK ANYMOVETO SPAWN w 3 TANK 10 10\n"
         "event 1 1 TANK ANYMOVETO SPAWN w 3 TANK 10 10 ENEMY\nevent 1 1 0 TIME WIN w 5\nEVENTSEND\n",
         [](const MissionPlan& p) {
             // Of the six lines, only the last one, a TIME WIN line, becomes a node. Each earlier
             // line adds nothing and does not stop the next line from being read.
             ASSERT_EQ(p.events.size(), 1u);
             EXPECT_EQ(p.events[0].node.action, ACTION_WIN);
             EXPECT_EQ(p.events[0].node.threshold, 5);
         }},
        {"unknown trigger adds nothing", "EVENTSBEGIN\nevent 1 1 TANK SOMETIME WIN w 5\nEVENTSEND\n",
         nothing_placed},
    };
    // SCOPED_TRACE labels any failure with the case name. The ASSERT ends the whole test at the
    // first case the reader refuses, so the cases after it are not run.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        MissionPlan plan;
        const Parsed p = Parse(c.text, &plan);
        ASSERT_TRUE(p.ok) << p.message << " at " << p.line;
        c.check(plan);
    }
}

// A saved game reads only the briefing part: what the rest of the file says, refusals included, is not read.
TEST_F(MissionFileTest, TheBriefingPartIsAllASavedGameReads) {
    // The DRAGON block comes before the mission section and would refuse a whole read. In
    // briefing-only mode entity blocks are not read, so the file is still accepted.
    MissionPlan plan;
    const std::string text =
        Tabs("ENTITYBEGIN\ntype DRAGON\nENTITYEND\nMISSIONBEGIN\nname First_light\n"
             "briefing Go.\\nNow*\nMISSIONEND\nTECHLISTBEGIN\nitem TANK\nTECHLISTEND\n"
             "FRIENDLYRESOURCE 500\nEVENTSBEGIN\nevent 1 1 TANK TIME WIN w 5\nEVENTSEND\n");
    char error[MISSION_ERROR_SIZE];
    ASSERT_TRUE(ParseMissionText(reinterpret_cast<const uint8_t*>(text.data()), text.size(), "m\\data.txt",
                                 &plan, error, sizeof error, MissionRead::BRIEFING_ONLY))
        << error;
    // The name's '_' became a blank through Tabs. The briefing's backslash-n and '*' are still
    // stored as written.
    EXPECT_STREQ(plan.name, "First light");
    EXPECT_STREQ(plan.briefing, "Go.\\nNow*"); // edited in place when applied
    // The technology list belongs to the briefing part and is read. The resource, entity and event
    // lines are not, and leave no notes behind.
    EXPECT_EQ(plan.tech_items, std::vector<int>{TANK});
    EXPECT_TRUE(plan.entities.empty());
    EXPECT_TRUE(plan.events.empty());
    EXPECT_FALSE(plan.friendly_resource.set);
    EXPECT_TRUE(plan.notes.empty());
}

TEST_F(MissionFileTest, WhatIsReadLooselyIsNotedWithItsLine) {
    MissionPlan plan;
    // After Tabs, "_5" becomes a tab followed by a blank, so the value read is " 5". The reader
    // notes that it read this as 5.
    ASSERT_TRUE(Parse("HELLO\nTECHLISTBEGIN\nitem NUKE\nTECHLISTEND\nFRIENDLYRESOURCE _5\n"
                      "EVENTSBEGIN\nevent 1 1 TANK TIME MESSAGE\nEVENTSEND\n",
                      &plan)
                    .ok);
    std::vector<std::string> notes;
    for (const MissionNote& n : plan.notes) notes.push_back(std::to_string(n.line) + ": " + n.text);
    EXPECT_EQ(notes,
              (std::vector<std::string>{"1: 'HELLO' skipped", "3: the type 'NUKE' is not listed",
                                        "5: ' 5' is read as 5", "7: an incomplete event line adds nothing"}));
}

// A text that ends inside a section (a BEGIN without its END: a cut file, which may have lost the mission's
// conditions) is damaged, for the whole file and for a saved game's briefing part alike; the error names the
// line the section began at.
TEST_F(MissionFileTest, ATextThatEndsInsideASectionIsDamaged) {
    // A section_line of 0 marks a text where no section is open at the end, so it must be
    // accepted.
    const struct {
        const char* what;
        const char* text;
        int section_line;
    } cases[] = {
        {"entity block", "MISSIONBEGIN\nname M\nMISSIONEND\nENTITYBEGIN\ntype TANK\npos 5 5\n", 4},
        {"entity block after a whole one",
         "ENTITYBEGIN\ntype TANK\npos 5 5\nENTITYEND\nENTITYBEGIN\ntype TANK\nside ENEMY", 5},
        {"enemy section", "ENEMYAIBEGIN\nbuildfrequency 7\nattackforces", 1},
        {"events", "EVENTSBEGIN\nevent 1 1 TANK TIME WIN w 5\n", 1},
        {"event line", "EVENTSBEGIN\nevent 1 1 TANK", 1},
        {"technology list", "TECHLISTBEGIN\nitem", 1},
        {"mission section", "FRIENDLYRESOURCE 5\nMISSIONBEGIN\nname M\n", 2},
        // No section is open: a setting's missing value is skipped as before.
        {"a setting's value", "FRIENDLYRESOURCE", 0},
    };
    // Every case is read once as a whole file and once in briefing-only mode. A cut section must
    // refuse the text in both modes.
    for (const auto& c : cases)
        for (const MissionRead read : {MissionRead::WHOLE, MissionRead::BRIEFING_ONLY}) {
            const std::string text = Tabs(c.text);
            MissionPlan plan;
            char error[MISSION_ERROR_SIZE];
            const bool ok = ParseMissionText(reinterpret_cast<const uint8_t*>(text.data()), text.size(),
                                             "m\\data.txt", &plan, error, sizeof error, read);
            if (!c.section_line) {
                EXPECT_TRUE(ok) << c.what << ": " << error;
                continue;
            }
            ASSERT_FALSE(ok) << c.what << (read == MissionRead::BRIEFING_ONLY ? ", briefing part" : "");
            // cut_line gives the plan the line where the open section began. The first line of the
            // error gives the same number to the player.
            EXPECT_EQ(plan.cut_line, c.section_line) << c.what;
            EXPECT_EQ(std::string(error).substr(0, std::string(error).find('\n')),
                      "The file ends inside the section begun at line " + std::to_string(c.section_line))
                << c.what;
        }
}

TEST_F(MissionFileTest, EventLinesBecomeTheirNodes) {
    MissionPlan plan;
    const std::string text = "ENTITYBEGIN\ntype TURRET\nside ENEMY\npos 10 10\nENTITYEND\n"
                             "EVENTSBEGIN\n"
                             "event 500 500 0 ANYMOVETO TIMECOUNTDOWN w 7 LOSE 60\n"
                             "event 0 0 0 TYPECOUNT MESSAGE Turrets_down 0 extra\n"
                             "event 0 0 0 TIME WIN w 300\n"
                             "event 0 0 0 TIME SPAWN w 5 TANK 10 10 FRIEND\n"
                             "event 0 0 0 TIME TIMECOUNTDOWN w 5 DRAW 60\n"
                             "event 0 0 0 TIME DANCE\n"
                             "event 40 50 0 ANYMOVETO SPAWN w 1 TANK 60 70 ENEMY ATTACKING\n"
                             "event 0 0 0 TYPECOUNT SPAWN w 2 TROOPER 80 90 ENEMY HOLD\n"
                             "event 0 0 0 TIME KILLCOUNTDOWN w 9\n"
                             "EVENTSEND\n";
    ASSERT_TRUE(Parse(text, &plan).ok);
    // The file has ten event lines but only six become nodes. The nodes keep file order, so
    // expected[i] follows the order of the lines.
    ASSERT_EQ(plan.events.size(), 6u);
    std::vector<int> noted;
    for (const MissionNote& n : plan.notes) noted.push_back(n.line);
    EXPECT_EQ(noted, (std::vector<int>{8, 10, 11,
                                       12})); // the word after a line's values, three lines adding nothing
    struct Expect {
        // n is compared with both threshold and count, so each node must hold the same number in
        // both fields.
        int trigger, action, x, y, subject, n, p1, p2, p3, p4, p5;
    } expected[] = {
        {TRIGGER_ANYMOVETO, ACTION_TIMECOUNTDOWN, 500, 500, 0, 0, ACTION_LOSE, 60, -1, -1, -1},
        {TRIGGER_TYPECOUNT, ACTION_MESSAGE, 0, 0, TURRET, 0, -1, -1, -1, -1, -1},
        {TRIGGER_TIME, ACTION_WIN, 0, 0, 0, 300, -1, -1, -1, -1, -1},
        {TRIGGER_ANYMOVETO, ACTION_SPAWN, 40, 50, 0, 0, TANK, 60, 70, SPAWN_ENEMY, ATTACK_MODE_ATTACKING},
        // The spawn after ANYMOVETO made TANK the remembered type; the one after TYPECOUNT does not.
        {TRIGGER_TYPECOUNT, ACTION_SPAWN, 0, 0, TANK, 2, TROOPER, 80, 90, SPAWN_ENEMY, ATTACK_MODE_DEFENDING},
        {TRIGGER_TIME, ACTION_KILLCOUNTDOWN, 0, 0, 0, 9, -1, -1, -1, -1, -1},
    };
    for (size_t i = 0; i < plan.events.size(); ++i) {
        const ConditionNode& n = plan.events[i].node;
        const Expect& e = expected[i];
        EXPECT_EQ((std::vector<int>{n.trigger, n.action, n.x, n.y, n.subject, n.threshold, n.count, n.p1,
                                    n.p2, n.p3, n.p4, n.p5}),
                  (std::vector<int>{e.trigger, e.action, e.x, e.y, e.subject, e.n, e.n, e.p1, e.p2, e.p3,
                                    e.p4, e.p5}))
            << "event " << i;
    }
    // The message is stored with '_' turned into a blank, and the 0 after it is the threshold.
    EXPECT_STREQ(plan.events[1].node.message, "Turrets down");
}

// Reads the text and then applies the plan. Every check after that is on the world state, not on
// the plan.
TEST_F(MissionFileTest, AnAcceptedFileFillsTheWorld) {
    const std::string text =
        "ENEMYAIBEGIN\ncommandentity COMMAND\ngatheringentity BUILDER\nattackforces 4\ngatheringunits 2\n"
        "buildfrequency 100\nunittypes 0 TANK\nunittypes 9 GUNSHIP\nENEMYAIEND\n"
        "MISSIONBEGIN\nmappos 1000 1000\nMISSIONEND\nRADARALWAYSON\n"
        "TECHLISTBEGIN\nitem TROOPER\nitem POWERPLANT\nTECHLISTEND\nFRIENDLYRESOURCE 1500\nENEMYRESOURCE "
        "900\n"
        // A friendly block's mode passes on to the next enemy block.
        "ENTITYBEGIN\ntype COMMAND\nside FRIEND\npos 150 150\nmode ATTACKING\ncondition LOSE "
        "DESTROY\nENTITYEND\n"
        "ENTITYBEGIN\ntype TROOPER\npos 180 150\nname Sergeant_Ko\nresource 55\ncondition WIN MOVETO 900 "
        "900\n"
        "disabled\nENTITYEND\n"
        "ENTITYBEGIN\ntype FACTORY\nside ENEMY\npos 800 800\nENTITYEND\n"
        "ENTITYBEGIN\ntype COMMAND\nside ENEMY\npos 850 800\ncondition WIN DESTROY\nmode "
        "DEFENDING\nENTITYEND\n"
        "ENTITYBEGIN\npos 860 700\nENTITYEND\n" // the same type and side again
        "ENTITYBEGIN\ntype R0MINERAL\nside NONE\npos 500 500\nresource 8000\nENTITYEND\n"
        "EVENTSBEGIN\nevent 0 0 0 TIME WIN w 300\nevent 0 0 0 TIME MESSAGE hi 5\nEVENTSEND\n";
    MissionPlan plan;
    ASSERT_TRUE(Parse(text, &plan).ok);
    ASSERT_TRUE(ApplyMissionPlan(plan));
    // The enemy settings from ENEMYAIBEGIN are copied into mission.enemy_ai field for field.
    EXPECT_EQ(mission.enemy_ai.command_type, COMMAND);
    EXPECT_EQ(mission.enemy_ai.gatherer_type, BUILDER);
    EXPECT_EQ(mission.enemy_ai.attack_force_size, 4);
    EXPECT_EQ(mission.enemy_ai.wanted_gatherers, 2);
    EXPECT_EQ(mission.enemy_ai.build_period, 100);
    EXPECT_EQ(mission.enemy_ai.unit_types[0], TANK);
    // Slot 5 is not named in the file and reads 0 after the plan is applied.
    EXPECT_EQ(mission.enemy_ai.unit_types[5], 0);
    EXPECT_EQ(mission.enemy_ai.unit_types[9], GUNSHIP);
    // The camera is not set to the mappos values themselves: mappos 1000,1000 puts the camera at
    // 784,804.
    EXPECT_EQ(view.camera_x, 784);
    EXPECT_EQ(view.camera_y, 804);
    EXPECT_EQ(mission.radar_always_on, 1);
    // Applying the tech list makes exactly TROOPER and POWERPLANT available among the demo types,
    // and every other type unavailable.
    for (int t = 0; t < DEMO_TYPE_END; ++t)
        EXPECT_EQ(types_[t].available, t == TROOPER || t == POWERPLANT) << t;
    EXPECT_EQ(mission.player_account.amount, 1500);
    EXPECT_EQ(mission.enemy_account.amount, 900);
    // Entities: ids by side, modes only for the enemy, the trooper disabled and named.
    Entity* hq = FindEntityById(1);
    Entity* trooper = FindEntityById(2);
    Entity* factory = FindEntityById(65000);
    Entity* enemy_hq = FindEntityById(64999);
    Entity* second = FindEntityById(64998);
    ASSERT_TRUE(hq && trooper && factory && enemy_hq && second);
    EXPECT_EQ(hq->attack_mode, ATTACK_MODE_NONE);
    // The friendly HQ's mode is not kept on it but is given to the factory, the next enemy block.
    // The block that repeats the enemy HQ's type and side does not take its mode.
    EXPECT_EQ(factory->attack_mode, ATTACK_MODE_ATTACKING);
    EXPECT_EQ(enemy_hq->attack_mode, ATTACK_MODE_DEFENDING);
    EXPECT_EQ(second->attack_mode, ATTACK_MODE_NONE);
    EXPECT_EQ(second->type, COMMAND);
    // "disabled" zeroes both speed and canattack. "resource 55" sets both the current and the
    // maximum hit points of a unit.
    EXPECT_EQ(trooper->speed, 0);
    EXPECT_EQ(trooper->canattack, 0);
    EXPECT_STREQ(trooper->name, "Sergeant Ko");
    EXPECT_EQ(trooper->hit_points, 55);
    EXPECT_EQ(trooper->max_hit_points, 55);
    int minerals = 0;
    for (const Entity* e = mission.entity_list; e; e = e->next)
        if (e->type == R0MINERAL) {
            ++minerals;
            // A neutral mineral gets id 0 and its resource as hit points. The count checks that
            // exactly one is placed.
            EXPECT_EQ(e->id, 0u);
            EXPECT_EQ(e->hit_points, 8000);
        }
    EXPECT_EQ(minerals, 1);
    // The enemy rebuilds its buildings except the one that is a win target (newest entry first).
    std::vector<std::vector<int>> rebuild;
    for (const RebuildEntry* r = mission.enemy_ai.rebuild_list; r; r = r->next)
        rebuild.push_back({r->type, r->x, r->y});
    // The enemy HQ at 850,800 is a WIN DESTROY target and is left out of the rebuild list. The
    // list is walked newest first, so the second COMMAND comes before the FACTORY.
    EXPECT_EQ(rebuild, (std::vector<std::vector<int>>{{COMMAND, 860, 700}, {FACTORY, 800, 800}}));
    // Conditions: newest first.
    ASSERT_NE(mission.win_conditions.head, nullptr);
    // The enemy HQ's DESTROY condition was read after the trooper's MOVETO and so is the head.
    // Conditions refer to entities by their ids, 64999 and 2.
    EXPECT_EQ(mission.win_conditions.head->trigger, TRIGGER_DESTROY);
    EXPECT_EQ(mission.win_conditions.head->subject, 64999);
    ASSERT_NE(mission.win_conditions.head->next, nullptr);
    EXPECT_EQ(mission.win_conditions.head->next->trigger, TRIGGER_MOVETO);
    EXPECT_EQ(mission.win_conditions.head->next->subject, 2);
    EXPECT_EQ(mission.win_conditions.head->next->x, 900);
    ASSERT_NE(mission.lose_conditions.head, nullptr);
    // Only the friendly HQ carries a LOSE condition, so the lose list has exactly one node.
    EXPECT_EQ(mission.lose_conditions.head->subject, 1);
    EXPECT_EQ(mission.lose_conditions.head->next, nullptr);
    ASSERT_NE(mission.mission_events.head, nullptr);
    // The MESSAGE event came later in the file and so heads the list, ahead of WIN at 300 seconds.
    EXPECT_EQ(mission.mission_events.head->action, ACTION_MESSAGE);
    EXPECT_EQ(mission.mission_events.head->next->action, ACTION_WIN);
    EXPECT_EQ(mission.mission_events.head->next->threshold, 300);
}

TEST_F(MissionFileTest, MapposNearTheCornerPutsTheCameraAtTheOrigin) {
    MissionPlan plan;
    ASSERT_TRUE(Parse("MISSIONBEGIN\nmappos 100 100\nMISSIONEND\n", &plan).ok);
    // The camera is set beforehand so the check shows that applying the plan overwrites it.
    view.camera_x = view.camera_y = 55;
    ASSERT_TRUE(ApplyMissionPlan(plan));
    // Both axes land on 0 from mappos 100,100. This is the same mappos that GOOD uses.
    EXPECT_EQ(view.camera_x, 0);
    EXPECT_EQ(view.camera_y, 0);
}

} // namespace
