// The pads' one table: what each button types on each screen, the key card drawn from it,
// and a pad's state turned into presses (the stick's dead zone, a held direction's repeat).
#include <gtest/gtest.h>

#include <optional>

#include "platform/live/pad_keys.h"

namespace nova {
namespace {

using namespace std::chrono_literals;
using B = PadButton;

struct Case {
    Phase phase;
    PadButton button;
    std::optional<char> key;
};

TEST(PadKeys, EachScreenGetsTheKeysItReads) {
    const Case cases[] = {
        // The title's speeds: A to RT, then Back, are 1 to 9.
        {Phase::title, B::a, '1'},
        {Phase::title, B::y, '4'},
        {Phase::title, B::leftShoulder, '5'},
        {Phase::title, B::rightTrigger, '8'},
        {Phase::title, B::back, '9'},
        {Phase::title, B::up, std::nullopt},
        // Flying: the keypad's 8, 2, 4, 6; the shot and the thunder where a king is fought.
        {Phase::meteorField, B::up, '8'},
        {Phase::meteorField, B::down, '2'},
        {Phase::meteorField, B::left, '4'},
        {Phase::meteorField, B::right, '6'},
        {Phase::meteorField, B::a, std::nullopt},
        {Phase::stageScreen, B::left, '4'},
        {Phase::crash, B::right, '6'},
        {Phase::kingBattle1, B::up, '8'},
        {Phase::kingBattle1, B::a, ' '},
        {Phase::kingBattle2, B::x, '5'},
        {Phase::kingBattle2, B::b, std::nullopt},
        {Phase::capture, B::a, ' '},
        // The team's picks, 1 to 5, which also go on from a duel.
        {Phase::generalsBattle, B::a, '1'},
        {Phase::generalsBattle, B::leftShoulder, '5'},
        {Phase::generalsBattle, B::rightShoulder, std::nullopt},
        {Phase::upgradeHq, B::b, '2'},
        {Phase::upgradeHq, B::leftShoulder, '5'},
        {Phase::upgradeHq, B::back, std::nullopt},
        // Continue? Yes and no.
        {Phase::gameOver, B::a, 'Y'},
        {Phase::gameOver, B::b, 'N'},
        {Phase::victory, B::b, 'N'},
        {Phase::gameOver, B::x, std::nullopt},
        // Start is the pause menu, never a key.
        {Phase::meteorField, B::start, std::nullopt},
        {Phase::end, B::a, std::nullopt},
    };
    for (const Case& c : cases) {
        const auto expected =
            c.key ? std::optional(KeyPress::character(static_cast<std::uint8_t>(*c.key))) : std::nullopt;
        EXPECT_EQ(padKey(c.phase, c.button), expected)
            << static_cast<int>(c.phase) << " " << padButtonName(c.button);
    }
}

TEST(PadKeys, TheCardListsTheTableAndThePauseMenu) {
    const auto card = padCard(Phase::kingBattle1);
    ASSERT_EQ(card.size(), 7u);
    EXPECT_EQ(card[0].button, B::up);
    EXPECT_EQ(card[0].key, "8");
    EXPECT_EQ(card[4].button, B::a);
    EXPECT_EQ(card[4].key, "space");
    EXPECT_EQ(card[4].label, "auto-shot");
    EXPECT_EQ(card[6].button, B::start);
    EXPECT_EQ(card[6].key, "");
    EXPECT_EQ(padButtonName(card[6].button), "Start");
    // Every line of every card is the key its button types.
    for (int phase = 0; phase <= static_cast<int>(Phase::end); ++phase) {
        for (const PadCardLine& line : padCard(static_cast<Phase>(phase))) {
            const auto key = padKey(static_cast<Phase>(phase), line.button);
            EXPECT_EQ(key.has_value(), !line.key.empty()) << phase << " " << padButtonName(line.button);
        }
    }
}

TEST(PadKeys, StartIsThePauseControlAndTheRestGoOnAsButtons) {
    FrontEndInput input;
    addPadPresses({B::a, B::start, B::up}, input);
    EXPECT_EQ(input.controls, std::vector<Control>{Control::pause});
    EXPECT_EQ(input.padPresses, (std::vector<PadButton>{B::a, B::up}));
    EXPECT_EQ(padKeys(Phase::meteorField, {B::a, B::up, B::left}),
              (std::vector<KeyPress>{KeyPress::character('8'), KeyPress::character('4')}));
}

TEST(PadKeys, TheStickSteersOutsideItsDeadZone) {
    struct StickCase {
        double x, y;
        std::optional<PadButton> direction;
    };
    const StickCase cases[] = {
        {0.0, 0.0, std::nullopt}, {0.3, -0.3, std::nullopt}, {0.0, -0.9, B::up}, {0.0, 0.5, B::down},
        {-0.6, 0.2, B::left},     {0.9, -0.5, B::right},
    };
    for (const StickCase& c : cases) EXPECT_EQ(stickDirection(c.x, c.y), c.direction) << c.x << " " << c.y;
}

PadState holding(std::initializer_list<PadButton> buttons) {
    PadState state;
    for (const PadButton button : buttons) state.held[static_cast<std::size_t>(button)] = true;
    return state;
}

TEST(PadKeys, AHeldDirectionRepeatsAsAHeldKeyDoes) {
    PadReader reader;
    const auto start = 10s;
    EXPECT_EQ(reader.look(holding({B::up}), start), std::vector<PadButton>{B::up});
    EXPECT_TRUE(reader.look(holding({B::up}), start + kRepeatDelay - 1ms).empty());
    EXPECT_EQ(reader.nextRepeat(), start + kRepeatDelay);
    EXPECT_EQ(reader.look(holding({B::up}), start + kRepeatDelay), std::vector<PadButton>{B::up});
    EXPECT_TRUE(reader.look(holding({B::up}), start + kRepeatDelay + kRepeatInterval - 1ms).empty());
    EXPECT_EQ(reader.look(holding({B::up}), start + kRepeatDelay + kRepeatInterval), std::vector<PadButton>{B::up});
    // Looked at late, it repeats once, not for all the time that passed.
    EXPECT_EQ(reader.look(holding({B::up}), start + 10s), std::vector<PadButton>{B::up});
    EXPECT_EQ(reader.nextRepeat(), start + 10s + kRepeatInterval);
    // The direction pressed last repeats; let go, nothing does.
    EXPECT_EQ(reader.look(holding({B::up, B::left}), start + 11s), std::vector<PadButton>{B::left});
    EXPECT_EQ(reader.nextRepeat(), start + 11s + kRepeatDelay);
    EXPECT_TRUE(reader.look(holding({B::up}), start + 12s).empty());
    EXPECT_EQ(reader.nextRepeat(), std::nullopt);
}

TEST(PadKeys, OtherButtonsAndTheStickPressOnce) {
    PadReader reader;
    EXPECT_EQ(reader.look(holding({B::x}), 0s), std::vector<PadButton>{B::x});
    EXPECT_TRUE(reader.look(holding({B::x}), 5s).empty());
    EXPECT_EQ(reader.nextRepeat(), std::nullopt);
    // The stick pushed down is the d-pad's Down held, repeat and all.
    PadState stick;
    stick.stickY = 1.0;
    EXPECT_EQ(reader.look(stick, 6s), std::vector<PadButton>{B::down});
    EXPECT_EQ(reader.look(stick, 6s + kRepeatDelay), std::vector<PadButton>{B::down});
    EXPECT_TRUE(reader.look(PadState{}, 7s).empty());
    EXPECT_EQ(reader.look(stick, 8s), std::vector<PadButton>{B::down});
}

}  // namespace
}  // namespace nova
