#include "platform/window/window_pads.h"

#include <SDL.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <utility>

#include "platform/live/real_clock.h"

namespace nova {

namespace {

// Where the window waits on the display itself, SDL hears nothing of the pads in the
// meantime: it is asked this often while a pad is plugged in. With none, nothing is asked:
// SDL looks for pads whenever the display speaks (a key, the pointer, the focus), and a
// pad plugged in waits in SDL's queue with the display's events. Looking at the devices
// every second cost two calls to the system and a wake-up of its own.
constexpr std::chrono::milliseconds kPadLook{10};
constexpr double kAxisFull = SDL_JOYSTICK_AXIS_MAX;

constexpr std::pair<SDL_GameControllerButton, PadButton> kSdlButtons[] = {
    {SDL_CONTROLLER_BUTTON_DPAD_UP, PadButton::up},
    {SDL_CONTROLLER_BUTTON_DPAD_DOWN, PadButton::down},
    {SDL_CONTROLLER_BUTTON_DPAD_LEFT, PadButton::left},
    {SDL_CONTROLLER_BUTTON_DPAD_RIGHT, PadButton::right},
    {SDL_CONTROLLER_BUTTON_A, PadButton::a},
    {SDL_CONTROLLER_BUTTON_B, PadButton::b},
    {SDL_CONTROLLER_BUTTON_X, PadButton::x},
    {SDL_CONTROLLER_BUTTON_Y, PadButton::y},
    {SDL_CONTROLLER_BUTTON_LEFTSHOULDER, PadButton::leftShoulder},
    {SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, PadButton::rightShoulder},
    {SDL_CONTROLLER_BUTTON_BACK, PadButton::back},
    {SDL_CONTROLLER_BUTTON_START, PadButton::start},
};

std::optional<PadButton> padButtonOf(Uint8 button) {
    for (const auto& [sdl, pad] : kSdlButtons) {
        if (sdl == button) return pad;
    }
    return std::nullopt;  // the guide button, the sticks' clicks, the paddles
}

bool& held(PadState& state, PadButton button) { return state.held[static_cast<std::size_t>(button)]; }

void setAxis(PadState& state, Uint8 axis, Sint16 value) {
    const double share = value / kAxisFull;
    switch (axis) {
        case SDL_CONTROLLER_AXIS_LEFTX: state.stickX = share; break;
        case SDL_CONTROLLER_AXIS_LEFTY: state.stickY = share; break;
        case SDL_CONTROLLER_AXIS_TRIGGERLEFT: held(state, PadButton::leftTrigger) = share > kTriggerHeld; break;
        case SDL_CONTROLLER_AXIS_TRIGGERRIGHT: held(state, PadButton::rightTrigger) = share > kTriggerHeld; break;
        default: break;  // the right stick
    }
}

}  // namespace

// A test hook, for the window checks, where no real pad can be plugged in:
// NOVA_GATE_TEST_PAD="MS:STEP ..." attaches SDL's virtual controller and plays the steps,
// each MS milliseconds after the window opened. A step is "plug", "unplug", a button by
// SDL's name held or let go ("a=1", "dpleft=0"), or an axis set ("lefty=-32767").
class WindowPads::ScriptedPad {
public:
    static std::unique_ptr<ScriptedPad> fromEnvironment(std::chrono::nanoseconds now) {
        const char* script = std::getenv("NOVA_GATE_TEST_PAD");
        if (script == nullptr) return nullptr;
        auto pad = std::make_unique<ScriptedPad>();
        std::istringstream words(script);
        for (std::string word; words >> word;) {
            const auto colon = word.find(':');
            const int milliseconds = std::atoi(word.substr(0, colon).c_str());
            if (colon != std::string::npos) pad->steps_.push_back({now + std::chrono::milliseconds(milliseconds), word.substr(colon + 1)});
        }
        // The window of a check may not have the focus: the pad is heard all the same.
        SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
        return pad;
    }
    ~ScriptedPad() { unplug(); }

    std::optional<std::chrono::nanoseconds> nextStep() const {
        if (next_ >= steps_.size()) return std::nullopt;
        return steps_[next_].at;
    }
    // Plays the next step if it is due; whether it was. SDL reads a virtual pad's state at
    // its next look, so a button held and let go in between would never be seen: the
    // caller has SDL look after each step.
    bool playNext(std::chrono::nanoseconds now) {
        if (next_ >= steps_.size() || steps_[next_].at > now) return false;
        playStep(steps_[next_++].what);
        return true;
    }

private:
    struct Step {
        std::chrono::nanoseconds at;
        std::string what;
    };

    void playStep(const std::string& what) {
        if (what == "plug") return plug();
        if (what == "unplug") return unplug();
        const auto equals = what.find('=');
        if (joystick_ == nullptr || equals == std::string::npos) return refuse(what);
        const std::string name = what.substr(0, equals);
        const int value = std::atoi(what.substr(equals + 1).c_str());
        const auto button = SDL_GameControllerGetButtonFromString(name.c_str());
        const auto axis = SDL_GameControllerGetAxisFromString(name.c_str());
        // The virtual controller's buttons and axes are numbered as SDL numbers a pad's.
        if (button != SDL_CONTROLLER_BUTTON_INVALID) {
            SDL_JoystickSetVirtualButton(joystick_, button, static_cast<Uint8>(value));
        } else if (axis != SDL_CONTROLLER_AXIS_INVALID) {
            SDL_JoystickSetVirtualAxis(joystick_, axis, static_cast<Sint16>(value));
        } else {
            refuse(what);
        }
    }
    void plug() {
        const int index = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, SDL_CONTROLLER_AXIS_MAX,
                                                    SDL_CONTROLLER_BUTTON_MAX, 0);
        if (index >= 0) joystick_ = SDL_JoystickOpen(index);
        if (joystick_ == nullptr) std::fprintf(stderr, "nova-gate: no virtual pad: %s\n", SDL_GetError());
    }
    void unplug() {
        if (joystick_ == nullptr) return;
        const SDL_JoystickID id = SDL_JoystickInstanceID(joystick_);
        SDL_JoystickClose(joystick_);
        joystick_ = nullptr;
        for (int index = 0; index < SDL_NumJoysticks(); ++index) {
            if (SDL_JoystickGetDeviceInstanceID(index) == id) SDL_JoystickDetachVirtual(index);
        }
    }
    static void refuse(const std::string& what) {
        std::fprintf(stderr, "nova-gate: NOVA_GATE_TEST_PAD: cannot play '%s'\n", what.c_str());
    }

    std::vector<Step> steps_;
    std::size_t next_ = 0;
    SDL_Joystick* joystick_ = nullptr;
};

WindowPads::WindowPads() = default;
WindowPads::~WindowPads() { finish(); }

void WindowPads::start() {
    if (started_) return;
    const auto now = monotonicNow();
    scripted_ = ScriptedPad::fromEnvironment(now);
    // Without the pads' subsystem (no joystick devices at all) the keyboard still plays.
    started_ = SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0;
    lookedAt_ = now;
}

void WindowPads::finish() {
    if (!started_) return;
    for (Pad& pad : pads_) SDL_GameControllerClose(pad.controller);
    pads_.clear();
    scripted_.reset();
    SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
    started_ = false;
}

bool WindowPads::take(const SDL_Event& event, FrontEndInput& input) {
    switch (event.type) {
        case SDL_CONTROLLERDEVICEADDED: plugged(event.cdevice.which); return true;
        case SDL_CONTROLLERDEVICEREMOVED: unplugged(event.cdevice.which); return true;
        case SDL_CONTROLLERBUTTONDOWN:
        case SDL_CONTROLLERBUTTONUP: {
            Pad* pad = padOf(event.cbutton.which);
            const auto button = padButtonOf(event.cbutton.button);
            if (pad == nullptr || !button) return true;
            held(pad->state, *button) = event.cbutton.state == SDL_PRESSED;
            addPadPresses(pad->reader.look(pad->state, monotonicNow()), input);
            return true;
        }
        case SDL_CONTROLLERAXISMOTION: {
            Pad* pad = padOf(event.caxis.which);
            if (pad == nullptr) return true;
            setAxis(pad->state, event.caxis.axis, event.caxis.value);
            addPadPresses(pad->reader.look(pad->state, monotonicNow()), input);
            return true;
        }
        default: return event.type >= SDL_JOYAXISMOTION && event.type < SDL_FINGERDOWN;  // the joysticks' own
    }
}

void WindowPads::look(std::chrono::nanoseconds now, FrontEndInput& input) {
    if (!started_) return;
    while (scripted_ && scripted_->playNext(now)) takeWaiting(input);
    if (!pads_.empty() && now >= lookedAt_ + kPadLook) {
        takeWaiting(input);
        lookedAt_ = now;
    }
    for (Pad& pad : pads_) addPadPresses(pad.reader.look(pad.state, now), input);
}

std::optional<std::chrono::nanoseconds> WindowPads::nextLook(bool waitsForSdl) const {
    if (!started_) return std::nullopt;
    std::optional<std::chrono::nanoseconds> next;
    const auto sooner = [&next](std::chrono::nanoseconds at) { next = std::min(next.value_or(at), at); };
    for (const Pad& pad : pads_) {
        if (const auto repeat = pad.reader.nextRepeat()) sooner(*repeat);
    }
    if (!waitsForSdl && !pads_.empty()) sooner(lookedAt_ + kPadLook);
    if (scripted_) {
        if (const auto step = scripted_->nextStep()) sooner(*step);
    }
    return next;
}

// SDL looks at the pads; their events only are taken, the display's wait for the window.
void WindowPads::takeWaiting(FrontEndInput& input) {
    SDL_GameControllerUpdate();
    SDL_Event event;
    while (SDL_PeepEvents(&event, 1, SDL_GETEVENT, SDL_JOYAXISMOTION, SDL_FINGERDOWN - 1) > 0) take(event, input);
}

void WindowPads::plugged(int deviceIndex) {
    if (padOf(SDL_JoystickGetDeviceInstanceID(deviceIndex)) != nullptr) return;  // taken already
    SDL_GameController* controller = SDL_GameControllerOpen(deviceIndex);
    if (controller == nullptr) return;
    Pad pad;
    pad.controller = controller;
    pad.id = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(controller));
    const char* name = SDL_GameControllerName(controller);
    pad.name = name != nullptr ? name : "a pad";
    notice_ = "pad taken: " + pad.name;
    pads_.push_back(std::move(pad));
}

void WindowPads::unplugged(SDL_JoystickID id) {
    const auto gone = std::find_if(pads_.begin(), pads_.end(), [id](const Pad& pad) { return pad.id == id; });
    if (gone == pads_.end()) return;
    notice_ = "pad let go: " + gone->name;
    SDL_GameControllerClose(gone->controller);
    pads_.erase(gone);
}

WindowPads::Pad* WindowPads::padOf(SDL_JoystickID id) {
    for (Pad& pad : pads_) {
        if (pad.id == id) return &pad;
    }
    return nullptr;
}

}  // namespace nova
