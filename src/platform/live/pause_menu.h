// The pause menu: drawn over the stopped game in every front-end, it goes on, shows the
// keys of the screen on show, turns the sound on or off, sets the volume and the pace, and
// quits. A pure model over key presses and a console, so it is tested without a device;
// the live runner (live.cpp) opens it and does what it answers.
#pragma once

#include <array>

#include "console/console.h"
#include "console/keyboard.h"
#include "game/phase.h"
#include "platform/live/front_end.h"
#include "platform/live/live.h"

namespace nova {

enum class MenuItem { resume, sound, volume, pace, quit };
inline constexpr std::array<MenuItem, 5> kMenuItems = {MenuItem::resume, MenuItem::sound, MenuItem::volume,
                                                       MenuItem::pace, MenuItem::quit};

enum class MenuAnswer {
    none,     // the key changed nothing but maybe the item chosen
    changed,  // the choices changed: apply them and keep them
    resume,
    quit,     // end the run as asked, the recording cut here
};

// The paces the menu steps through, in percent of the standard (larger is slower).
inline constexpr std::array<int, 10> kMenuPaces = {10, 25, 50, 75, 100, 125, 150, 200, 400, 1000};
inline constexpr int kVolumeStep = 10;

// What the card shows besides the menu: the screen on show and how its keys are read.
struct MenuCard {
    Phase phase = Phase::title;
    bool watching = false;     // a demo is watched: the watcher's keys instead
    bool arrowsSteer = false;  // the arrow keys count as 8, 2, 4 and 6 here
};

class PauseMenu {
public:
    explicit PauseMenu(const MenuChoices& choices) : choices_(choices) {}

    // Up and down (or 8 and 2) choose an item, left and right (or 4 and 6, - and +)
    // change it, Enter or space does it; R goes on, S turns the sound on or off, Q quits,
    // Esc goes on.
    MenuAnswer obey(const KeyPress& key);
    // A pad in the menu: the directions as the arrows, A as Enter, B as Esc.
    MenuAnswer obey(PadButton button);

    const MenuChoices& choices() const { return choices_; }
    MenuItem chosen() const { return kMenuItems[chosen_]; }

    // The menu drawn over `console`, which is a copy of the stopped game's screen.
    void drawOver(Console& console, const MenuCard& card) const;

private:
    MenuAnswer change(int direction);
    MenuAnswer doChosen();

    MenuChoices choices_;
    std::size_t chosen_ = 0;
};

}  // namespace nova
