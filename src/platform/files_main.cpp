// The file writers' module (device_module.h): the screenshot and the WAV sink, with libpng
// and libsndfile, loaded only by the runs that write such files.
#include <memory>

#include "platform/device_module.h"
#include "platform/screenshot.h"
#include "platform/wav_sink.h"

namespace {

std::variant<std::unique_ptr<nova::FileSink>, std::string> openWav(const std::string& path) {
    auto opened = nova::WavSink::open(path);
    if (auto* problem = std::get_if<std::string>(&opened)) return std::move(*problem);
    return std::unique_ptr<nova::FileSink>(std::get<std::unique_ptr<nova::WavSink>>(std::move(opened)));
}

constexpr nova::FileWriters kFileWriters{nova::saveScreenshot, openWav};

}  // namespace

extern "C" const nova::FileWriters* nova_file_writers() { return &kFileWriters; }
