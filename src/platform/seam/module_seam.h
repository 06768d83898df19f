// Wing seam/: the plain-C contract between the program and its modules.
// What crosses between the program and its modules (run/device_module.h): plain C data only.
// The program and each module carry their own C++ runtime, so no C++ object, exception,
// callback or allocation may pass between them: the program hands over words, file
// descriptors and blocks of samples or pixels; a module answers with a status and, when
// something failed, a one-line message written into the caller's buffer.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <exception>
#include <new>
#include <string_view>

#include "platform/demo/exit_status.h"

// Raised by hand whenever an entry point's name, arguments or meaning changes, so that
// a module of another build is refused before anything of it is called.
#define NOVA_SEAM_LAYOUT "5"
#define NOVA_MODULE_STAMP "nova-gate module " NOVA_VERSION " layout " NOVA_SEAM_LAYOUT

// A module offers the program these names and nothing else (module_exports.map).
extern "C" {

// Each module's stamp, a string that must be the program's NOVA_MODULE_STAMP.
extern const char nova_module_stamp[];

// What an entry point answers (a failure as the program's exit status for a problem).
enum NovaStatus : int { nova_ok = 0, nova_failed = 2 };

// The live module: the command line's words (argv[0] is the program) played as a live
// run. The run's exit status; a problem that ends it is written into `message`.
int nova_play_live(int argc, const char* const* argv, char* message, std::size_t messageSize);

// The PNG module (libpng and the zlib it brings): a picture of `width` x `height` pixels,
// each one byte (row by row) that indexes `palette` (`colours` entries of red, green and
// blue bytes), encoded as a paletted PNG into the open file `fd`.
int nova_write_png(int fd, int width, int height, const std::uint8_t* indices, const std::uint8_t* palette,
                   int colours, char* message, std::size_t messageSize);

// `size` bytes compressed in the zlib format at the best compression into `out`, which
// holds `*outSize` bytes (zlibRoom(size) is always enough); `*outSize` becomes the
// compressed length. In the PNG module, as zlib comes with libpng.
int nova_compress_zlib(const unsigned char* data, std::size_t size, unsigned char* out, std::size_t* outSize,
                       char* message, std::size_t messageSize);

// The WAV module (libsndfile, with the codecs it brings): 16-bit mono samples as a WAV
// file into the open file `fd`: opened, written in blocks, closed (the header completed).
// A closed or failed WAV is gone; close it all the same.
struct NovaWav;
NovaWav* nova_wav_open(int fd, int sampleRate, char* message, std::size_t messageSize);
int nova_wav_write(NovaWav* wav, const std::int16_t* samples, std::size_t count, char* message, std::size_t messageSize);
int nova_wav_close(NovaWav* wav, char* message, std::size_t messageSize);

// The video module: a video with 16-bit mono sound into the open file `fd`: WebM (VP9 and
// Opus) when `container` is "webm", MP4 (H.264 and AAC) when it is "mp4". Pictures of
// `width` x `height` RGBA pixels are shown `scale` times as large; each stands from its
// frame (counted at `framesPerSecond` from the start) until the next, the last for one
// frame. Closed completed, or abandoned (`complete` 0: nothing more is encoded). A closed
// or failed video is gone; close it all the same.
struct NovaVideo;
NovaVideo* nova_video_open(int fd, const char* container, int width, int height, int scale, int framesPerSecond,
                           int sampleRate, char* message, std::size_t messageSize);
int nova_video_picture(NovaVideo* video, std::int64_t frame, const std::uint32_t* pixels, char* message,
                       std::size_t messageSize);
int nova_video_sound(NovaVideo* video, const std::int16_t* samples, std::size_t count, char* message,
                     std::size_t messageSize);
int nova_video_close(NovaVideo* video, int complete, char* message, std::size_t messageSize);

}  // extern "C"

namespace nova {

// A module's answer is the program's exit status, spelled in C for the seam.
static_assert(nova_ok == kPlayedStatus && nova_failed == kProblemStatus);

// The PNG module's entry points, as the program found them (run/device_module.h).
struct PngWriters {
    decltype(&nova_write_png) writePng = nullptr;
    decltype(&nova_compress_zlib) compressZlib = nullptr;
};

// The WAV module's entry points, as the program found them.
struct WavWriters {
    decltype(&nova_wav_open) open = nullptr;
    decltype(&nova_wav_write) write = nullptr;
    decltype(&nova_wav_close) close = nullptr;
};

// The video module's entry points, as the program found them.
struct VideoWriters {
    decltype(&nova_video_open) open = nullptr;
    decltype(&nova_video_picture) picture = nullptr;
    decltype(&nova_video_sound) sound = nullptr;
    decltype(&nova_video_close) close = nullptr;
};

// Room enough for `size` bytes compressed by nova_compress_zlib: zlib's own bound (a few
// bytes a stored block of 16 KiB, a header and a checksum) with plenty to spare.
constexpr std::size_t zlibRoom(std::size_t size) { return size + size / 1000 + 64; }

}  // namespace nova

namespace nova::seam {

// Room for any one-line message.
inline constexpr std::size_t kMessageSize = 512;

// `text` into the caller's buffer, cut to fit.
inline void writeMessage(char* message, std::size_t size, std::string_view text) {
    if (message == nullptr || size == 0) return;
    const std::size_t length = std::min(text.size(), size - 1);
    std::memcpy(message, text.data(), length);
    message[length] = '\0';
}

// An entry point's failure: `problem` into the caller's buffer.
inline int failWith(char* message, std::size_t size, std::string_view problem) {
    writeMessage(message, size, problem);
    return nova_failed;
}

// Runs an entry point's body so that nothing is thrown past it: whatever escapes becomes
// a failure with a message. Used by every entry point of the modules.
template <typename Body>
int guarded(char* message, std::size_t size, Body&& body) noexcept {
    try {
        return body();
    } catch (const std::bad_alloc&) {
        writeMessage(message, size, "it needs more memory than there is");
    } catch (const std::exception& error) {
        if (message != nullptr && size > 0) std::snprintf(message, size, "an internal error: %s", error.what());
    } catch (...) {
        writeMessage(message, size, "an internal error");
    }
    return nova_failed;
}

}  // namespace nova::seam
