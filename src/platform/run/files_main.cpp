// The file writers' module (device_module.h): encodes what the program made, pictures
// through libpng and sound through libsndfile, into files the program opened, and
// compresses a demo through zlib for a link. Loaded only by the runs that need them.
#include <sndfile.h>
#include <unistd.h>
#include <zlib.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "platform/pixels/png_file.h"
#include "platform/seam/module_seam.h"

namespace {

using nova::seam::failWith;
using nova::seam::guarded;

// The system's reason when it gave one, else the library's.
const char* reasonOf(const char* libraryReason) { return errno != 0 ? std::strerror(errno) : libraryReason; }

}  // namespace

struct NovaWav {
    SNDFILE* sound = nullptr;
};

extern "C" {

const char nova_module_stamp[] = NOVA_MODULE_STAMP;

int nova_write_png(int fd, int width, int height, const std::uint32_t* pixels, char* message, std::size_t messageSize) {
    return guarded(message, messageSize, [&] {
        if (width <= 0 || height <= 0 || pixels == nullptr) return failWith(message, messageSize, "no picture to write");
        // A stream of our own on the program's file; the program still owns the file.
        std::FILE* file = ::fdopen(::dup(fd), "wb");
        if (file == nullptr) return failWith(message, messageSize, std::strerror(errno));
        auto problem = nova::writePng(file, width, height, pixels);
        if (std::fclose(file) != 0 && !problem) problem = std::strerror(errno);
        if (problem) return failWith(message, messageSize, *problem);
        return static_cast<int>(nova_ok);
    });
}

NovaWav* nova_wav_open(int fd, int sampleRate, char* message, std::size_t messageSize) {
    NovaWav* opened = nullptr;
    guarded(message, messageSize, [&] {
        SF_INFO format{};
        format.samplerate = sampleRate;
        format.channels = 1;
        format.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
        errno = 0;
        SNDFILE* sound = sf_open_fd(fd, SFM_WRITE, &format, SF_FALSE);
        // libsndfile says "System error." where the system said more.
        if (sound == nullptr) return failWith(message, messageSize, reasonOf(sf_strerror(nullptr)));
        opened = new NovaWav{sound};
        return static_cast<int>(nova_ok);
    });
    return opened;
}

int nova_wav_write(NovaWav* wav, const std::int16_t* samples, std::size_t count, char* message, std::size_t messageSize) {
    return guarded(message, messageSize, [&] {
        errno = 0;
        const auto written = sf_write_short(wav->sound, samples, static_cast<sf_count_t>(count));
        if (written != static_cast<sf_count_t>(count)) return failWith(message, messageSize, reasonOf(sf_strerror(wav->sound)));
        return static_cast<int>(nova_ok);
    });
}

int nova_wav_close(NovaWav* wav, char* message, std::size_t messageSize) {
    return guarded(message, messageSize, [&] {
        if (wav == nullptr) return static_cast<int>(nova_ok);
        const int error = sf_close(wav->sound);
        delete wav;
        if (error != 0) return failWith(message, messageSize, sf_error_number(error));
        return static_cast<int>(nova_ok);
    });
}

int nova_compress_zlib(const unsigned char* data, std::size_t size, unsigned char* out, std::size_t* outSize,
                       char* message, std::size_t messageSize) {
    return guarded(message, messageSize, [&] {
        uLongf length = *outSize;
        const int result = compress2(out, &length, data, size, Z_BEST_COMPRESSION);
        if (result == Z_MEM_ERROR) return failWith(message, messageSize, "it needs more memory than there is");
        if (result != Z_OK) return failWith(message, messageSize, std::string("zlib: ") + zError(result));
        *outSize = length;
        return static_cast<int>(nova_ok);
    });
}

}  // extern "C"
