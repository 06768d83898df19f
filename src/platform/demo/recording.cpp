/*
 * Opens, empties and closes the file a demo is written to, keeping the old content until the run
 * starts. Recording::open checks the target and returns an object that has no writer yet; start
 * empties the file and creates the writer; then finish or abandon closes the file and sets file_
 * to null, so a later call of either does nothing and the destructor has nothing to close.
 * writer() may be used only once start has succeeded.
 */
#include "platform/demo/recording.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/demo/pending_file.h"
#include "platform/demo/printable.h"

namespace nova {

namespace {

std::string refusal(const std::string& path, const std::string& reason) {
    return "cannot record to '" + printable(path) + "': " + reason;
}

}  // namespace

std::variant<std::unique_ptr<Recording>, std::string> Recording::open(const std::string& path) {
    // The rules of every output: a link leads to the file written, which must be a
    // regular one.
    auto resolved = resolveOutput(path);
    if (const auto* problem = std::get_if<std::string>(&resolved)) return refusal(path, *problem);
    const std::string& file = std::get<OutputTarget>(resolved).path;
    // Non-blocking, so a named pipe put there meanwhile cannot hang the start.
    bool created = true;
    // O_EXCL makes this call succeed only for a file it creates itself, so `created` tells a new
    // file from an old one, and abandon removes only a new one.
    int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NONBLOCK | O_NOCTTY | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd < 0 && errno == EEXIST) {
        created = false;
        fd = ::open(file.c_str(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_NOFOLLOW | O_CLOEXEC);
    }
    if (fd < 0) return refusal(path, std::strerror(errno));
    struct stat found {};
    if (::fstat(fd, &found) != 0 || !S_ISREG(found.st_mode)) {
        ::close(fd);
        return refusal(path, "it is not a regular file");
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    // Unlike fopen, fdopen does not truncate for "w", so the old demo is still whole until start.
    std::FILE* stream = ::fdopen(fd, "w");
    if (stream == nullptr) {
        // close may change errno, so the reason is saved first.
        const int error = errno;
        ::close(fd);
        if (created) ::unlink(file.c_str());
        return refusal(path, std::strerror(error));
    }
    return std::unique_ptr<Recording>(new Recording(path, file, stream, created));
}

Recording::Recording(std::string path, std::string written, std::FILE* file, bool created)
    : path_(std::move(path)), written_(std::move(written)), file_(file), created_(created) {}

Recording::~Recording() {
    if (file_ != nullptr) std::fclose(file_);
}

std::optional<std::string> Recording::start() {
    if (::ftruncate(::fileno(file_), 0) != 0) return problem("cannot record to", errno);
    writer_.emplace(file_);
    return std::nullopt;
}

void Recording::abandon() {
    if (file_ == nullptr) return;
    std::fclose(file_);
    file_ = nullptr;
    if (created_) ::unlink(written_.c_str());
}

std::optional<std::string> Recording::finish(std::optional<std::uint32_t> cutAfterPauses) {
    if (file_ == nullptr) return std::nullopt;
    std::optional<std::string> failure;
    // Without a successful start there is no writer, and the file is just closed.
    if (writer_) {
        if (cutAfterPauses) {
            writer_->finishCut(*cutAfterPauses);
        } else {
            writer_->finish();
        }
        failure = writer_->failure();
    }
    // fclose writes out what stdio still buffers, so a full disk may show only here; a failure the
    // writer already noted is kept instead.
    if (std::fclose(file_) != 0 && !failure) failure = std::strerror(errno);
    file_ = nullptr;
    if (failure) return "the demo was not fully written to '" + printable(path_) + "': " + *failure;
    return std::nullopt;
}

std::string Recording::problem(const std::string& what, int error) const {
    return what + " '" + printable(path_) + "': " + std::strerror(error);
}

}  // namespace nova
