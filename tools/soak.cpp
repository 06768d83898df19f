// Soak: plays many headless games from random key scripts and random clock readings and
// checks that each ends by itself (its keys used up, or "N" at a closing question)
// without breaking a console or sound limit; the final screen of a failure is printed. Usage: nova-soak [GAMES [POLLS [FIRST_SEED]]]
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/demo_file.h"
#include "platform/headless.h"
#include "random_demo.h"

int main(int argc, char** argv) {
    const long games = argc > 1 ? std::atol(argv[1]) : 1000;
    const int polls = argc > 2 ? std::atoi(argv[2]) : 20000;
    const unsigned long long first = argc > 3 ? std::strtoull(argv[3], nullptr, 10) : 1;
    long failures = 0;
    for (long game = 0; game < games; ++game) {
        const std::uint64_t seed = first + static_cast<std::uint64_t>(game);
        auto script = std::get<nova::DemoScript>(nova::parseDemo(nova::randomDemo(seed, polls)));
        std::string finalScreen;
        const nova::TextSink sink = [&](std::string_view text) { finalScreen = text; };
        const nova::EndReason reason = nova::runHeadless(std::move(script), {}, sink);
        if (reason == nova::EndReason::error) {
            ++failures;
            std::printf("seed %llu ended with %s\n%s", static_cast<unsigned long long>(seed),
                        std::string(nova::endReasonName(reason)).c_str(), finalScreen.c_str());
        }
    }
    std::printf("%ld games, %ld failed\n", games, failures);
    return failures == 0 ? 0 : 1;
}
