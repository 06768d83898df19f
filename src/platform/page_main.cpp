// Entry point of the page: the page's script starts it with the same command line as the
// native game (--record FILE, --replay FILE, --mute; files in the page's memory), and is
// told how the run ended.
#include <emscripten.h>

#include <cinttypes>
#include <csignal>
#include <cstdio>
#include <ctime>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "console/console.h"
#include "console/keyboard.h"
#include "console/pacing.h"
#include "console/run_end.h"
#include "console/services.h"
#include "console/sound.h"
#include "game/game_state.h"
#include "game/phase.h"
#include "platform/command_line.h"
#include "platform/demo_file.h"
#include "platform/demo_load.h"
#include "platform/headless.h"
#include "platform/page_audio.h"
#include "platform/page_front_end.h"

namespace {

// clang-format off
EM_JS(void, page_failed, (const char* problem), { Module.nova.failed(UTF8ToString(problem)); });
// UTF8ToString copies each text into a JavaScript string during the call, so the caller's buffers
// need not outlive it.
EM_JS(void, page_ended, (const char* reason, const char* hash), {
    Module.nova.ended(UTF8ToString(reason), UTF8ToString(hash));
});
// clang-format on

int fail(const std::string& problem) {
    page_failed(problem.c_str());
    // Exit code 2 means that no game was started; main() itself returns 0 or 1 after a run.
    return 2;
}

// PLACEHOLDER until the shared live runner drives every front-end: the smallest live run
// on the page (real time, the player's keys or a demo's, recording).
namespace live {

std::uint32_t timeOfDayTicks() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    const double seconds = local.tm_hour * 3600.0 + local.tm_min * 60.0 + local.tm_sec;
    // Seconds since local midnight, turned into ticks and cut to a whole number: noon is 43200 s,
    // which gives 786520. The cap matters at the day's very end, as tm_sec can be 60 in a leap
    // second.
    return std::min(static_cast<std::uint32_t>(seconds * 18.2064819336), nova::kMaxTimeOfDayTicks);
}

// All reading of the page's input in a run goes through here, so an interrupt is noticed at a
// poll, in a pause or while sound waits. It leaves as an exception that unwinds the game to the
// catch in run(), carrying the signal.
nova::FrontEndInput takeInput(nova::PageFrontEnd& page) {
    nova::FrontEndInput input = page.readInput();
    if (input.interruptSignal != 0) throw nova::RunEnd{nova::EndReason::interrupted, input.interruptSignal};
    return input;
}

class PageClock : public nova::Clock {
public:
    PageClock(nova::PageFrontEnd& page, const nova::Console& console, nova::DemoWriter* writer,
              nova::DemoReader* reader)
        : page_(page), console_(console), writer_(writer), reader_(reader) {}
    // A replay takes the time from the demo, never from the local clock. Otherwise the time is
    // written as a token and parsed back, so the game and the recording get the same value.
    std::uint32_t timeOfDayTicks() override {
        if (reader_ != nullptr) return reader_->readTimeOfDay();
        const std::string token = "@" + std::to_string(live::timeOfDayTicks());
        if (writer_ != nullptr) writer_->timeOfDay(*nova::parseTimeToken(token));
        return *nova::parseTimeToken(token);
    }
    std::chrono::nanoseconds now() override { return nova::pageNow(); }
    // The wait may return before the deadline, so the time is checked again on each turn. Keys
    // typed meanwhile are added to `held` instead of being lost, and an interrupt ends the pause
    // by throwing.
    void sleepUntil(std::chrono::nanoseconds deadline) override {
        while (nova::pageNow() < deadline) {
            const nova::FrontEndInput input = takeInput(page_);
            held.insert(held.end(), input.presses.begin(), input.presses.end());
            page_.waitUntil(console_, deadline);
        }
    }
    std::vector<nova::KeyPress> held;  // typed during a pause, for the next poll

private:
    nova::PageFrontEnd& page_;
    const nova::Console& console_;
    nova::DemoWriter* writer_;
    nova::DemoReader* reader_;
};

class TypedKeys : public nova::KeySource {
public:
    TypedKeys(nova::PageFrontEnd& page, const nova::Console& console, PageClock& clock, nova::Pacing& pacing,
              nova::DemoWriter* writer)
        : page_(page), console_(console), clock_(clock), pacing_(pacing), writer_(writer) {}
    void deliverPresses(nova::Keyboard& keyboard) override {
        page_.present(console_);
        // Keys held from a pause go before those read now, which keeps typing order: A and B held,
        // then C read, are delivered as A, B, C. The clear() is needed because a moved-from vector
        // has no promised content.
        std::vector<nova::KeyPress> presses = std::move(clock_.held);
        clock_.held.clear();
        const nova::FrontEndInput input = takeInput(page_);
        presses.insert(presses.end(), input.presses.begin(), input.presses.end());
        const std::string token = nova::pollTokenText(presses);
        if (writer_ != nullptr) writer_->poll(token);
        // The keyboard is fed from the parsed token, not from the raw presses, so the live game
        // acts on exactly what the recording holds.
        const auto recorded = nova::parsePollToken(token);
        for (const nova::KeyPress& press : *recorded) keyboard.press(press);
    }
    void waitBetweenPolls() override {
        // No deadline is given, so this wait can last any length of time; pacing therefore starts
        // over after it.
        page_.waitUntil(console_, std::nullopt);
        pacing_.restart();
    }

private:
    nova::PageFrontEnd& page_;
    const nova::Console& console_;
    PageClock& clock_;
    nova::Pacing& pacing_;
    nova::DemoWriter* writer_;
};

class DemoKeys : public nova::KeySource {
public:
    DemoKeys(nova::PageFrontEnd& page, const nova::Console& console, nova::DemoReader& reader)
        : page_(page), console_(console), reader_(reader) {}
    void deliverPresses(nova::Keyboard& keyboard) override {
        page_.present(console_);
        // The keys read are dropped, since only the demo's may reach the game; the call is still
        // needed so that an interrupt can stop a replay.
        takeInput(page_);
        const std::vector<nova::KeyPress>* presses = reader_.nextPoll();
        // A null poll means the demo has run out of keys, which ends the run with its own reason.
        if (presses == nullptr) throw nova::RunEnd{nova::EndReason::keys};
        for (const nova::KeyPress& press : *presses) keyboard.press(press);
    }

private:
    nova::PageFrontEnd& page_;
    const nova::Console& console_;
    nova::DemoReader& reader_;
};

// Plays one game from start to end and returns why it stopped. The objects below hold references
// and pointers to earlier ones, so their order of declaration matters: they are destroyed in
// reverse, and the writer and reader must stay in place while the clock and key sources use them.
nova::EndReason run(const nova::CommandLine& line, const nova::DemoScript* demo, nova::Console& console) {
    nova::PageFrontEnd page;
    std::FILE* record = line.recordFile ? std::fopen(line.recordFile->c_str(), "w") : nullptr;
    std::optional<nova::DemoWriter> writer;
    if (record != nullptr) writer.emplace(record);
    std::optional<nova::DemoReader> reader;
    if (demo != nullptr) reader.emplace(*demo);

    nova::Keyboard keyboard(console);
    nova::Sound sound(console);
    PageClock clock(page, console, writer ? &*writer : nullptr, reader ? &*reader : nullptr);
    nova::Pacing pacing(clock);
    TypedKeys typed(page, console, clock, pacing, writer ? &*writer : nullptr);
    std::optional<DemoKeys> demoKeys;
    if (reader) {
        demoKeys.emplace(page, console, *reader);
        keyboard.attach(*demoKeys);
    } else {
        keyboard.attach(typed);
    }
    nova::Services services{console, keyboard, sound, clock, pacing};
    // While the sound service waits, the screen is kept up to date and keys are gathered in the
    // clock's `held`, from which the next TypedKeys poll takes them.
    sound.setWaitHook([&] {
        page.present(console);
        const nova::FrontEndInput input = takeInput(page);
        clock.held.insert(clock.held.end(), input.presses.begin(), input.presses.end());
    });
    sound.setWaitEndedHook([&] { pacing.restart(); });
    nova::PageAudio audio(sound, line.mute);

    nova::GameState game;
    // The reason that stands when playGame() returns normally; a thrown RunEnd replaces it.
    nova::RunEnd end{nova::EndReason::quit};
    try {
        nova::playGame(game, services);
    } catch (const nova::RunEnd& stop) {
        end = stop;
    }
    page.present(console);
    // An interrupted run does not wait for the remaining sound. In other cases draining comes
    // before audio.close(), which puts the sound service back on the page's clock.
    if (end.reason != nova::EndReason::interrupted) sound.drain();
    audio.close();
    page.close(&console);
    // The writer finishes before fclose() because it was given this same stream.
    if (writer) writer->finish();
    if (record != nullptr) std::fclose(record);
    return end.reason;
}

}  // namespace live

}  // namespace

int main(int argc, char** argv) {
    const auto parsed = nova::parseCommandLine(std::vector<std::string>(argv + 1, argv + argc));
    if (const auto* error = std::get_if<nova::CommandLineError>(&parsed)) return fail(error->problem);
    const auto& line = std::get<nova::CommandLine>(parsed);
    std::optional<nova::DemoScript> demo;
    if (line.replayFile) {
        auto read = nova::loadDemoFile(*line.replayFile);
        if (const auto* problem = std::get_if<std::string>(&read)) return fail(*problem);
        demo = std::get<nova::DemoScript>(std::move(read));
    }
    // The console belongs to main(), not to run(), so its final content can still be hashed after
    // the run.
    nova::Console console;
    const nova::EndReason reason = live::run(line, demo ? &*demo : nullptr, console);
    // Sixteen hexadecimal digits and the closing zero byte; a smaller hash is padded, so 0x2a ends
    // in "2a" after fourteen zeros.
    char hash[17];
    std::snprintf(hash, sizeof hash, "%016" PRIx64, console.hash());
    page_ended(std::string(nova::endReasonName(reason)).c_str(), hash);
    return reason == nova::EndReason::error ? 1 : 0;
}
