// Ship control: the four guarded moves, their limits, and the two drawing forms.
#include <gtest/gtest.h>

#include "flight/ship_control.h"
#include "game_builder.h"
#include "support.h"

namespace nova {
namespace {

using test::rigFor;
using test::screenText;

// One key press with the ship's cell before and after it. Equal cells mean the move was refused,
// and the test derives from that whether a sprite must have been drawn.
struct MoveCase {
    const char* press;  // the poll token
    int row;
    int col;
    int rowAfter;
    int colAfter;
};

TEST(ShipControlTest, OneStepMovesOneCellWithinTheLimits) {
    // The refused moves mark the limits: row 4 at the top, row 18 at the bottom, columns 11 and 34
    // at the sides. For example, "6" moves from column 33 to 34 but not beyond.
    const MoveCase cases[] = {
        {"8", 10, 20, 9, 20},  {"2", 10, 20, 11, 20}, {"4", 10, 20, 10, 19}, {"6", 10, 20, 10, 21},
        {"8", 4, 20, 4, 20},   {"2", 4, 20, 5, 20},   {"2", 18, 20, 18, 20}, {"4", 10, 11, 10, 11},
        {"6", 10, 34, 10, 34}, {"6", 10, 33, 10, 34}, {"UP", 10, 20, 10, 20}, {"LEFT", 10, 20, 10, 20},
        {"5", 10, 20, 10, 20}, {"SPACE", 10, 20, 10, 20}, {".", 10, 20, 10, 20},
        {"8+8", 10, 20, 9, 20},  // one key per poll
    };
    for (const MoveCase& c : cases) {
        auto rig = rigFor(c.press);
        // The marker stands where the ship is, so a refused move must leave it untouched, while an
        // accepted one must show the rocket at the new cell.
        rig->console().printAt(c.row, c.col, "xxx");
        GameState game = support::GameBuilder().rocket(kAlphaRocket).shipAt(c.row, c.col).build();
        shipControlStep(game, rig->services(), MoveForm::meteorField);
        EXPECT_EQ(game.shipRow, c.rowAfter) << c.press << " from " << c.row << "," << c.col;
        EXPECT_EQ(game.shipCol, c.colAfter) << c.press << " from " << c.row << "," << c.col;
        const bool moved = c.rowAfter != c.row || c.colAfter != c.col;
        EXPECT_EQ(screenText(rig->console(), c.rowAfter, c.colAfter, 3), moved ? "▄░▄" : "xxx") << c.press;
    }
}

TEST(ShipControlTest, KingBattleFormDrawsInItsOwnColours) {
    for (const MoveForm form : {MoveForm::meteorField, MoveForm::kingBattle}) {
        auto rig = rigFor("4");
        // The meteor form is expected to draw in this current colour, 14 on 0, while the king form
        // must replace it with 11 on 1.
        rig->console().setColour(PcColour::yellow, PcColour::black);
        GameState game = support::GameBuilder().rocket(kZettaRocket).shipAt(12, 20).build();
        shipControlStep(game, rig->services(), form);
        // Moving left from column 20 puts the three-cell rocket on 19 to 21; the fourth cell, 22,
        // is the old right edge and must be blank, in the form's colours too.
        EXPECT_EQ(screenText(rig->console(), 12, 19, 4), "▐▄▌ ");
        const int colours = form == MoveForm::kingBattle ? test::attributeOf(11, 1) : test::attributeOf(14, 0);
        EXPECT_EQ(test::spanAttribute(rig->console(), 12, 19, 4), colours);
    }
}

}  // namespace
}  // namespace nova
