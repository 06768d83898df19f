/*
 * Records a run as asciicast text in memory and writes it to a file at the end. After open, the
 * calls come as started, ended, commit: started begins the watching, and moments_ then calls show,
 * which passes each painted frame to AsciicastText. That class keeps its newest event open, so
 * later output for the same microsecond can still join it.
 */
#include "platform/export/cast_sink.h"

#include <algorithm>
#include <cerrno>
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <utility>

#include "platform/demo/printable.h"
#include "platform/pixels/pc_display.h"

namespace nova {

namespace {

// The width and height of the game's screen, which the recording is made for.
constexpr int kCastWidth = Console::kColumns;
constexpr int kCastHeight = Console::kRows;
// The terminal the frames are written for.
constexpr std::string_view kCastTerminal = "xterm-256color";

constexpr std::int64_t kMicrosecondsPerSecond = 1'000'000;

}  // namespace

std::string castTitle(const std::string& demoPath) {
    // Printable ASCII: a file's name need not be UTF-8, which JSON text must be.
    return "NOVA-GATE - " + printable(std::filesystem::path(demoPath).filename().string());
}

std::string jsonEscaped(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size());
    for (const char c : bytes) {
        const auto byte = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (byte < 0x20 || byte == 0x7F) {
            char escape[8];
            std::snprintf(escape, sizeof escape, "\\u%04x", byte);
            out += escape;
        } else {
            out += c;
        }
    }
    return out;
}

AsciicastText::AsciicastText(std::string_view title) {
    text_ = "{\"version\": 2, \"width\": " + std::to_string(kCastWidth) + ", \"height\": " + std::to_string(kCastHeight) +
            ", \"title\": \"" + jsonEscaped(title) + "\", \"env\": {\"TERM\": \"" + std::string(kCastTerminal) + "\"}}\n";
}

void AsciicastText::output(std::chrono::nanoseconds at, std::string_view bytes) {
    const std::int64_t microseconds = std::chrono::duration_cast<std::chrono::microseconds>(at).count();
    // Times are compared after cutting to microseconds: output at 1,500,000,100 ns and at
    // 1,500,000,900 ns both fall on 1,500,000 and make one event. An earlier time joins too, which
    // keeps the written times strictly increasing.
    if (lastMicroseconds_ && microseconds <= *lastMicroseconds_) {
        pending_ += bytes;
        return;
    }
    closeEvent();
    lastMicroseconds_ = microseconds;
    pending_ = bytes;
}

// Writes the open event as a line, 1,500,000 microseconds giving "[1.500000". Without any output
// yet there is nothing to close. The time stays set afterwards, since output compares the next one
// with it.
void AsciicastText::closeEvent() {
    if (!lastMicroseconds_) return;
    char time[48];
    std::snprintf(time, sizeof time, "[%" PRId64 ".%06" PRId64 ", \"o\", \"", *lastMicroseconds_ / kMicrosecondsPerSecond,
                  *lastMicroseconds_ % kMicrosecondsPerSecond);
    text_ += time;
    text_ += jsonEscaped(pending_);
    text_ += "\"]\n";
    pending_.clear();
}

std::string AsciicastText::text() const {
    // Closing happens on a copy, so the event in this object stays open and asking for the text
    // twice gives the same answer.
    AsciicastText whole = *this;
    whole.closeEvent();
    return whole.text_;
}

std::variant<std::unique_ptr<CastSink>, std::string> CastSink::open(const std::string& path, std::string_view title,
                                                                    bool holdInstants) {
    auto created = PendingFile::create(path);
    if (const auto* problem = std::get_if<std::string>(&created))
        return "cannot write cast file '" + printable(path) + "': " + *problem;
    return std::unique_ptr<CastSink>(new CastSink(path, std::get<PendingFile>(std::move(created)), title, holdInstants));
}

// Both callbacks keep `this`, so the sink has to stay at one address; open creates it on the heap
// and hands over the pointer.
CastSink::CastSink(std::string path, PendingFile file, std::string_view title, bool holdInstants)
    : path_(std::move(path)),
      file_(std::move(file)),
      cast_(title),
      moments_(
          holdInstants, [this](Console& console, std::chrono::nanoseconds at) { return show(console, at); },
          [this] { return painter_.blinking(); }) {}

void CastSink::started(HeadlessRig& rig) {
    rig.runAsWatched();
    // Written before the watching begins, so that the clearing of the screen comes ahead of the
    // first frame and cannot wipe it.
    cast_.output(rig.clock().now(), kTerminalStart);
    moments_.watch(rig);
}

bool CastSink::show(Console& console, std::chrono::nanoseconds at) {
    // The blink phase follows from the time alone, and a change of it matters only while the
    // painter has blinking cells. shownRevision_ starts empty, so the first call gets past the
    // check below.
    const bool phase = blinkShowsGlyph(at);
    // Unchanged cells in an unchanged phase: the painter would write nothing.
    if (shownRevision_ == console.revision() && (phase == shownPhase_ || !painter_.blinking())) return false;
    // Noted before painting: a revision whose frame turns out empty counts as shown too and is not
    // painted again in the same phase.
    shownRevision_ = console.revision();
    shownPhase_ = phase;
    const std::string frame = painter_.frame(console, phase);
    console.markShown();
    if (frame.empty()) return false;
    cast_.output(at, frame);
    return true;
}

// The run is over and its sound played out: the recording lasts until then.
void CastSink::ended(HeadlessRig& rig) {
    cast_.output(moments_.end(rig), kTerminalEnd);  // joins the last frame when it comes at the same moment
}

std::optional<std::string> CastSink::commit() {
    const std::string text = cast_.text();
    std::optional<std::string> problem;
    // The file is committed only after the whole text was accepted; a short write skips the
    // commit.
    if (std::fwrite(text.data(), 1, text.size(), file_.stream()) != text.size()) {
        problem = std::strerror(errno);  // the temporary file goes with the sink
    } else {
        problem = file_.commit();
    }
    if (problem) return "writing cast file '" + printable(path_) + "' failed: " + *problem;
    return std::nullopt;
}

}  // namespace nova
