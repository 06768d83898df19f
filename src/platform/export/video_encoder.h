// The video encoder of the video writer's module (seam/module_seam.h): pictures and sound
// encoded through FFmpeg's libraries into a WebM (VP9 and Opus) or an MP4 (H.264 and AAC)
// file that the program opened. Only the module links it.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <variant>

namespace nova {

struct VideoShape {
    int width = 0;   // of the pictures handed over
    int height = 0;
    int scale = 1;   // the video's pixels to one of a picture, across and down
    int framesPerSecond = 0;
    int sampleRate = 0;
};

class VideoEncoder {
public:
    // An encoder writing into `fd` ("webm" or "mp4"), or why there can be none.
    static std::variant<std::unique_ptr<VideoEncoder>, std::string> open(int fd, const std::string& container,
                                                                        const VideoShape& shape);
    ~VideoEncoder();
    VideoEncoder(const VideoEncoder&) = delete;
    VideoEncoder& operator=(const VideoEncoder&) = delete;

    // Each returns the problem, if any; after one, the file is of no use.
    std::optional<std::string> picture(std::int64_t frame, const std::uint32_t* rgbaPixels);
    std::optional<std::string> sound(std::span<const std::int16_t> samples);
    // The last frames and sound encoded, the file completed.
    std::optional<std::string> finish();

    struct Parts;

private:
    explicit VideoEncoder(std::unique_ptr<Parts> parts);
    std::unique_ptr<Parts> parts_;
};

}  // namespace nova
