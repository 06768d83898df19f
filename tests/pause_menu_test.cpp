// The pause menu's keys and picture, and the keys of each screen.
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <string>
#include <vector>

#include "platform/live/pause_menu.h"
#include "platform/live/screen_keys.h"

namespace nova {
namespace {

// Feeds the pause menu key presses and pad buttons, then compares its answer and the choices it
// holds, and draws it over a filled screen. The menu keeps its selected item and its choices
// between calls of obey, so the order of the presses decides which item a later one acts on. The
// last test covers the key rules of each phase: which digits the arrows stand for, where the ship
// steers, and that a key card is there.
const KeyPress kUp = KeyPress::extended(scan::up), kDown = KeyPress::extended(scan::down),
               kLeft = KeyPress::extended(scan::left), kRight = KeyPress::extended(scan::right);
// The cast keeps a character code above 127 from turning negative where char is signed.
KeyPress key(char c) { return KeyPress::character(static_cast<std::uint8_t>(c)); }

struct MenuCase {
    const char* what;
    MenuChoices start;
    std::vector<KeyPress> keys;
    // The answer to the last press alone; earlier answers are not compared. From volume 10, two
    // lefts end in none: the first goes to 0, the second changes nothing.
    MenuAnswer last;
    MenuChoices end;
};

TEST(PauseMenuTest, KeysChooseChangeAndAnswer) {
    const MenuChoices standard{false, 100, 100};
    // The items wrap round: go on, Sound, volume, pace, Quit. Three downs or two ups from the top
    // both reach the pace. The choices are written as mute, volume, pace.
    const MenuCase cases[] = {
        {"Enter on the first item goes on", standard, {key(13)}, MenuAnswer::resume, standard},
        {"Esc goes on", standard, {key(27)}, MenuAnswer::resume, standard},
        {"Q quits", standard, {key('q')}, MenuAnswer::quit, standard},
        {"up from the top is Quit", standard, {kUp, key(13)}, MenuAnswer::quit, standard},
        {"S turns the sound off", standard, {key('S')}, MenuAnswer::changed, {true, 100, 100}},
        {"Enter on Sound turns it back on", {true, 100, 100}, {kDown, key(13)}, MenuAnswer::changed, standard},
        {"the volume stops at 100", standard, {kDown, kDown, kRight}, MenuAnswer::none, standard},
        {"the volume goes down in tens", standard, {kDown, kDown, kLeft, kLeft}, MenuAnswer::changed, {false, 80, 100}},
        {"the volume stops at 0", {false, 10, 100}, {kDown, kDown, kLeft, kLeft}, MenuAnswer::none, {false, 0, 100}},
        {"the keypad chooses and changes too", standard, {key('2'), key('2'), key('2'), key('6')}, MenuAnswer::changed,
         {false, 100, 125}},
        {"a pace between two steps goes to the next", {false, 100, 130}, {kDown, kDown, kDown, kLeft}, MenuAnswer::changed,
         {false, 100, 125}},
        {"the pace stops at ten times as fast", {false, 100, 10}, {kUp, kUp, kLeft}, MenuAnswer::none, {false, 100, 10}},
        {"the pace stops at ten times as slow", {false, 100, 1000}, {kUp, kUp, key('+')}, MenuAnswer::none,
         {false, 100, 1000}},
        {"a game key means nothing here", standard, {key('5'), KeyPress::function(5)}, MenuAnswer::none, standard},
    };
    for (const MenuCase& each : cases) {
        // A new menu for each case, or the item selected by the case before would still be
        // selected.
        PauseMenu menu(each.start);
        MenuAnswer answer = MenuAnswer::none;
        for (const KeyPress& press : each.keys) answer = menu.obey(press);
        EXPECT_EQ(answer, each.last) << each.what;
        EXPECT_EQ(menu.choices(), each.end) << each.what;
    }
}

TEST(PauseMenuTest, APadMovesInTheMenu) {
    PauseMenu menu(MenuChoices{false, 100, 100});
    EXPECT_EQ(menu.obey(PadButton::down), MenuAnswer::none);
    EXPECT_EQ(menu.obey(PadButton::a), MenuAnswer::changed);  // the sound off
    EXPECT_TRUE(menu.choices().mute);
    // The selection is still on Sound, so one more down reaches the volume, and left takes it from
    // 100 to 90.
    EXPECT_EQ(menu.obey(PadButton::down), MenuAnswer::none);
    EXPECT_EQ(menu.obey(PadButton::left), MenuAnswer::changed);
    EXPECT_EQ(menu.choices().volumePercent, 90);
    EXPECT_EQ(menu.obey(PadButton::b), MenuAnswer::resume);
}

std::string rowText(const Console& console, int row) {
    std::string text;
    for (int column = 1; column <= Console::kColumns; ++column) text += static_cast<char>(console.cell(row, column).glyph);
    return text;
}

// The menu takes the middle of the screen and leaves the rest of the game's picture be.
TEST(PauseMenuTest, DrawnOverTheMiddleWithTheKeysOfTheScreen) {
    Console game;
    game.setForeground(14);
    // Filled with x, because a blank written over a blank cell outside the box would go unnoticed.
    for (int row = 1; row <= 24; ++row) {
        game.locate(row, 1);
        game.printText(std::string(80, 'x'));
    }
    // Drawn on a copy, so that game stays as the picture to compare with.
    Console shown = game;
    PauseMenu(MenuChoices{true, 40, 200}).drawOver(shown, {Phase::kingBattle2, false, true});
    std::string all;
    // The line break keeps a text from matching across the end of one row and the start of the
    // next.
    for (int row = 1; row <= Console::kRows; ++row) all += rowText(shown, row) + "\n";
    for (const char* text : {" PAUSED ", "off", "< 40 % >", "< 200 % >", "Keys here, on the king battle",
                             "thunder attack", "steer as 8 2 4 6", "Pad: d-pad 8 2 4 6, A space, X 5"})
        EXPECT_NE(all.find(text), std::string::npos) << text << "\n" << all;
    for (int row = 1; row <= Console::kRows; ++row) {
        for (int column = 1; column <= Console::kColumns; ++column) {
            // The box is 18 rows by 60 columns, edges included. Moving or resizing the menu means
            // changing these bounds too.
            const bool inBox = row >= 4 && row <= 21 && column >= 11 && column <= 70;
            if (!inBox) {
                EXPECT_EQ(shown.cell(row, column), game.cell(row, column)) << row << "," << column;
            }
        }
    }
}

TEST(ScreenKeysTest, ArrowsStandForTheKeypadDigitsWhereTheShipSteers) {
    EXPECT_EQ(steeringKey(KeyPress::extended(scan::up)), key('8'));
    EXPECT_EQ(steeringKey(KeyPress::extended(scan::down)), key('2'));
    EXPECT_EQ(steeringKey(KeyPress::extended(scan::left)), key('4'));
    EXPECT_EQ(steeringKey(KeyPress::extended(scan::right)), key('6'));
    EXPECT_EQ(steeringKey(KeyPress::extended(scan::home)), KeyPress::extended(scan::home));
    EXPECT_EQ(steeringKey(key('Y')), key('Y'));
    const Phase steering[] = {Phase::meteorField, Phase::kingBattle1, Phase::kingBattle2};
    // Goes through the phases by number, end included, so a phase added before end is checked as
    // one without steering unless it is put in the list above.
    for (int phase = 0; phase <= static_cast<int>(Phase::end); ++phase) {
        const bool expected = std::find(std::begin(steering), std::end(steering), Phase(phase)) != std::end(steering);
        EXPECT_EQ(shipSteers(Phase(phase)), expected) << phase;
        EXPECT_FALSE(keyCard(Phase(phase)).empty()) << phase;
    }
}

}  // namespace
}  // namespace nova
