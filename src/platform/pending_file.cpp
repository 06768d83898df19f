/*
 * Writes a file under a temporary name and moves it into place as the last step. create() checks
 * the target, opens the temporary file and returns an object that owns both the stream and the
 * temporary name. The caller writes through stream() and then calls commit() once, as that closes
 * the stream; an object dropped earlier deletes its temporary file. A null stream and an empty
 * temporary name mean there is nothing left to clean up.
 */
#include "platform/pending_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <utility>

namespace nova {

namespace {

constexpr int kTemporaryNameTries = 100;

std::string lastSystemError() { return std::strerror(errno); }

// Refuses a target that renaming over would destroy or cannot replace.
std::optional<std::string> checkTarget(const std::string& path) {
    struct stat status {};
    // A missing directory also lands here; opening the temporary file then fails and supplies the
    // message.
    if (::stat(path.c_str(), &status) != 0) return std::nullopt;  // a new file
    if (S_ISDIR(status.st_mode)) return "it is a directory";
    if (!S_ISREG(status.st_mode)) return "not a regular file";
    return std::nullopt;
}

// Creates a new, empty temporary file beside `path`; its name goes to `temporary`.
int createTemporary(const std::string& path, std::string& temporary) {
    const std::filesystem::path target(path);
    for (int attempt = 0; attempt < kTemporaryNameTries; ++attempt) {
        const std::string name =
            "." + target.filename().string() + ".tmp-" + std::to_string(::getpid()) + "-" + std::to_string(attempt);
        // The same directory keeps the later rename within one directory. For "out/run.txt" and
        // process 42 the first try is "out/.run.txt.tmp-42-0".
        temporary = (target.parent_path() / name).string();
        const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        // O_EXCL makes open() fail on a name already taken, and only that failure is worth another
        // number.
        if (fd >= 0 || errno != EEXIST) return fd;
    }
    return -1;
}

}  // namespace

std::variant<PendingFile, std::string> PendingFile::create(const std::string& path) {
    if (auto problem = checkTarget(path)) return *problem;
    std::string temporary;
    const int fd = createTemporary(path, temporary);
    if (fd < 0) return lastSystemError();
    std::FILE* stream = ::fdopen(fd, "wb");
    if (stream == nullptr) {
        // The message is taken first, since the cleanup calls may change errno. Without a stream,
        // the descriptor must be closed by hand.
        const std::string problem = lastSystemError();
        ::close(fd);
        std::remove(temporary.c_str());
        return problem;
    }
    return PendingFile(path, std::move(temporary), stream);
}

PendingFile::PendingFile(std::string target, std::string temporary, std::FILE* stream)
    : target_(std::move(target)), temporary_(std::move(temporary)), stream_(stream) {}

// The source is left with no stream and no name, so its destructor cannot close or delete what now
// belongs here.
PendingFile::PendingFile(PendingFile&& other) noexcept
    : target_(std::move(other.target_)), temporary_(std::exchange(other.temporary_, {})),
      stream_(std::exchange(other.stream_, nullptr)) {}

PendingFile& PendingFile::operator=(PendingFile&& other) noexcept {
    if (this != &other) {
        // The file held so far is given up first, or its stream and temporary would be left
        // behind.
        discard();
        target_ = std::move(other.target_);
        temporary_ = std::exchange(other.temporary_, {});
        stream_ = std::exchange(other.stream_, nullptr);
    }
    return *this;
}

PendingFile::~PendingFile() { discard(); }

void PendingFile::discard() {
    if (stream_ != nullptr) std::fclose(stream_);
    stream_ = nullptr;
    if (!temporary_.empty()) std::remove(temporary_.c_str());
    temporary_.clear();
}

std::optional<std::string> PendingFile::commit() {
    std::optional<std::string> problem;
    if (std::fflush(stream_) != 0 || std::ferror(stream_)) problem = lastSystemError();
    // On the disk before its name is, so a crash cannot leave a named file half there.
    if (!problem && ::fsync(::fileno(stream_)) != 0) problem = lastSystemError();
    // The stream is closed even after a failure, and a failed close also prevents the rename. The
    // first problem found is the one reported.
    const int closed = std::fclose(stream_);
    stream_ = nullptr;
    if (closed != 0 && !problem) problem = lastSystemError();
    if (!problem && std::rename(temporary_.c_str(), target_.c_str()) != 0) problem = lastSystemError();
    if (problem) {
        std::remove(temporary_.c_str());
    }
    // After a successful rename this stops the destructor from trying to remove the old name.
    temporary_.clear();
    return problem;
}

}  // namespace nova
