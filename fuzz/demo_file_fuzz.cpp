// Demo files come from other players: any bytes must give a script or a clear error. A
// script that is accepted, written again as a recording writes it, must read back to the
// same replay, so recording and playback cannot drift apart.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/demo/demo_file.h"

namespace {

void require(bool holds) {
    if (!holds) std::abort();
}

constexpr std::uint64_t kMostPollsWritten = 20000;  // keeps every input quick

// The presses of each poll item in turn, as a recording is given them.
std::vector<nova::KeyPress> pressesOf(const nova::DemoScript& script, const nova::DemoItem& item, std::size_t& next) {
    const auto first = script.presses.begin() + static_cast<std::ptrdiff_t>(next);
    next += item.presses;
    return {first, first + item.presses};
}

// The script as a recording of the same run would write it; nothing when it is too long.
std::optional<std::string> recorded(const nova::DemoScript& script) {
    std::uint64_t polls = 0;
    for (const nova::DemoItem& item : script.items)
        if (item.kind == nova::DemoItem::Kind::poll) polls += item.number;
    if (polls > kMostPollsWritten) return std::nullopt;

    char* buffer = nullptr;
    std::size_t length = 0;
    std::FILE* file = ::open_memstream(&buffer, &length);
    require(file != nullptr);
    {
        nova::DemoWriter writer(file);
        std::size_t nextPress = 0;
        for (const nova::DemoItem& item : script.items) {
            if (item.kind == nova::DemoItem::Kind::timeOfDay) writer.timeOfDay(item.number);
            if (item.kind == nova::DemoItem::Kind::wait) writer.wait(item.number);
            if (item.kind != nova::DemoItem::Kind::poll) continue;
            const std::string token = nova::pollTokenText(pressesOf(script, item, nextPress));
            for (std::uint32_t i = 0; i < item.number; ++i) writer.poll(token);
        }
        if (script.cutAfterPauses) {
            writer.finishCut(*script.cutAfterPauses);
        } else {
            writer.finish();
        }
        require(!writer.failure());
    }
    std::fclose(file);
    std::string text(buffer, length);
    std::free(buffer);
    return text;
}

// A replay of either script meets the same time readings, waits, presses and cut.
void requireSameReplay(const nova::DemoScript& first, const nova::DemoScript& second) {
    require(first.cutAfterPauses == second.cutAfterPauses);
    nova::DemoReader one(first);
    nova::DemoReader other(second);
    for (;;) {
        require(one.readTimeOfDay() == other.readTimeOfDay());
        require(one.waitBeforeNextPoll() == other.waitBeforeNextPoll());
        const std::vector<nova::KeyPress>* presses = one.nextPoll();
        const std::vector<nova::KeyPress>* again = other.nextPoll();
        require((presses == nullptr) == (again == nullptr));
        if (presses == nullptr) return;
        require(*presses == *again);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const auto parsed = nova::parseDemo(text);
    if (const auto* error = std::get_if<nova::DemoError>(&parsed)) {
        // The message is shown on a terminal: printable ASCII only, and short.
        require(error->line >= 1 && error->token.size() <= 200 && !error->problem.empty());
        for (char c : error->token) require(c >= 0x20 && c <= 0x7E);
        return 0;
    }
    // Every token is at least one byte and a blank: a script never outgrows its text.
    const auto& script = std::get<nova::DemoScript>(parsed);
    require(script.items.size() <= size / 2 + 1 && script.presses.size() <= size / 2 + 1);

    if (const auto again = recorded(script)) {
        const auto reparsed = nova::parseDemo(*again);
        require(std::holds_alternative<nova::DemoScript>(reparsed));
        requireSameReplay(script, std::get<nova::DemoScript>(reparsed));
    }
    // However long, a script reads through without running past its end.
    nova::DemoReader reader(script);
    for (int poll = 0; poll < 1000 && reader.nextPoll() != nullptr; ++poll) reader.pauseEndsRun();
    return 0;
}
