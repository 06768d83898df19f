// The sound service: tone, beep and music strings, as the game asks for them.
// PLACEHOLDER until the tone queue and player land: requests are checked against the
// service's limits and reported, but nothing is queued or heard.
#pragma once

#include <string_view>

namespace nova {

class Console;
class RunObserver;

class Sound {
public:
    explicit Sound(Console& console) : console_(console) {}
    void setObserver(RunObserver* observer) { observer_ = observer; }

    void tone(int frequency, double durationTicks);
    void beep();
    void playMusic(std::string_view music);
    // At the end of the program: waits until every queued sound has played.
    void drain() {}

private:
    Console& console_;  // a request outside the limits ends the run through it
    RunObserver* observer_ = nullptr;
};

}  // namespace nova
