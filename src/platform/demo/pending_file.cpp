#include "platform/demo/pending_file.h"

#include <fcntl.h>
#include <limits.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <utility>

namespace nova {

namespace {

constexpr int kTemporaryNameTries = 100;
constexpr int kMaxLinksFollowed = 40;  // as many as the system itself follows

std::string lastSystemError() { return std::strerror(errno); }

// The name a chain of links ends at (a name that is not a link, or no file yet), or the
// system's error.
std::variant<std::string, int> lastNameOfLinks(std::string path) {
    for (int followed = 0; followed <= kMaxLinksFollowed; ++followed) {
        struct stat status {};
        if (::lstat(path.c_str(), &status) != 0) return errno == ENOENT ? std::variant<std::string, int>(path) : errno;
        if (!S_ISLNK(status.st_mode)) return path;
        std::array<char, PATH_MAX> leadsTo{};
        const ssize_t length = ::readlink(path.c_str(), leadsTo.data(), leadsTo.size());
        if (length < 0) return errno;
        if (static_cast<std::size_t>(length) == leadsTo.size()) return ENAMETOOLONG;
        const std::filesystem::path next(std::string(leadsTo.data(), static_cast<std::size_t>(length)));
        path = next.is_absolute() ? next.string() : (std::filesystem::path(path).parent_path() / next).string();
    }
    return ELOOP;
}

// What a file that is not a regular one is, for the message that refuses it; a pipe
// reached through a link of /proc (/dev/stdout, say) has no name.
const char* kindOf(mode_t mode, const std::string& path) {
    struct stat named {};
    if (S_ISFIFO(mode)) {
        const auto name = lastNameOfLinks(path);
        const auto* found = std::get_if<std::string>(&name);
        return found != nullptr && ::lstat(found->c_str(), &named) == 0 && S_ISFIFO(named.st_mode) ? "a named pipe" : "a pipe";
    }
    if (S_ISCHR(mode)) return "a character device";
    if (S_ISBLK(mode)) return "a block device";
    if (S_ISSOCK(mode)) return "a socket";
    return "something else";
}

bool sameFile(const struct stat& one, const struct stat& other) {
    return one.st_dev == other.st_dev && one.st_ino == other.st_ino;
}

// --- Temporary files removed by a signal that ends the program -------------------------

// Everything the handler touches is fixed static storage: no allocation, no locks.
constexpr std::size_t kMaxPendingFiles = 16;

struct PendingName {
    std::array<char, PATH_MAX> path{};
    std::atomic<bool> used{false};
};
static_assert(std::atomic<bool>::is_always_lock_free);

std::array<PendingName, kMaxPendingFiles> gPendingNames;

// The signals whose default action ends the process.
constexpr std::array<int, 20> kEndingSignals = {SIGINT,  SIGTERM, SIGHUP,  SIGQUIT, SIGUSR1, SIGUSR2, SIGALRM,
                                                SIGVTALRM, SIGPROF, SIGXCPU, SIGPOLL, SIGPWR, SIGPIPE, SIGSEGV,
                                                SIGABRT, SIGBUS,  SIGFPE,  SIGILL,  SIGTRAP, SIGSYS};

void removePendingAndEnd(int signo) {
    for (const PendingName& name : gPendingNames)
        if (name.used.load()) ::unlink(name.path.data());
    // SA_RESETHAND has put back the default action: the process ends as the signal would
    // have ended it.
    ::raise(signo);
}

// Only where the program has no handler of its own (a live run's front-end has), and
// never for a signal the program was started with ignored.
void removePendingOnEndingSignals() {
    static bool installed = false;
    if (installed) return;
    installed = true;
    for (int signo : kEndingSignals) {
        struct sigaction current {};
        if (::sigaction(signo, nullptr, &current) != 0 || current.sa_handler != SIG_DFL) continue;
        struct sigaction action {};
        action.sa_handler = removePendingAndEnd;
        sigemptyset(&action.sa_mask);
        action.sa_flags = SA_RESETHAND;
        ::sigaction(signo, &action, nullptr);
    }
    // A file size limit then fails the write (EFBIG), which is reported, instead of
    // ending the program with the temporary file left.
    struct sigaction sizeLimit {};
    if (::sigaction(SIGXFSZ, nullptr, &sizeLimit) == 0 && sizeLimit.sa_handler == SIG_DFL) std::signal(SIGXFSZ, SIG_IGN);
}

void notePending(const std::string& temporary) {
    if (temporary.size() >= PATH_MAX) return;
    for (PendingName& name : gPendingNames) {
        if (name.used.load()) continue;
        std::memcpy(name.path.data(), temporary.c_str(), temporary.size() + 1);
        name.used.store(true);
        return;
    }
}

void forgetPending(const std::string& temporary) {
    for (PendingName& name : gPendingNames)
        if (name.used.load() && temporary == name.path.data()) name.used.store(false);
}

// --------------------------------------------------------------------------------------

// A replaced file stays as private (and, where the system allows, as owned) as it was.
void takeOwnerAndMode(int fd, const struct stat& old) {
    if (old.st_uid != ::geteuid() || old.st_gid != ::getegid()) {
        if (::fchown(fd, old.st_uid, old.st_gid) != 0) {
            [[maybe_unused]] const int groupOnly = ::fchown(fd, static_cast<uid_t>(-1), old.st_gid);
        }
    }
    ::fchmod(fd, old.st_mode & 0777);
}

// Creates a new, empty temporary file beside `path`; its name goes to `temporary`.
int createTemporary(const std::string& path, std::string& temporary) {
    const std::filesystem::path target(path);
    for (int attempt = 0; attempt < kTemporaryNameTries; ++attempt) {
        const std::string name =
            "." + target.filename().string() + ".tmp-" + std::to_string(::getpid()) + "-" + std::to_string(attempt);
        temporary = (target.parent_path() / name).string();
        // Noted before it exists, so no signal finds it unnoted; the name holds our
        // process number, so no other program's file has it.
        notePending(temporary);
        const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0) return fd;
        const int error = errno;
        forgetPending(temporary);
        errno = error;
        if (error != EEXIST) return fd;
    }
    return -1;
}

}  // namespace

std::variant<OutputTarget, std::string> resolveOutput(const std::string& path) {
    // What the system reaches through the name, links and all, is the file to write...
    struct stat reached {};
    const bool exists = ::stat(path.c_str(), &reached) == 0;
    if (!exists && errno != ENOENT) return lastSystemError();
    if (exists && S_ISDIR(reached.st_mode)) return std::string("it is a directory");
    if (exists && !S_ISREG(reached.st_mode)) return std::string("not a regular file but ") + kindOf(reached.st_mode, path);
    // ... and the name the links spell out must reach that same file, or none when there
    // is none: a link of /proc that names a deleted file does not.
    auto named = lastNameOfLinks(path);
    if (const int* error = std::get_if<int>(&named)) return std::string(std::strerror(*error));
    OutputTarget target{std::get<std::string>(std::move(named)), std::nullopt};
    struct stat found {};
    const bool foundExists = ::lstat(target.path.c_str(), &found) == 0;
    if (foundExists != exists || (exists && !sameFile(found, reached)))
        return std::string("cannot tell which file its link leads to");
    if (exists) target.existing = reached;
    return target;
}

std::variant<PendingFile, std::string> PendingFile::create(const std::string& path) {
    auto resolved = resolveOutput(path);
    if (const auto* problem = std::get_if<std::string>(&resolved)) return *problem;
    const OutputTarget& target = std::get<OutputTarget>(resolved);
    removePendingOnEndingSignals();
    std::string temporary;
    const int fd = createTemporary(target.path, temporary);
    if (fd < 0) return lastSystemError();
    if (target.existing) takeOwnerAndMode(fd, *target.existing);
    std::FILE* stream = ::fdopen(fd, "wb");
    if (stream == nullptr) {
        const std::string problem = lastSystemError();
        ::close(fd);
        std::remove(temporary.c_str());
        forgetPending(temporary);
        return problem;
    }
    return PendingFile(target.path, std::move(temporary), stream);
}

PendingFile::PendingFile(std::string target, std::string temporary, std::FILE* stream)
    : target_(std::move(target)), temporary_(std::move(temporary)), stream_(stream) {}

PendingFile::PendingFile(PendingFile&& other) noexcept
    : target_(std::move(other.target_)), temporary_(std::exchange(other.temporary_, {})),
      stream_(std::exchange(other.stream_, nullptr)) {}

PendingFile& PendingFile::operator=(PendingFile&& other) noexcept {
    if (this != &other) {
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
    if (temporary_.empty()) return;
    std::remove(temporary_.c_str());
    forgetPending(temporary_);
    temporary_.clear();
}

std::optional<std::string> PendingFile::commit() {
    std::optional<std::string> problem;
    errno = 0;
    if (std::fflush(stream_) != 0 || std::ferror(stream_)) problem = std::strerror(errno != 0 ? errno : EIO);
    // On the disk before its name is, so a crash cannot leave a named file half there.
    if (!problem && ::fsync(::fileno(stream_)) != 0) problem = lastSystemError();
    const int closed = std::fclose(stream_);
    stream_ = nullptr;
    if (closed != 0 && !problem) problem = lastSystemError();
    if (!problem && std::rename(temporary_.c_str(), target_.c_str()) != 0) problem = lastSystemError();
    if (problem) std::remove(temporary_.c_str());
    forgetPending(temporary_);
    temporary_.clear();
    return problem;
}

}  // namespace nova
