#include "platform/export/video_encoder.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <thread>
#include <utility>
#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/log.h>
#include <libavutil/opt.h>
#include <libswscale/swscale.h>
}

namespace nova {

namespace {

// What each container holds, by the encoders Debian's FFmpeg has: libvpx's VP9 and
// libopus for WebM, x264 and FFmpeg's own AAC for MP4.
struct ContainerChoice {
    const char* container;
    const char* videoEncoder;
    const char* audioEncoder;
    std::array<std::pair<const char*, const char*>, 4> videoOptions;
    std::int64_t audioBitRate;
    // The sound encoder starts with samples of its own (its delay). MP4 takes the times the
    // encoder gives, earlier by the delay, and cuts them with an edit list; WebM marks the
    // delay itself (CodecDelay), so there the times are given later by as much.
    bool containerMarksDelay;
};

// Tuned for the text screen: flat colours and sharp edges, mostly still, at a constant
// quality that keeps the glyphs' edges clean. VP9 at the quickest of its good-quality
// speeds (its real-time mode is quicker but leaves faint trails of moving glyphs on flat
// colour), x264 quick too: a two-minute run takes seconds.
constexpr std::array<ContainerChoice, 2> kContainers = {{
    {"webm", "libvpx-vp9", "libopus", {{{"deadline", "good"}, {"cpu-used", "5"}, {"row-mt", "1"}, {"crf", "20"}}}, 64'000, true},
    {"mp4", "libx264", "aac", {{{"preset", "veryfast"}, {"tune", "animation"}, {"crf", "18"}, {"profile", "high"}}}, 96'000, false},
}};

// A still screen needs no key frame for long; a player seeking looks back this many frames at most.
constexpr int kKeyFrameEveryFrames = 600;
constexpr int kMostEncoderThreads = 4;
constexpr int kIoBufferSize = 1 << 16;
constexpr float kFullScale = 32768.0f;

const ContainerChoice* choiceFor(const std::string& container) {
    for (const auto& choice : kContainers)
        if (container == choice.container) return &choice;
    return nullptr;
}

std::string libraryReason(int error) {
    char text[AV_ERROR_MAX_STRING_SIZE] = "";
    av_strerror(error, text, sizeof text);
    return text;
}

}  // namespace

// The file and its writer, the two encoders, the picture's converter and what is on the way.
struct VideoEncoder::Parts {
    int fd = -1;
    std::string systemProblem;  // the system's reason a write failed, if it did
    AVFormatContext* format = nullptr;
    AVIOContext* io = nullptr;
    AVCodecContext* video = nullptr;
    AVCodecContext* audio = nullptr;
    AVStream* videoStream = nullptr;
    AVStream* audioStream = nullptr;
    SwsContext* scaler = nullptr;
    AVFrame* picture = nullptr;
    AVFrame* soundFrame = nullptr;
    AVPacket* packet = nullptr;
    VideoShape shape;
    std::int64_t soundDelay = 0;  // added to the sound's times (containerMarksDelay)
    std::vector<std::int16_t> samples;  // not yet a whole frame of sound
    std::int64_t samplesSent = 0;
    bool headerWritten = false;

    Parts() = default;
    Parts(const Parts&) = delete;
    Parts& operator=(const Parts&) = delete;
    ~Parts() {
        av_packet_free(&packet);
        av_frame_free(&soundFrame);
        av_frame_free(&picture);
        sws_freeContext(scaler);
        avcodec_free_context(&audio);
        avcodec_free_context(&video);
        if (io != nullptr) av_freep(&io->buffer);
        avio_context_free(&io);
        avformat_free_context(format);
    }

    // The library's failure as a line: the system's reason alone when a write failed.
    std::string problem(const char* doing, int error) const {
        return systemProblem.empty() ? std::string(doing) + ": " + libraryReason(error) : systemProblem;
    }

    std::optional<std::string> encode(AVCodecContext* codec, AVStream* stream, const AVFrame* frame);
    std::optional<std::string> encodeSound(int count);
};

namespace {

#if LIBAVFORMAT_VERSION_MAJOR >= 61
using WrittenBytes = const std::uint8_t*;
#else
using WrittenBytes = std::uint8_t*;
#endif

int writeToFile(void* opaque, WrittenBytes bytes, int size) {
    auto& parts = *static_cast<VideoEncoder::Parts*>(opaque);
    int left = size;
    while (left > 0) {
        const ssize_t written = ::write(parts.fd, bytes + (size - left), static_cast<std::size_t>(left));
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) {
            const int error = written < 0 ? errno : ENOSPC;
            parts.systemProblem = std::strerror(error);
            return AVERROR(error);
        }
        left -= static_cast<int>(written);
    }
    return size;
}

// MP4 goes back to fill in the sizes of what it wrote.
std::int64_t seekInFile(void* opaque, std::int64_t offset, int whence) {
    auto& parts = *static_cast<VideoEncoder::Parts*>(opaque);
    if (whence == AVSEEK_SIZE) {
        struct stat status{};
        return ::fstat(parts.fd, &status) == 0 ? status.st_size : AVERROR(errno);
    }
    const off_t at = ::lseek(parts.fd, static_cast<off_t>(offset), whence & ~AVSEEK_FORCE);
    return at < 0 ? AVERROR(errno) : at;
}

int encoderThreads() {
    return static_cast<int>(std::clamp<unsigned>(std::thread::hardware_concurrency(), 1, kMostEncoderThreads));
}

std::variant<AVCodecContext*, std::string> openVideoCodec(const ContainerChoice& choice, const VideoShape& shape,
                                                         bool globalHeader) {
    const AVCodec* codec = avcodec_find_encoder_by_name(choice.videoEncoder);
    if (codec == nullptr) return std::string("this FFmpeg has no ") + choice.videoEncoder + " encoder";
    AVCodecContext* context = avcodec_alloc_context3(codec);
    if (context == nullptr) return std::string("it needs more memory than there is");
    context->width = shape.width * shape.scale;
    context->height = shape.height * shape.scale;
    context->pix_fmt = AV_PIX_FMT_YUV420P;
    context->time_base = AVRational{1, shape.framesPerSecond};
    context->framerate = AVRational{shape.framesPerSecond, 1};
    context->gop_size = kKeyFrameEveryFrames;
    context->bit_rate = 0;  // a constant quality
    context->max_b_frames = 0;  // each frame stored as shown: the last one's end is the video's
    context->thread_count = encoderThreads();
    // The picture's colours converted as BT.709 says, in the range every player expects.
    context->color_range = AVCOL_RANGE_MPEG;
    context->colorspace = AVCOL_SPC_BT709;
    context->color_primaries = AVCOL_PRI_BT709;
    context->color_trc = AVCOL_TRC_BT709;
    if (globalHeader) context->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    for (const auto& [name, value] : choice.videoOptions) av_opt_set(context->priv_data, name, value, 0);
    if (const int error = avcodec_open2(context, codec, nullptr); error < 0) {
        avcodec_free_context(&context);
        return std::string("cannot start the ") + choice.videoEncoder + " encoder: " + libraryReason(error);
    }
    return context;
}

// The sample formats the program can hand over: 16-bit, or floats (mono: planar is the same).
bool takesSamplesAs(AVSampleFormat format) {
    return format == AV_SAMPLE_FMT_S16 || format == AV_SAMPLE_FMT_FLT || format == AV_SAMPLE_FMT_FLTP;
}

std::variant<AVCodecContext*, std::string> openAudioCodec(const ContainerChoice& choice, const VideoShape& shape,
                                                         bool globalHeader) {
    const AVCodec* codec = avcodec_find_encoder_by_name(choice.audioEncoder);
    if (codec == nullptr) return std::string("this FFmpeg has no ") + choice.audioEncoder + " encoder";
    AVSampleFormat format = AV_SAMPLE_FMT_NONE;
    for (const AVSampleFormat* offered = codec->sample_fmts; offered != nullptr && *offered != AV_SAMPLE_FMT_NONE; ++offered) {
        if (takesSamplesAs(*offered)) {
            format = *offered;
            break;
        }
    }
    if (format == AV_SAMPLE_FMT_NONE) return std::string("the ") + choice.audioEncoder + " encoder takes no usable samples";
    AVCodecContext* context = avcodec_alloc_context3(codec);
    if (context == nullptr) return std::string("it needs more memory than there is");
    context->sample_fmt = format;
    context->sample_rate = shape.sampleRate;
    av_channel_layout_default(&context->ch_layout, 1);
    context->bit_rate = choice.audioBitRate;
    context->time_base = AVRational{1, shape.sampleRate};
    if (globalHeader) context->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    if (const int error = avcodec_open2(context, codec, nullptr); error < 0) {
        avcodec_free_context(&context);
        return std::string("cannot start the ") + choice.audioEncoder + " encoder: " + libraryReason(error);
    }
    return context;
}

AVStream* addStream(AVFormatContext* format, const AVCodecContext* codec) {
    AVStream* stream = avformat_new_stream(format, nullptr);
    if (stream == nullptr) return nullptr;
    stream->time_base = codec->time_base;
    if (avcodec_parameters_from_context(stream->codecpar, codec) < 0) return nullptr;
    return stream;
}

// RGBA pixels to the encoder's YUV, each pixel a square of `scale` (a point scale keeps
// every edge sharp; at an even scale each chroma sample is exactly one pixel's colour).
SwsContext* makeScaler(const VideoShape& shape) {
    SwsContext* scaler = sws_getContext(shape.width, shape.height, AV_PIX_FMT_RGBA, shape.width * shape.scale,
                                        shape.height * shape.scale, AV_PIX_FMT_YUV420P,
                                        SWS_POINT | SWS_ACCURATE_RND | SWS_FULL_CHR_H_INT, nullptr, nullptr, nullptr);
    if (scaler == nullptr) return nullptr;
    constexpr int kFullRange = 1;
    constexpr int kVideoRange = 0;
    constexpr int kUnchanged = 1 << 16;
    const int* bt709 = sws_getCoefficients(SWS_CS_ITU709);
    sws_setColorspaceDetails(scaler, bt709, kFullRange, bt709, kVideoRange, 0, kUnchanged, kUnchanged);
    return scaler;
}

AVFrame* makePicture(const AVCodecContext* video) {
    AVFrame* frame = av_frame_alloc();
    if (frame == nullptr) return nullptr;
    frame->format = video->pix_fmt;
    frame->width = video->width;
    frame->height = video->height;
    frame->color_range = video->color_range;
    frame->colorspace = video->colorspace;
    if (av_frame_get_buffer(frame, 0) < 0) av_frame_free(&frame);
    return frame;
}

AVFrame* makeSoundFrame(const AVCodecContext* audio) {
    AVFrame* frame = av_frame_alloc();
    if (frame == nullptr) return nullptr;
    frame->format = audio->sample_fmt;
    frame->sample_rate = audio->sample_rate;
    frame->nb_samples = audio->frame_size;
    if (av_channel_layout_copy(&frame->ch_layout, &audio->ch_layout) < 0 || av_frame_get_buffer(frame, 0) < 0)
        av_frame_free(&frame);
    return frame;
}

}  // namespace

std::optional<std::string> VideoEncoder::Parts::encode(AVCodecContext* codec, AVStream* stream, const AVFrame* frame) {
    if (const int error = avcodec_send_frame(codec, frame); error < 0) return problem("the encoder failed", error);
    for (;;) {
        const int received = avcodec_receive_packet(codec, packet);
        if (received == AVERROR(EAGAIN) || received == AVERROR_EOF) return std::nullopt;
        if (received < 0) return problem("the encoder failed", received);
        // A picture stands until the next; the last one a frame, which ends the video where asked.
        if (packet->duration == 0 && codec == video) packet->duration = 1;
        av_packet_rescale_ts(packet, codec->time_base, stream->time_base);
        packet->stream_index = stream->index;
        if (const int error = av_interleaved_write_frame(format, packet); error < 0) return problem("the container was not written", error);
    }
}

// The first `count` samples waiting, as one frame of sound (the rest of it silent).
std::optional<std::string> VideoEncoder::Parts::encodeSound(int count) {
    if (const int error = av_frame_make_writable(soundFrame); error < 0) return problem("the encoder failed", error);
    const int size = audio->frame_size;
    if (audio->sample_fmt == AV_SAMPLE_FMT_S16) {
        auto* out = reinterpret_cast<std::int16_t*>(soundFrame->data[0]);
        std::copy_n(samples.begin(), count, out);
        std::fill(out + count, out + size, std::int16_t{0});
    } else {
        auto* out = reinterpret_cast<float*>(soundFrame->data[0]);
        std::transform(samples.begin(), samples.begin() + count, out, [](std::int16_t s) { return static_cast<float>(s) / kFullScale; });
        std::fill(out + count, out + size, 0.0f);
    }
    samples.erase(samples.begin(), samples.begin() + count);
    soundFrame->pts = samplesSent + soundDelay;
    samplesSent += size;
    return encode(audio, audioStream, soundFrame);
}

std::variant<std::unique_ptr<VideoEncoder>, std::string> VideoEncoder::open(int fd, const std::string& container,
                                                                           const VideoShape& shape) {
    av_log_set_level(AV_LOG_QUIET);  // a problem comes back as the one line of the export's failure
    const ContainerChoice* choice = choiceFor(container);
    if (choice == nullptr) return "no video container named '" + container + "'";
    auto parts = std::make_unique<Parts>();
    Parts& p = *parts;
    p.fd = fd;
    p.shape = shape;
    const std::string noMemory = "it needs more memory than there is";
    if (avformat_alloc_output_context2(&p.format, nullptr, choice->container, nullptr) < 0 || p.format == nullptr)
        return std::string("this FFmpeg cannot write ") + choice->container;
    auto* buffer = static_cast<unsigned char*>(av_malloc(kIoBufferSize));
    if (buffer == nullptr) return noMemory;
    p.io = avio_alloc_context(buffer, kIoBufferSize, 1, &p, nullptr, writeToFile, seekInFile);
    if (p.io == nullptr) {
        av_free(buffer);
        return noMemory;
    }
    p.format->pb = p.io;
    p.format->flags |= AVFMT_FLAG_CUSTOM_IO;
    p.format->avoid_negative_ts = AVFMT_AVOID_NEG_TS_DISABLED;
    const bool globalHeader = (p.format->oformat->flags & AVFMT_GLOBALHEADER) != 0;

    auto video = openVideoCodec(*choice, shape, globalHeader);
    if (auto* problem = std::get_if<std::string>(&video)) return std::move(*problem);
    p.video = std::get<AVCodecContext*>(video);
    auto audio = openAudioCodec(*choice, shape, globalHeader);
    if (auto* problem = std::get_if<std::string>(&audio)) return std::move(*problem);
    p.audio = std::get<AVCodecContext*>(audio);
    if (choice->containerMarksDelay) p.soundDelay = p.audio->initial_padding;

    p.videoStream = addStream(p.format, p.video);
    p.audioStream = addStream(p.format, p.audio);
    p.scaler = makeScaler(shape);
    p.picture = makePicture(p.video);
    p.soundFrame = makeSoundFrame(p.audio);
    p.packet = av_packet_alloc();
    if (p.videoStream == nullptr || p.audioStream == nullptr || p.scaler == nullptr || p.picture == nullptr ||
        p.soundFrame == nullptr || p.packet == nullptr)
        return noMemory;
    if (const int error = avformat_write_header(p.format, nullptr); error < 0) return p.problem("the container was not written", error);
    p.headerWritten = true;
    return std::unique_ptr<VideoEncoder>(new VideoEncoder(std::move(parts)));
}

VideoEncoder::VideoEncoder(std::unique_ptr<Parts> parts) : parts_(std::move(parts)) {}

VideoEncoder::~VideoEncoder() = default;

std::optional<std::string> VideoEncoder::picture(std::int64_t frame, const std::uint32_t* rgbaPixels) {
    Parts& p = *parts_;
    if (const int error = av_frame_make_writable(p.picture); error < 0) return p.problem("the encoder failed", error);
    const std::array<const std::uint8_t*, 1> source = {reinterpret_cast<const std::uint8_t*>(rgbaPixels)};
    const std::array<int, 1> sourceStride = {p.shape.width * 4};
    sws_scale(p.scaler, source.data(), sourceStride.data(), 0, p.shape.height, p.picture->data, p.picture->linesize);
    p.picture->pts = frame;
    return p.encode(p.video, p.videoStream, p.picture);
}

std::optional<std::string> VideoEncoder::sound(std::span<const std::int16_t> samples) {
    Parts& p = *parts_;
    p.samples.insert(p.samples.end(), samples.begin(), samples.end());
    const auto size = static_cast<std::size_t>(p.audio->frame_size);
    while (p.samples.size() >= size) {
        if (auto problem = p.encodeSound(p.audio->frame_size)) return problem;
    }
    return std::nullopt;
}

std::optional<std::string> VideoEncoder::finish() {
    Parts& p = *parts_;
    if (!p.samples.empty()) {
        if (auto problem = p.encodeSound(static_cast<int>(p.samples.size()))) return problem;
    }
    if (auto problem = p.encode(p.video, p.videoStream, nullptr)) return problem;
    if (auto problem = p.encode(p.audio, p.audioStream, nullptr)) return problem;
    if (const int error = av_write_trailer(p.format); error < 0) return p.problem("the container was not written", error);
    avio_flush(p.io);
    if (p.io->error < 0) return p.problem("the container was not written", p.io->error);
    return std::nullopt;
}

}  // namespace nova
