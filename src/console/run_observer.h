// What a run reports as it goes: seedings, pauses and sound requests, in the order the
// game makes them. The headless runner writes them as a trace; other runs ignore them.
#pragma once

#include <cstdint>
#include <string_view>

namespace nova {

class RunObserver {
public:
    virtual ~RunObserver() = default;
    virtual void seeded(std::uint32_t /*state*/) {}
    virtual void paused(int /*units*/) {}
    virtual void toneRequested(int /*frequency*/, double /*ticks*/) {}
    virtual void beeped() {}
    virtual void musicPlayed(std::string_view /*music*/) {}
};

}  // namespace nova
