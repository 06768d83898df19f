// The WAV module (device_module.h): encodes the sound the program made as a WAV file,
// through libsndfile, into a file the program opened. Loaded only for a WAV export, as
// libsndfile brings its codecs (FLAC, Vorbis, Opus, MPEG) along.
#include <sndfile.h>

#include <cerrno>
#include <cstring>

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

}  // extern "C"
