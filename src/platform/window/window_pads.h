// The window's gamepads, through SDL's game controllers: every pad plugged in is taken
// (and let go when it is pulled out), with a notice; its buttons and left stick become
// the abstract presses of platform/live/pad_keys.h, which the live runner types as keys.
#pragma once

#include <SDL_events.h>
#include <SDL_gamecontroller.h>

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/live/front_end.h"
#include "platform/live/pad_keys.h"

namespace nova {

class WindowPads {
public:
    WindowPads();
    ~WindowPads();
    WindowPads(const WindowPads&) = delete;
    WindowPads& operator=(const WindowPads&) = delete;

    // SDL's game controllers; without them the window goes on without pads.
    void start();
    void finish();

    // A pad's event (plugged in or out, a button, the stick, a trigger), its presses into
    // `input`. False for any other event.
    bool take(const SDL_Event& event, FrontEndInput& input);
    // The held directions' repeats that are due; and where SDL's wait is not used (on X11
    // the window waits on the display itself), the plugged pads' events since the last look.
    void look(std::chrono::nanoseconds now, FrontEndInput& input);
    // When look() has something to do next: a repeat, or the next look at the pads.
    std::optional<std::chrono::nanoseconds> nextLook(bool waitsForSdl) const;
    // "pad taken: NAME" or "pad let go: NAME", once.
    std::optional<std::string> takeNotice() { return std::exchange(notice_, std::nullopt); }

private:
    struct Pad {
        SDL_GameController* controller = nullptr;
        SDL_JoystickID id = -1;
        std::string name;
        PadState state;
        PadReader reader;
    };
    class ScriptedPad;

    void plugged(int deviceIndex);
    void unplugged(SDL_JoystickID id);
    Pad* padOf(SDL_JoystickID id);
    void takeWaiting(FrontEndInput& input);

    bool started_ = false;
    std::vector<Pad> pads_;
    std::optional<std::string> notice_;
    std::chrono::nanoseconds lookedAt_{};  // at the pads' own events, where SDL's wait is not used
    std::unique_ptr<ScriptedPad> scripted_;
};

}  // namespace nova
