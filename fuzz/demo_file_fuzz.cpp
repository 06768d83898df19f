// Demo files come from other players: any bytes must give a script or a clear error.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "platform/demo_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const auto parsed = nova::parseDemo(text);
    if (const auto* error = std::get_if<nova::DemoError>(&parsed)) {
        // The message is shown on a terminal: printable ASCII only, and short.
        if (error->line < 1 || error->token.size() > 200 || error->problem.empty()) std::abort();
        for (char c : error->token)
            if (c < 0x20 || c > 0x7E) std::abort();
        return 0;
    }
    // Every token is at least one byte and a blank: a script never outgrows its text.
    const auto& script = std::get<nova::DemoScript>(parsed);
    if (script.items.size() > size / 2 + 1 || script.presses.size() > size / 2 + 1) std::abort();
    // It reads back through the reader without running past its end, and each poll's
    // presses written as a token read back the same.
    nova::DemoReader reader(script);
    for (int poll = 0; poll < 1000; ++poll) {
        reader.readTimeOfDay();
        reader.waitBeforeNextPoll();
        reader.pauseEndsRun();
        const std::vector<nova::KeyPress>* presses = reader.nextPoll();
        if (presses == nullptr) break;
        const std::string token = nova::pollTokenText(*presses);
        const auto back = nova::parsePollToken(token);
        if (!back || (token != "." && *back != *presses)) std::abort();
    }
    return 0;
}
