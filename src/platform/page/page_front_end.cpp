#include "platform/page/page_front_end.h"

#include <emscripten.h>

#include <algorithm>
#include <cinttypes>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <deque>

#include "platform/live/real_clock.h"
#include "platform/page/page_pad.h"
#include "platform/pixels/pc_display.h"

namespace nova {
namespace {

// What the page's script handed over since the game last looked. The page calls in only
// while the game sleeps (one thread), so nothing here needs a lock.
struct PageInbox {
    std::vector<KeyPress> presses;
    std::vector<Control> controls;
    std::vector<PadButton> padPresses;
    bool hidden = false;
    bool resumed = false;
    std::chrono::nanoseconds stoodStill{0};  // hidden for so long before `resumed`
    bool interrupted = false;  // the page starts another run: this one ends as Ctrl-C ends it
    std::optional<std::chrono::nanoseconds> jumpTo;  // the position bar's, the latest only
    PageKeysFor keysFor = PageKeysFor::player;
};

PageInbox& inbox() {
    static PageInbox instance;
    return instance;
}

// clang-format off
// Sleeps for `ms` milliseconds (no time: until woken), or less when the page wakes the game:
// a key, the tab shown again or another run. A key in a wait for the player is taken at
// once, and a hidden tab, whose timers the browser slows down, starts again when shown.
EM_ASYNC_JS(void, page_sleep, (double ms), {
    await new Promise((resolve) => {
        const timer = ms >= 0 ? setTimeout(() => Module.nova.wake(), ms) : null;
        Module.nova.wake = () => {
            clearTimeout(timer);
            Module.nova.wake = () => {};
            resolve();
        };
    });
});
EM_JS(void, page_wake, (), { if (Module.nova.wake) Module.nova.wake(); });
// The first connected pad of the standard layout: its buttons' values and its left stick
// into `buttons` and `stick`; 0 when there is none.
EM_JS(int, page_read_pad, (double* buttons, int buttonCount, double* stick), {
    const pads = navigator.getGamepads ? Array.from(navigator.getGamepads()) : [];
    const pad = pads.find((each) => each && each.connected && each.mapping === 'standard');
    if (!pad) return 0;
    for (let i = 0; i < buttonCount; ++i) HEAPF64[(buttons >> 3) + i] = pad.buttons[i] ? pad.buttons[i].value : 0;
    HEAPF64[stick >> 3] = pad.axes[0] || 0;
    HEAPF64[(stick >> 3) + 1] = pad.axes[1] || 0;
    return 1;
});
// A stretch of the picture (`rgba`, width x height) changed; the page puts it on the canvas
// with the next display frame.
EM_JS(void, page_draw, (const std::uint8_t* rgba, int width, int height, int x, int y, int across, int down), {
    Module.nova.draw(rgba, width, height, x, y, across, down);
});
EM_JS(void, page_show_status, (const char* text), { Module.nova.showStatus(UTF8ToString(text)); });
EM_JS(void, page_screen_shown, (const char* hash), { Module.nova.screenShown(UTF8ToString(hash)); });
EM_JS(void, page_screen_closed, (const char* hash), { Module.nova.screenClosed(UTF8ToString(hash)); });
EM_JS(void, page_jump_taken, (), { Module.nova.jumpTaken(); });
// clang-format on

std::string hashText(std::uint64_t hash) {
    char text[17];
    std::snprintf(text, sizeof text, "%016" PRIx64, hash);
    return text;
}

void sleepFor(std::chrono::nanoseconds span) {
    const auto ms = std::chrono::ceil<std::chrono::milliseconds>(std::max(span, std::chrono::nanoseconds{0}));
    page_sleep(static_cast<double>(ms.count()));
}

constexpr double kUntilWoken = -1;

// The browser tells nothing of a pad's buttons: a connected pad is looked at about once a
// frame of the display while the game waits.
constexpr std::chrono::milliseconds kPadLook{16};

}  // namespace

PageFrontEnd::PageFrontEnd(const Cp437Font& font, PageKeysFor keysFor) : font_(font) { inbox().keysFor = keysFor; }

std::optional<std::string> PageFrontEnd::open() { return std::nullopt; }

// The final screen stays on the page, its blinking cells shown.
void PageFrontEnd::close(const Console* finalScreen) {
    showStatus("");
    if (finalScreen == nullptr) return;
    draw(*finalScreen, BlinkPhase::glyphsShown);
    page_screen_closed(hashText(finalScreen->hash()).c_str());
}

void PageFrontEnd::present(const Console& console) {
    const BlinkPhase phase = blinkPhaseAt(monotonicNow());
    if (shown_.outdated(console, phase)) draw(console, phase);
}

void PageFrontEnd::draw(const Console& console, BlinkPhase phase) {
    const auto* rgba = reinterpret_cast<const std::uint8_t*>(image_.pixels.data());
    shown_.drawChanges(console, font_, phase, rgbaPalette(), image_.pixels, [&](int row, int first, int last) {
        page_draw(rgba, image_.width, image_.height, (first - 1) * kGlyphWidth, (row - 1) * kGlyphHeight,
                  (last - first + 1) * kGlyphWidth, kGlyphHeight);
    });
    page_screen_shown(hashText(console.hash()).c_str());
}

FrontEndInput PageFrontEnd::readInput() {
    lookAtPad();
    FrontEndInput input;
    input.presses.swap(inbox().presses);
    input.controls.swap(inbox().controls);
    input.padPresses.swap(inbox().padPresses);
    input.resumed = std::exchange(inbox().resumed, false);
    input.stoodStill = std::exchange(inbox().stoodStill, std::chrono::nanoseconds{0});
    if (inbox().interrupted) input.interruptSignal = SIGINT;
    // From here the position told is the jump's: the bar stops showing the time asked for.
    input.jumpTo = std::exchange(inbox().jumpTo, std::nullopt);
    if (input.jumpTo) page_jump_taken();
    return input;
}

void PageFrontEnd::waitUntil(const Console& console, std::optional<std::chrono::nanoseconds> deadline) {
    for (;;) {
        present(console);
        holdWhileHidden(console);
        lookAtPad();
        const PageInbox& waiting = inbox();
        if (!waiting.presses.empty() || !waiting.controls.empty() || !waiting.padPresses.empty() || waiting.resumed ||
            waiting.interrupted || waiting.jumpTo) {
            return;
        }
        const auto now = monotonicNow();
        if (deadline && now >= *deadline) return;
        auto until = nextBlinkFlip(now);
        if (deadline) until = std::min(until, *deadline);
        if (const auto padDue = nextPadLook(now)) until = std::min(until, *padDue);
        sleepFor(until - now);
    }
}

// The pad's presses since the last look (a pad let go lets go of all it held).
void PageFrontEnd::lookAtPad() {
    BrowserPad pad;
    padConnected_ = page_read_pad(pad.buttons.data(), static_cast<int>(pad.buttons.size()), pad.stick.data()) != 0;
    FrontEndInput pressed;
    addPadPresses(padReader_.look(padConnected_ ? padStateFromBrowser(pad) : PadState{}, monotonicNow()), pressed);
    PageInbox& waiting = inbox();
    waiting.controls.insert(waiting.controls.end(), pressed.controls.begin(), pressed.controls.end());
    waiting.padPresses.insert(waiting.padPresses.end(), pressed.padPresses.begin(), pressed.padPresses.end());
}

// The next look a connected pad wants: a held direction's repeat, or the next frame's look.
std::optional<std::chrono::nanoseconds> PageFrontEnd::nextPadLook(std::chrono::nanoseconds now) const {
    if (!padConnected_) return std::nullopt;
    const auto frame = now + std::chrono::nanoseconds(kPadLook);
    return std::min(frame, padReader_.nextRepeat().value_or(frame));
}

// A hidden tab stands still, as a stopped terminal does: the next wait measures afresh.
void PageFrontEnd::holdWhileHidden(const Console& console) {
    if (!inbox().hidden) return;
    const auto hiddenFrom = monotonicNow();
    while (inbox().hidden && !inbox().interrupted) page_sleep(kUntilWoken);
    inbox().resumed = true;
    inbox().stoodStill += monotonicNow() - hiddenFrom;
    present(console);
}

void PageFrontEnd::showStatus(std::string_view text) { page_show_status(std::string(text).c_str()); }

}  // namespace nova

// Called by the page's script.
extern "C" {

// A key went down; returns 1 when the game took it (the page then keeps it from the
// browser's own use, such as scrolling on space or searching on F3).
EMSCRIPTEN_KEEPALIVE int nova_page_key(const char* key, const char* code, int control, int alt, int meta) {
    const nova::PageModifiers held{control != 0, alt != 0, meta != 0};
    if (const auto wanted = nova::controlFromPageKey(key, held, nova::inbox().keysFor)) {
        nova::inbox().controls.push_back(*wanted);
        nova::page_wake();
        return 1;
    }
    const auto press = nova::pressFromPageKey(key, code, held);
    if (!press) return 0;
    nova::inbox().presses.push_back(*press);
    nova::page_wake();
    return 1;
}

EMSCRIPTEN_KEEPALIVE void nova_page_visibility(int hidden) {
    nova::inbox().hidden = hidden != 0;
    nova::page_wake();
}

// A pad connected or disconnected: the game looks at once.
EMSCRIPTEN_KEEPALIVE void nova_page_pad_changed() { nova::page_wake(); }

// The watcher dragged the position bar to `ms` milliseconds of the demo at 1x (what is no
// time at all counts as the start; a time past any demo's end, as the end).
EMSCRIPTEN_KEEPALIVE void nova_page_jump(double ms) {
    constexpr double kLongestMs = 1e12;  // about 30 years: nanoseconds hold it with room to spare
    const double time = std::isfinite(ms) ? std::clamp(ms, 0.0, kLongestMs) : 0.0;
    nova::inbox().jumpTo = std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::duration<double, std::milli>(time));
    nova::page_wake();
}

EMSCRIPTEN_KEEPALIVE void nova_page_interrupt() {
    nova::inbox().interrupted = true;
    nova::page_wake();
}

// Writes out what the files hold back, so the page can offer the demo recorded so far.
EMSCRIPTEN_KEEPALIVE void nova_page_flush_files() { std::fflush(nullptr); }

}  // extern "C"
