// The keyboard: a queue of presses that the game polls without waiting, function-key
// texts handed out one character per poll, and two-character strings for keys without a
// character code. Presses reach the queue from a KeySource just before each poll, so a
// terminal, a demo file and a test all feed the game the same way.
#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <string>
#include <string_view>

namespace nova {

struct KeyPress {
    std::uint8_t code = 0;         // character code; 0 for a key without one
    std::uint8_t scanCode = 0;     // PC scan code, used when code is 0
    std::uint8_t functionKey = 0;  // 1-12 for F1-F12, else 0

    static KeyPress character(std::uint8_t code) { return {code, 0, 0}; }
    static KeyPress function(int number);  // F1-F12
    static KeyPress extended(std::uint8_t scanCode) { return {0, scanCode, 0}; }
    friend bool operator==(const KeyPress&, const KeyPress&) = default;
};

// PC scan codes of the keys without a character code.
namespace scan {
inline constexpr std::uint8_t up = 0x48, down = 0x50, left = 0x4B, right = 0x4D;
inline constexpr std::uint8_t home = 0x47, end = 0x4F, pageUp = 0x49, pageDown = 0x51;
inline constexpr std::uint8_t insert = 0x52, del = 0x53;
}  // namespace scan

class Console;
class Keyboard;

// Where presses come from: called once at every poll, and between the empty polls of a
// wait for a key (where a live source may block until something happens).
class KeySource {
public:
    virtual ~KeySource() = default;
    virtual void deliverPresses(Keyboard& keyboard) = 0;
    virtual void waitBetweenPolls() {}
};

class Keyboard {
public:
    static constexpr std::size_t kQueueSize = 15;  // a PC's keyboard buffer
    static constexpr std::size_t kMaxFunctionText = 15;

    // A request outside the keyboard's limits ends the run through the console.
    explicit Keyboard(Console& console) : console_(console) {}
    void attach(KeySource& source) { source_ = &source; }

    // Returns at once: "" when nothing waits, else one key as one or two characters.
    std::string pollKey();
    // The game's wait for a key: polls until the result is not empty.
    std::string waitKey();

    void setFunctionKey(int number, std::string_view text);
    // A press reaching the queue; dropped when the queue is full.
    void press(KeyPress key);

    std::size_t queued() const { return queue_.size(); }

private:
    std::string take(KeyPress key);

    Console& console_;
    KeySource* source_ = nullptr;
    std::deque<KeyPress> queue_;
    std::array<std::string, 10> functionTexts_{};
    std::string pending_;
};

}  // namespace nova
