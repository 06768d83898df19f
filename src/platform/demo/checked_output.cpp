/*
 * Remembers the first error met on a stream: write() does nothing more once one is kept, and
 * finish() flushes and turns it into one line of text.
 */
#include "platform/demo/checked_output.h"

#include <cerrno>
#include <cstring>

namespace nova {

void CheckedOutput::failed(int error) {
    // EIO stands in when errno was left at 0, because 0 in firstError_ means no failure yet.
    if (firstError_ == 0) firstError_ = error != 0 ? error : EIO;
}

void CheckedOutput::write(std::string_view text) {
    if (firstError_ != 0) return;  // the output is lost already: writing on only costs time
    errno = 0;
    if (std::fwrite(text.data(), 1, text.size(), file_) != text.size()) failed(errno);
}

std::optional<std::string> CheckedOutput::finish() {
    errno = 0;
    if (std::fflush(file_) != 0 || std::ferror(file_)) failed(errno);
    if (firstError_ == 0) return std::nullopt;
    return "cannot write to " + name_ + ": " + std::strerror(firstError_);
}

}  // namespace nova
