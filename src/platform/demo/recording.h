// A recording owns the file a live run writes its demo to, for the whole of its life:
// the target is checked before the front-end touches anything, the old content is kept
// until the run has really started, a failed start leaves the disk as it was, and every
// write failure reaches the player once the front-end has given the screen back.
#pragma once

#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <variant>

#include "platform/demo/demo_file.h"

namespace nova {

class Recording {
public:
    // `path` must be a regular file, or a new one, that can be written: a directory, a
    // named pipe or a device is refused with the reason. A link is written through, to
    // the file it leads to, as every output is (pending_file.h). Nothing is truncated yet, so a
    // failed start loses no old demo.
    static std::variant<std::unique_ptr<Recording>, std::string> open(const std::string& path);

    ~Recording();
    Recording(const Recording&) = delete;
    Recording& operator=(const Recording&) = delete;

    // The run has started: the old content goes. The problem when it cannot.
    std::optional<std::string> start();
    // The run never started: a file this recording created is removed, an old one stays.
    void abandon();

    DemoWriter& writer() { return *writer_; }

    // Writes what is held back and closes the file; a run that was interrupted ends with
    // the number of pauses it had started since its last poll. The problem, naming the
    // file and the reason, when any write of the demo failed; what was written before it
    // stays a valid demo.
    std::optional<std::string> finish(std::optional<std::uint32_t> cutAfterPauses = std::nullopt);

    const std::string& path() const { return path_; }

private:
    Recording(std::string path, std::string written, std::FILE* file, bool created);
    std::string problem(const std::string& what, int error) const;

    std::string path_;     // as the player named it, for the messages
    std::string written_;  // the file itself, links followed
    std::FILE* file_;
    bool created_;
    std::optional<DemoWriter> writer_;
};

}  // namespace nova
