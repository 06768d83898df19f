// Output whose every write is checked: the trace, the screen dumps, --help. The first
// failure is kept, so a run whose output was lost (a full disk, a closed standard output)
// says so instead of ending as if all was well.
#pragma once

#include <cstdio>
#include <optional>
#include <string>
#include <string_view>

#include "platform/demo/exit_status.h"  // kOutputLostStatus: a run whose output was lost

namespace nova {

class CheckedOutput {
public:
    // `name` as a message shows it: "standard output".
    CheckedOutput(std::FILE* file, std::string name) : file_(file), name_(std::move(name)) {}
    void write(std::string_view text);
    // Flushes; then the one-line problem if any write failed, naming the system's reason.
    std::optional<std::string> finish();

private:
    void failed(int error);

    std::FILE* file_;
    std::string name_;
    int firstError_ = 0;
};

}  // namespace nova
