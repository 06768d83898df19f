// What a trace says should be heard, and when: its pauses at a speed's pace and its
// sound requests played one after the other from a queue of 32, worked out from the
// documented rules (a pause step of 5 us, 18.2064819336 clock ticks a second, 32
// sub-ticks a tick, a beep of 799.7 Hz for 144 sub-ticks, the notes of the game's three
// tunes), not from the game's code.
// Shared by the sound tests and tools/nova-listen.
#pragma once

#include <algorithm>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace nova::measure {

inline constexpr double kPauseStepSeconds = 5e-6;
inline constexpr double kTickSeconds = 1.0 / 18.2064819336;
inline constexpr double kSubTickSeconds = kTickSeconds / 32;
inline constexpr double kBeepHz = 1193182.0 / 1492;
inline constexpr int kBeepSubTicks = 144;
inline constexpr std::size_t kQueueEntries = 32;
inline constexpr int kTuneTailSubTicks = 10;  // a tune's wait ends this close to its last sound's end

struct Note {
    double frequency;
    int subTicks;  // sounding, then an eighth of it (rounded down) silent
};

struct Tune {
    std::string_view music;
    std::vector<Note> notes;
};

// The game's three tunes as they sound in the order the game plays them (octave 3: C 528.2,
// D 594.2, E 660.3, F 704.4, G 792.3, A 880.6, B 990.2 Hz).
inline const std::vector<Tune>& gameTunes() {
    static const std::vector<Tune> tunes = {
        {"T100 O3 EEDCD", {{660.3, 349}, {660.3, 349}, {594.2, 349}, {528.2, 349}, {594.2, 349}}},
        {" T180 C7D3E7 F7G7", {{528.2, 110}, {594.2, 258}, {660.3, 110}, {704.4, 110}, {792.3, 110}}},
        {"dde CDE GAB",
         {{594.2, 349}, {594.2, 349}, {660.3, 349}, {528.2, 349}, {594.2, 349}, {660.3, 349}, {792.3, 349},
          {880.6, 349}, {990.2, 349}}},
    };
    return tunes;
}

struct ExpectedPart {
    double frequency = 0.0;  // Hz; 0 for a tick of silence (the 1 Hz tone)
    double requested = 0.0;  // seconds into the run: when the game asked for it
    double start = 0.0;      // when it begins to sound
    double length = 0.0;     // seconds of sound
    double silence = 0.0;    // seconds of silence after it (tune notes)
    double end() const { return start + length; }
};

struct ExpectedSound {
    std::vector<ExpectedPart> parts;  // audible parts; abutting ones of one pitch joined
    double runEnd = 0.0;              // when the last pause is over and the last sound too
};

// The queue and the player, in seconds.
class SoundModel {
public:
    void pass(double seconds) { now_ += seconds; }
    void request(double frequency, double length, double silence = 0.0) {
        waitForRoom();
        // An idle player starts with a sub-tick of silence.
        const double start = lastEnd_ <= now_ ? now_ + kSubTickSeconds : lastEnd_;
        parts_.push_back({frequency, now_, start, length, silence});
        lastEnd_ = start + length + silence;
    }
    void play(const Tune& tune) {
        for (const Note& note : tune.notes) {
            const int silent = note.subTicks / 8;
            request(note.frequency, (note.subTicks - silent) * kSubTickSeconds, silent * kSubTickSeconds);
        }
        // The last note's silence is a part of its own: the tail counts from its sound.
        now_ = std::max(now_, parts_.back().end() - kTuneTailSubTicks * kSubTickSeconds);
    }
    // A tone of no length silences the player at once and empties its queue.
    void silence() {
        std::erase_if(parts_, [&](const ExpectedPart& part) { return part.start > now_; });
        for (ExpectedPart& part : parts_) {
            part.length = std::min(part.length, now_ - part.start);
            part.silence = std::min(part.silence, now_ - part.end());
        }
        lastEnd_ = now_;
    }
    ExpectedSound result() const {
        ExpectedSound sound{{}, std::max(now_, lastEnd_)};
        for (const ExpectedPart& part : parts_) {
            if (part.frequency == 0.0 || part.length <= 0.0) continue;
            auto& heard = sound.parts;
            const bool joins = !heard.empty() && heard.back().frequency == part.frequency && heard.back().silence == 0.0 &&
                               heard.back().end() >= part.start - 1e-9;
            if (joins) {
                heard.back().length = part.end() - heard.back().start;
                heard.back().silence = part.silence;
            } else {
                heard.push_back(part);
            }
        }
        return sound;
    }

private:
    // A full queue holds the game until the player takes its oldest entry.
    void waitForRoom() {
        for (;;) {
            std::vector<double> waiting;
            for (const ExpectedPart& part : parts_) {
                if (part.start > now_) waiting.push_back(part.start);
            }
            if (waiting.size() < kQueueEntries) return;
            now_ = *std::min_element(waiting.begin(), waiting.end());
        }
    }

    double now_ = 0.0;
    double lastEnd_ = 0.0;
    std::vector<ExpectedPart> parts_;
};

// The sound of a trace whose pauses take speedUnits[n] steps per unit after its n-th
// seeding (the program's start, a new game, a continue or a replay: the title screen
// sets the speed, a replay lowers it), the last one from there on; nothing when the trace
// plays music that is none of the game's tunes.
inline std::optional<ExpectedSound> expectedSound(std::string_view trace, const std::vector<int>& speedUnits) {
    SoundModel model;
    std::size_t seeds = 0;
    std::istringstream lines{std::string(trace)};
    std::string line;
    while (std::getline(lines, line)) {
        std::istringstream words(line);
        std::string kind;
        words >> kind;
        if (kind == "end") break;
        if (kind == "seed") ++seeds;
        if (kind == "pause") {
            const int speedUnit = seeds == 0 ? 0 : speedUnits.at(std::min(seeds, speedUnits.size()) - 1);
            long long units = 0;
            words >> units;
            model.pass(static_cast<double>(std::max(0LL, units * speedUnit)) * kPauseStepSeconds);
        } else if (kind == "beep") {
            model.request(kBeepHz, kBeepSubTicks * kSubTickSeconds);
        } else if (kind == "tone") {
            double frequency = 0.0;
            double ticks = 0.0;
            words >> frequency >> ticks;
            if (ticks == 0.0) {
                model.silence();
            } else {
                model.request(frequency == 1.0 ? 0.0 : frequency, ticks * kTickSeconds);
            }
        } else if (kind == "music") {
            const std::string music = line.substr(line.find('"') + 1, line.rfind('"') - line.find('"') - 1);
            const auto& tunes = gameTunes();
            const auto tune = std::find_if(tunes.begin(), tunes.end(), [&](const Tune& t) { return t.music == music; });
            if (tune == tunes.end()) return std::nullopt;
            model.play(*tune);
        }
    }
    return model.result();
}

}  // namespace nova::measure
