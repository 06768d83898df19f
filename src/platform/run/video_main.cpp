// The video writer's module (device_module.h): encodes the pictures and the sound the
// program made into a video file the program opened (export/video_encoder.h). Loaded only
// by the runs that write a video.
#include <memory>
#include <optional>
#include <string>
#include <variant>

#include "platform/export/video_encoder.h"
#include "platform/seam/module_seam.h"

namespace {

using nova::seam::failWith;
using nova::seam::guarded;

// An entry point's answer to what the encoder said.
int answer(const std::optional<std::string>& problem, char* message, std::size_t size) {
    // No problem gives nova_ok (0); a problem is copied into the caller's buffer, so no string of
    // this module has to outlive the call, and gives nova_failed (2).
    return problem ? failWith(message, size, *problem) : static_cast<int>(nova_ok);
}

}  // namespace

// The program holds this only as a pointer: it is allocated in nova_video_open and must be
// released through nova_video_close, so that one C++ runtime does both.
struct NovaVideo {
    std::unique_ptr<nova::VideoEncoder> encoder;
};

extern "C" {

const char nova_module_stamp[] = NOVA_MODULE_STAMP;

NovaVideo* nova_video_open(int fd, const char* container, int width, int height, int scale, int framesPerSecond,
                           int sampleRate, char* message, std::size_t messageSize) {
    // Assigned only by the last step of the body, so a refused shape, a failed open or a caught
    // exception all return null. The status from guarded can be dropped for that reason.
    NovaVideo* opened = nullptr;
    guarded(message, messageSize, [&] {
        if (width <= 0 || height <= 0 || scale <= 0 || framesPerSecond <= 0 || sampleRate <= 0 || container == nullptr)
            return failWith(message, messageSize, "no video of that shape");
        const nova::VideoShape shape{width, height, scale, framesPerSecond, sampleRate};
        auto encoder = nova::VideoEncoder::open(fd, container, shape);
        if (const auto* problem = std::get_if<std::string>(&encoder)) return failWith(message, messageSize, *problem);
        opened = new NovaVideo{std::get<std::unique_ptr<nova::VideoEncoder>>(std::move(encoder))};
        return static_cast<int>(nova_ok);
    });
    return opened;
}

int nova_video_picture(NovaVideo* video, std::int64_t frame, const std::uint32_t* pixels, char* message,
                       std::size_t messageSize) {
    // Needs a handle that is still open: null is accepted only by nova_video_close.
    return guarded(message, messageSize, [&] { return answer(video->encoder->picture(frame, pixels), message, messageSize); });
}

int nova_video_sound(NovaVideo* video, const std::int16_t* samples, std::size_t count, char* message,
                     std::size_t messageSize) {
    // `count` is in samples, not bytes: 480 samples take 960 bytes.
    return guarded(message, messageSize,
                   [&] { return answer(video->encoder->sound({samples, count}), message, messageSize); });
}

int nova_video_close(NovaVideo* video, int complete, char* message, std::size_t messageSize) {
    return guarded(message, messageSize, [&] {
        // Lets a caller close unconditionally, even after an open that returned null.
        if (video == nullptr) return static_cast<int>(nova_ok);
        // Takes ownership before finish() runs, so the handle is freed whether that succeeds,
        // fails or throws; the pointer must not be used again.
        const std::unique_ptr<NovaVideo> closing(video);
        return complete != 0 ? answer(closing->encoder->finish(), message, messageSize) : static_cast<int>(nova_ok);
    });
}

}  // extern "C"
