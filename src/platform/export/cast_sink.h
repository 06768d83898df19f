// Wing export/: the sinks that write a run to a file at headless speed, the cast, the WAV
// and the video.
// The cast sink: a run as an asciicast v2 recording (what asciinema and its web player
// play), 80 x 25. Its output is the live terminal's own: the frames of TerminalPainter in
// 256 colours and UTF-8, at the moments a live terminal replay would present them
// (watched_screen.h) and at the times it would, the run's time being that of a person
// watching it at 1x (HeadlessRig::runAsWatched). The file reaches its place only whole
// (PendingFile).
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "platform/demo/headless.h"
#include "platform/demo/pending_file.h"
#include "platform/export/watched_screen.h"
#include "platform/live/front_end.h"
#include "platform/terminal/terminal_painter.h"

namespace nova {

// The text of an asciicast v2 file: the header line, then one output event a line with
// strictly increasing times (output at the same microsecond joins the event before).
class AsciicastText {
public:
    explicit AsciicastText(std::string_view title);
    void output(std::chrono::nanoseconds at, std::string_view bytes);
    // The time of the last event, if any.
    std::optional<std::int64_t> lastMicroseconds() const { return lastMicroseconds_; }
    // The whole file's text.
    std::string text() const;

private:
    void closeEvent();

    std::string text_;
    std::string pending_;  // the last event's output, not yet written out
    std::optional<std::int64_t> lastMicroseconds_;
};

// "NOVA-GATE - NAME": the recording's title, after the demo file it plays.
std::string castTitle(const std::string& demoPath);

// A JSON string's contents for `bytes`: quotes, backslashes and control characters escaped.
std::string jsonEscaped(std::string_view bytes);

class CastSink final : public FileSink {
public:
    // What a live terminal receives first: the cursor hidden, the screen cleared.
    static constexpr std::string_view kTerminalStart = "\x1b[?25l\x1b[H\x1b[2J";
    // What it receives last, as a program gives a terminal back: its own colours (the
    // frames leave theirs set), the cursor shown again, on the row below the screen, so that
    // a shell's prompt after `asciinema play` lands under the picture. (In a terminal of 25
    // rows, as asciinema's web player is, the move stops at the last row and the picture
    // stays whole.)
    static constexpr std::string_view kTerminalEnd = "\x1b[0m\x1b[26;1H\x1b[?25h";

    // Opens the target for writing, or says in one line why it cannot be. `title` names the
    // recording for its players; `holdInstants` as the live game's (--no-hold: false).
    static std::variant<std::unique_ptr<CastSink>, std::string> open(const std::string& path, std::string_view title,
                                                                     bool holdInstants = true);

    void started(HeadlessRig& rig) override;
    void ended(HeadlessRig& rig) override;

    std::optional<std::string> commit() override;

private:
    CastSink(std::string path, PendingFile file, std::string_view title, bool holdInstants);
    bool show(Console& console, std::chrono::nanoseconds at);

    std::string path_;
    PendingFile file_;
    AsciicastText cast_;
    TerminalPainter painter_{ColourMode::cube256, true, xtermMoveTo, xtermForward};
    WatchedScreen moments_;
    std::optional<std::uint64_t> shownRevision_;
    bool shownPhase_ = true;
};

}  // namespace nova
