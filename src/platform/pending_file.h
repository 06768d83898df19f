// A file that reaches its target's place only whole: it is written under a temporary name
// beside the target and renamed over it once every byte is on disk, so a failed write
// never leaves half a file there. A target that exists must be a regular file: renaming
// over a directory or a device (/dev/full, say) would not write it, so it is refused.
#pragma once

#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <variant>

namespace nova {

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
