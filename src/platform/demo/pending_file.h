// A file that reaches its target's place only whole: it is written under a temporary name
// beside the target and renamed over it once every byte is on disk, so a failed write
// never leaves half a file there.
//
// The rules every output of the program follows (the exports, the screenshot, and a
// recording through resolveOutput):
// - a symbolic link is followed, through any chain of links, to the file it leads to; that
//   file is written (or created, for a dangling link) and the link itself stays as it was;
// - what the name finally leads to, if anything, must be a regular file: a directory, a
//   device, a pipe or a socket is refused with what it is, never replaced;
// - a file that is replaced keeps its permissions (and its owner, where the system lets
//   the program give it);
// - a signal that ends the program (Ctrl-C, SIGTERM, a hang-up) removes the temporary files
//   first, and a file size limit makes the write fail, reported, instead of ending the program.
#pragma once

#include <sys/stat.h>

#include <cstdio>
#include <optional>
#include <string>
#include <variant>

namespace nova {

// Where an output named by the player really goes.
struct OutputTarget {
    std::string path;                     // no link: the file itself, or where it will be created
    std::optional<struct stat> existing;  // the regular file there now, if any
};

// Follows the links of `path`; the problem (without the name) when what it leads to is not
// a regular file or cannot be told.
std::variant<OutputTarget, std::string> resolveOutput(const std::string& path);

class PendingFile {
public:
    // The temporary file, open for writing; the problem (without the file's name) when the
    // target cannot be written.
    static std::variant<PendingFile, std::string> create(const std::string& path);

    PendingFile(PendingFile&&) noexcept;
    PendingFile& operator=(PendingFile&&) noexcept;
    ~PendingFile();  // removes the temporary file unless commit() put it in place

    std::FILE* stream() const { return stream_; }
    // Flushes the file to disk and renames it over the target; the problem when any of it
    // failed, the temporary file then gone.
    std::optional<std::string> commit();

private:
    PendingFile(std::string target, std::string temporary, std::FILE* stream);
    void discard();

    std::string target_;
    std::string temporary_;
    std::FILE* stream_ = nullptr;
};

}  // namespace nova
