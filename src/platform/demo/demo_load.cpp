/*
 * Turns a path into a parsed demo or a one-line problem. Both public loaders go through readDemo,
 * which reads the whole file, parses it and words any failure, so they describe the same trouble
 * alike. Each then keeps one half of the result, the script or the raw text, and lets the other
 * go.
 */
#include "platform/demo/demo_load.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <new>
#include <optional>

#include "platform/demo/printable.h"

namespace nova {

namespace {

// Closes the descriptor on every way out of readWholeFile, an exception from the growing string
// included. Copying is deleted because two owners would close the same number twice.
class FileDescriptor {
public:
    explicit FileDescriptor(int fd) : fd_(fd) {}
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    ~FileDescriptor() {
        if (fd_ >= 0) ::close(fd_);
    }
    int get() const { return fd_; }

private:
    int fd_;
};

constexpr const char* kTooLarge = "it is larger than 256 MiB";

// The whole file, or nothing with the reason in `why`.
std::optional<std::string> readWholeFile(const std::string& path, std::string& why) {
    const FileDescriptor file(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (file.get() < 0) {
        why = std::strerror(errno);
        return std::nullopt;
    }
    std::string text;
    struct stat info {};
    if (::fstat(file.get(), &info) == 0 && S_ISREG(info.st_mode)) {
        // A file says its size: one too large is refused unread. A pipe is read up to the limit.
        if (static_cast<std::uintmax_t>(info.st_size) > kMaxDemoFileBytes) {
            why = kTooLarge;
            return std::nullopt;
        }
        text.reserve(static_cast<std::size_t>(info.st_size));  // one allocation, not a growing one
    }
    char buffer[1 << 16];
    for (;;) {
        const ssize_t got = ::read(file.get(), buffer, sizeof buffer);
        if (got == 0) return text;
        // A signal came before any byte was read; nothing is lost, so the read is simply repeated.
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) {
            why = std::strerror(errno);
            return std::nullopt;
        }
        // Checked before appending, so `text` never exceeds the limit: exactly 268435456 bytes
        // pass, one byte more fails. Regular files need it too, since one may grow after the
        // fstat.
        if (text.size() + static_cast<std::size_t>(got) > kMaxDemoFileBytes) {
            why = kTooLarge;
            return std::nullopt;
        }
        text.append(buffer, static_cast<std::size_t>(got));
    }
}

// The file's text and its script, or the problem, named as loadDemoFile names it.
struct ReadDemo {
    std::string text;
    DemoScript script;
};
std::variant<ReadDemo, std::string> readDemo(const std::string& path) {
    const std::string named = "demo file '" + printable(path) + "'";
    try {
        std::string why;
        auto text = readWholeFile(path, why);
        if (!text) return "cannot read " + named + ": " + why;
        auto parsed = parseDemo(*text);
        if (const auto* error = std::get_if<DemoError>(&parsed))
            return named + ", line " + std::to_string(error->line) + ": " + error->problem + ": '" + error->token + "'";
        // The script must own its contents: loadDemoFile returns it after this text is destroyed.
        return ReadDemo{std::move(*text), std::get<DemoScript>(std::move(parsed))};
    } catch (const std::bad_alloc&) {
        // Unwinding has already freed the text, which makes room for this short message.
        return "cannot read " + named + ": it needs more memory than there is";
    }
}

}  // namespace

std::variant<DemoScript, std::string> loadDemoFile(const std::string& path) {
    auto read = readDemo(path);
    if (auto* problem = std::get_if<std::string>(&read)) return std::move(*problem);
    return std::move(std::get<ReadDemo>(read).script);
}

std::variant<DemoText, std::string> loadDemoText(const std::string& path) {
    auto read = readDemo(path);
    if (auto* problem = std::get_if<std::string>(&read)) return std::move(*problem);
    return DemoText{std::move(std::get<ReadDemo>(read).text)};
}

}  // namespace nova
