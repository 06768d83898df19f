#include "platform/live/pad_keys.h"

#include <algorithm>
#include <cmath>
#include <span>

namespace nova {

namespace {

using B = PadButton;

// What a button types on one kind of screen, and what that does there.
struct PadKey {
    PadButton button;
    char key;
    std::string_view label;
};

// The digits go A, B, X, Y, then the shoulders and triggers, as far as a screen needs them.
constexpr PadKey kSpeedKeys[] = {
    {B::a, '1', "speed 1, the slowest"},
    {B::b, '2', "speed 2"},
    {B::x, '3', "speed 3"},
    {B::y, '4', "speed 4"},
    {B::leftShoulder, '5', "speed 5"},
    {B::rightShoulder, '6', "speed 6"},
    {B::leftTrigger, '7', "speed 7"},
    {B::rightTrigger, '8', "speed 8"},
    {B::back, '9', "speed 9, the fastest"},
};
// The keypad's 8, 2, 4 and 6, as the key help beside the playfield shows them.
constexpr PadKey kFlightKeys[] = {
    {B::up, '8', "up"},
    {B::down, '2', "down"},
    {B::left, '4', "left"},
    {B::right, '6', "right"},
};
constexpr PadKey kBattleKeys[] = {
    {B::up, '8', "up"},
    {B::down, '2', "down"},
    {B::left, '4', "left"},
    {B::right, '6', "right"},
    {B::a, ' ', "auto-shot"},
    {B::x, '5', "thunder"},
};
// A screen that waits for any key.
constexpr PadKey kGoOnKeys[] = {
    {B::a, ' ', "go on"},
};
// The picks of three warriors, then the duels' waits for any key.
constexpr PadKey kTeamKeys[] = {
    {B::a, '1', "warrior 1 / next"},
    {B::b, '2', "warrior 2 / next"},
    {B::x, '3', "warrior 3 / next"},
    {B::y, '4', "warrior 4 / next"},
    {B::leftShoulder, '5', "warrior 5 / next"},
};
constexpr PadKey kUpgradeKeys[] = {
    {B::a, '1', "sword"},
    {B::b, '2', "rocket"},
    {B::x, '3', "armor"},
    {B::y, '4', "life"},
    {B::leftShoulder, '5', "thunder"},
};
// Continue? (Y/N); A also closes the story panel before the question.
constexpr PadKey kAnswerKeys[] = {
    {B::a, 'Y', "yes"},
    {B::b, 'N', "no"},
};

// The keys each phase reads, or the phase after it reads where it reads none itself
// (what is pressed there waits in the keyboard's buffer).
std::span<const PadKey> keysOn(Phase phase) {
    switch (phase) {
        case Phase::title: return kSpeedKeys;
        case Phase::newGameSetup:
        case Phase::stageScreen:
        case Phase::meteorField:
        case Phase::crash:
        case Phase::replaySetup: return kFlightKeys;
        case Phase::kingBattle1:
        case Phase::kingBattle2: return kBattleKeys;
        case Phase::kingDestroyed:
        case Phase::capture: return kGoOnKeys;
        case Phase::generalsBattle: return kTeamKeys;
        case Phase::stage2Setup:
        case Phase::upgradeHq: return kUpgradeKeys;
        case Phase::gameOver:
        case Phase::victory: return kAnswerKeys;
        case Phase::end: return {};
    }
    return {};
}

static_assert(static_cast<std::size_t>(PadButton::start) + 1 == kPadButtonCount, "a name and a place for every button");

constexpr std::string_view kButtonNames[kPadButtonCount] = {
    "Up", "Down", "Left", "Right", "A", "B", "X", "Y", "LB", "RB", "LT", "RT", "Back", "Start",
};

std::size_t indexOf(PadButton button) { return static_cast<std::size_t>(button); }

std::string_view keyText(const PadKey& entry) {
    if (entry.key == ' ') return "space";
    return {&entry.key, 1};
}

}  // namespace

bool isDirection(PadButton button) {
    return button == B::up || button == B::down || button == B::left || button == B::right;
}

std::string_view padButtonName(PadButton button) { return kButtonNames[indexOf(button)]; }

std::optional<Control> padControl(PadButton button) {
    if (button == B::start) return Control::pause;
    return std::nullopt;
}

std::optional<KeyPress> padKey(Phase phase, PadButton button) {
    for (const PadKey& entry : keysOn(phase)) {
        if (entry.button == button) return KeyPress::character(static_cast<std::uint8_t>(entry.key));
    }
    return std::nullopt;
}

std::vector<KeyPress> padKeys(Phase phase, const std::vector<PadButton>& presses) {
    std::vector<KeyPress> keys;
    for (const PadButton button : presses) {
        if (const auto key = padKey(phase, button)) keys.push_back(*key);
    }
    return keys;
}

std::vector<PadCardLine> padCard(Phase phase) {
    std::vector<PadCardLine> card;
    for (const PadKey& entry : keysOn(phase)) card.push_back({entry.button, keyText(entry), entry.label});
    card.push_back({B::start, "", "pause menu"});
    return card;
}

std::optional<PadButton> stickDirection(double x, double y) {
    if (std::max(std::abs(x), std::abs(y)) < kStickDeadZone) return std::nullopt;
    if (std::abs(x) > std::abs(y)) return x < 0 ? B::left : B::right;
    return y < 0 ? B::up : B::down;
}

std::vector<PadButton> PadReader::look(const PadState& state, std::chrono::nanoseconds now) {
    auto held = state.held;
    if (const auto pushed = stickDirection(state.stickX, state.stickY)) held[indexOf(*pushed)] = true;
    std::vector<PadButton> presses;
    for (std::size_t i = 0; i < kPadButtonCount; ++i) {
        if (!held[i] || held_[i]) continue;
        const auto button = static_cast<PadButton>(i);
        presses.push_back(button);
        if (isDirection(button)) {
            repeating_ = button;
            repeatAt_ = now + kRepeatDelay;
        }
    }
    held_ = held;
    if (repeating_ && !held_[indexOf(*repeating_)]) repeating_.reset();
    if (repeating_ && now >= repeatAt_) {
        presses.push_back(*repeating_);
        // One repeat a look: a front-end that looked late (a stopped program) gets no burst.
        repeatAt_ += kRepeatInterval;
        if (repeatAt_ <= now) repeatAt_ = now + kRepeatInterval;
    }
    return presses;
}

std::optional<std::chrono::nanoseconds> PadReader::nextRepeat() const {
    if (!repeating_) return std::nullopt;
    return repeatAt_;
}

void addPadPresses(const std::vector<PadButton>& presses, FrontEndInput& input) {
    for (const PadButton button : presses) {
        if (const auto control = padControl(button)) {
            input.controls.push_back(*control);
        } else {
            input.padPresses.push_back(button);
        }
    }
}

}  // namespace nova
