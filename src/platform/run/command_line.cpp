/*
 * Turns the argument list into a CommandLine or a one-line error, and holds the help text.
 * parseCommandLine walks the arguments once, and the value helpers move its index on when they
 * take a following argument. Each argument is tried against one group of options after another:
 * files, --base, --screenshot, the front-ends, numbers and plain flags; what matches none is an
 * error. Combinations are judged by checkCombination after the walk, so the order in which options
 * were typed does not matter there.
 */
#include "platform/run/command_line.h"

#include <charconv>
#include <string_view>

#include "platform/demo/printable.h"
#include "platform/demo/runs_folder.h"

namespace nova {

namespace {

// Takes the value of an option given as "--name FILE" or "--name=FILE".
std::optional<std::string> optionValue(const std::vector<std::string>& arguments, std::size_t& i,
                                       std::string_view argument) {
    // Only the first '=' splits, so "--record=a=b" gives "a=b". "--record=" gives an empty string,
    // not nullopt, and callers that need text must test for that themselves.
    if (const auto equals = argument.find('='); equals != std::string_view::npos) {
        return std::string(argument.substr(equals + 1));
    }
    // The next argument is taken as the value whatever it looks like, a leading "--" included;
    // nullopt means only that none follows.
    if (i + 1 >= arguments.size()) return std::nullopt;
    // The index is left on the value, so the caller's loop steps from there to the next option.
    return arguments[++i];
}

// Takes the two values of "--screenshot POLL FILE"; the problem when they are not there.
std::variant<ScreenshotRequest, std::string> screenshotValues(const std::vector<std::string>& arguments,
                                                              std::size_t& i, std::string_view argument) {
    // One '=' could carry only one of the two values, so this form is refused outright.
    if (argument.find('=') != std::string_view::npos) return "--screenshot takes POLL and FILE as two arguments";
    // Both values must exist: for "--screenshot 5 a.png" i is 0 and the size 3, so index 2 is just
    // inside. The size test comes first because it guards the access to arguments[i + 2].
    if (i + 2 >= arguments.size() || arguments[i + 2].empty()) return "--screenshot needs POLL and a FILE";
    const std::string& pollText = arguments[i + 1];
    ScreenshotRequest request{0, arguments[i + 2]};
    const auto [end, error] = std::from_chars(pollText.data(), pollText.data() + pollText.size(), request.poll);
    // from_chars stops at the first character that is no digit: "12x" reads as 12 but ends early,
    // and the end test refuses it. A minus sign or a number too large for the field gives an error
    // code, and 0 is refused because polls count from 1.
    if (error != std::errc{} || end != pollText.data() + pollText.size() || request.poll == 0)
        return "--screenshot's POLL must be a whole number from 1, not '" + printable(pollText) + "'";
    // Steps over both values, so that the loop does not take them for options.
    i += 2;
    return request;
}

// Takes the value of "--name N" or "--name=N", a whole number from `least` to `most`.
std::variant<int, std::string> numberValue(const std::vector<std::string>& arguments, std::size_t& i,
                                           std::string_view argument, int least, int most) {
    // Without an '=' find gives npos, and substr then returns the whole argument, so both forms
    // yield the bare name for the message.
    const std::string_view name = argument.substr(0, argument.find('='));
    const auto text = optionValue(arguments, i, argument);
    int value = 0;
    if (text) {
        const auto [end, error] = std::from_chars(text->data(), text->data() + text->size(), value);
        // The whole text must be a number in range. For 1 to 9, "7" passes, "10" and "-5" are read
        // but fall outside, and "7.5" ends early at the dot.
        if (error == std::errc{} && end == text->data() + text->size() && value >= least && value <= most) return value;
    }
    // Reached by a missing value as well as a bad one; only a bad one is quoted. "--speed x" gives
    // "--speed needs a whole number from 1 to 9, not 'x'".
    return std::string(name) + " needs a whole number from " + std::to_string(least) + " to " + std::to_string(most) +
           (text ? ", not '" + printable(*text) + "'" : "");
}

// Anything asked of a run of the game: --runs and --share-link start none, so it would be left undone.
bool asksForARun(const CommandLine& line) {
    // A new option that affects a run has to be added to this list, or --runs and --share-link
    // would accept it and do nothing with it. Optional fields count as soon as they are given,
    // even with the value 0, so "--volume 0" is seen here. speedKey can use 0 for "not given"
    // because --speed accepts only 1 to 9.
    return line.recordFile || line.replayFile || line.exportWav || line.exportCast || line.exportVideo ||
           line.videoScale || line.screenshot ||
           line.speedKey != 0 || line.pacePercent || line.frontEnd != FrontEndChoice::automatic || line.headless ||
           line.trace || line.dump || line.mute || line.noHold || line.originalKeys || line.volumePercent;
}

// The first rule broken is the one reported, and later rules lean on the returns of earlier ones,
// so the order matters. Moving a rule can change the message or let a combination through.
std::optional<std::string> checkCombination(const CommandLine& line) {
    // shareLink and pageAddress are tested by name because asksForARun leaves them out.
    if (line.listRuns && (asksForARun(line) || line.shareLink || line.pageAddress)) return "--runs takes no other option";
    if (line.pageAddress && !line.shareLink) return "--base needs --share-link FILE";
    if (line.shareLink && asksForARun(line)) return "--share-link takes no other option but --base";
    // Nothing was asked of a run at this point, so the rules below have nothing to judge.
    if (line.shareLink) return std::nullopt;
    if (line.speedKey != 0 && line.replayFile) return "--speed is for play; a demo holds its own speed key";
    // An export runs without a terminal even when --headless is not given, so the rules below
    // count it as headless.
    const bool exportRun = line.exportWav || line.exportCast || line.exportVideo;
    if (line.pacePercent && (line.headless || line.screenshot || exportRun))
        return "--pace is for play and watching; runs without a terminal take no real time";
    // These two files carry sound, so they make --volume meaningful even in a headless run:
    // "--headless --export-wav" may take it, "--headless" alone may not. --export-cast together
    // with --export-wav passes the volume rule too, and is refused further down for its own
    // reason.
    const bool heard = line.exportWav || line.exportVideo;
    if (line.volumePercent && ((line.headless && !heard) || line.screenshot || (line.exportCast && !heard)))
        return "--volume is for play, watching, --export-wav and --export-video; this run makes no sound";
    // Tests whether the option was given, not its value, so naming the default scale without a
    // video is refused as well.
    if (line.videoScale && !line.exportVideo) return "--video-scale needs --export-video";
    if (line.recordFile && line.replayFile) return "--record and --replay cannot be used together";
    if (line.originalKeys && line.replayFile) return "--original-keys is for play; a demo holds its own keys";
    const bool headlessRun = line.headless || line.screenshot || exportRun;
    // Only a front-end asked for by name clashes; the automatic choice passes in a headless run.
    if (line.frontEnd == FrontEndChoice::window && headlessRun) return "--window is for play and watching; this run has no screen";
    if (line.frontEnd == FrontEndChoice::terminal && headlessRun) return "--terminal is for play and watching; this run has no screen";
    if (line.screenshot && !line.replayFile) return "--screenshot needs --replay FILE";
    // This stands before the screenshot's early return, since the general rule for --trace and
    // --dump at the end is not reached by a screenshot.
    if (line.screenshot && (line.trace || line.dump)) return "--trace and --dump cannot be used with --screenshot";
    if (line.screenshot && line.exportWav) return "--export-wav cannot be used with --screenshot";
    if (line.screenshot && line.exportCast) return "--export-cast cannot be used with --screenshot";
    if (line.screenshot && line.exportVideo) return "--export-video cannot be used with --screenshot";
    // Returning here lets --headless be given with --screenshot or left out, with the same result.
    if (line.screenshot) return std::nullopt;  // a screenshot is always taken headless
    // Also catches --headless with --record, since those two come without a replay.
    if (line.headless && !line.replayFile) return "--headless needs --replay FILE";
    if (line.exportWav && !line.replayFile) return "--export-wav needs --replay FILE";
    if (line.exportCast && !line.replayFile) return "--export-cast needs --replay FILE";
    if (line.exportVideo && !line.replayFile) return "--export-video needs --replay FILE";
    // Each takes the run's time its own way: the sound as heard, the screen as watched.
    if (line.exportCast && line.exportWav) return "--export-cast and --export-wav are written by separate runs";
    // The cast and WAV pair has been refused by now, so this covers a video with either of them.
    if (line.exportVideo && (line.exportCast || line.exportWav))
        return "--export-video is written by a run of its own, without --export-cast and --export-wav";
    // An export does not stand in for --headless here: --trace with only --export-wav is refused.
    if ((line.trace || line.dump) && !line.headless) return "--trace and --dump need --headless";
    return std::nullopt;
}

}  // namespace

std::variant<CommandLine, CommandLineError> parseCommandLine(const std::vector<std::string>& arguments) {
    CommandLine line;
    // The walk starts at index 0, so the list must come without the program's own name, which
    // would be reported as an unknown argument.
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        // Both views point into the caller's strings, which do not change here, so they stay valid
        // when a helper moves i on. They must be taken before that, while i still stands on the
        // option.
        const std::string_view argument = arguments[i];
        const std::string_view name = argument.substr(0, argument.find('='));
        // An '=' with nothing after it counts as a value too: "--mute=" is one character longer
        // than its name.
        const bool hasValue = name.size() != argument.size();
        // Points at the field to fill, so one block serves all the file options. A new one needs
        // only a line here, besides its field, its rules and its help.
        std::optional<std::string>* file = name == "--record"       ? &line.recordFile
                                           : name == "--replay"     ? &line.replayFile
                                           : name == "--export-wav" ? &line.exportWav
                                           : name == "--export-cast" ? &line.exportCast
                                           : name == "--export-video" ? &line.exportVideo
                                           : name == "--share-link" ? &line.shareLink
                                                                     : nullptr;
        if (file != nullptr) {
            // Tested before the value is taken, so a second file never replaces the first.
            if (file->has_value()) return CommandLineError{std::string(name) + " is given twice"};
            auto value = optionValue(arguments, i, argument);
            // A missing and an empty value are refused alike, so a file field that is set always
            // holds some text.
            if (!value || value->empty()) return CommandLineError{std::string(name) + " needs a FILE"};
            *file = std::move(value);
            continue;
        }
        if (name == "--base") {
            if (line.pageAddress) return CommandLineError{"--base is given twice"};
            // The field is filled before it is checked; on a problem the error is returned and the
            // half-filled line is dropped.
            line.pageAddress = optionValue(arguments, i, argument);
            if (!line.pageAddress || line.pageAddress->empty()) return CommandLineError{"--base needs a URL"};
            continue;
        }
        if (name == "--screenshot") {
            if (line.screenshot) return CommandLineError{"--screenshot is given twice"};
            // On success the helper has already moved i over both values.
            auto request = screenshotValues(arguments, i, argument);
            if (const auto* problem = std::get_if<std::string>(&request)) return CommandLineError{*problem};
            line.screenshot = std::get<ScreenshotRequest>(std::move(request));
            continue;
        }
        if (name == "--window" || name == "--terminal") {
            if (hasValue) return CommandLineError{std::string(name) + " takes no value"};
            // Automatic doubles as "none chosen yet", so the same option given twice gets this
            // message as well.
            if (line.frontEnd != FrontEndChoice::automatic) return CommandLineError{"choose one of --window and --terminal"};
            line.frontEnd = name == "--window" ? FrontEndChoice::window : FrontEndChoice::terminal;
            continue;
        }
        if (name == "--speed" || name == "--pace") {
            const bool speed = name == "--speed";
            // The name selects the range, and the helper checks it, so a number that comes back
            // can be stored as it is. There is no test for an earlier value: "--speed 2 --speed 5"
            // leaves 5.
            auto value = speed ? numberValue(arguments, i, argument, 1, 9)
                               : numberValue(arguments, i, argument, kFastestPace, kSlowestPace);
            if (const auto* problem = std::get_if<std::string>(&value)) return CommandLineError{*problem};
            if (speed) {
                line.speedKey = std::get<int>(value);
            } else {
                line.pacePercent = std::get<int>(value);
            }
            continue;
        }
        if (name == "--volume" || name == "--video-scale") {
            const bool volume = name == "--volume";
            // The two fields filled below must keep one type, so that the conditional names the
            // field itself and not a temporary copy. As with --speed, the last value given stays.
            auto value = volume ? numberValue(arguments, i, argument, kSilentVolume, kFullVolume)
                                : numberValue(arguments, i, argument, 1, kLargestVideoScale);
            if (const auto* problem = std::get_if<std::string>(&value)) return CommandLineError{*problem};
            (volume ? line.volumePercent : line.videoScale) = std::get<int>(value);
            continue;
        }
        // Looked up by the bare name, so "--mute=1" still finds its flag and is told that it takes
        // no value, instead of being called unknown.
        bool* flag = name == "--headless" ? &line.headless
                     : name == "--trace"  ? &line.trace
                     : name == "--dump"   ? &line.dump
                     : name == "--mute"   ? &line.mute
                     : name == "--no-hold" ? &line.noHold
                     : name == "--original-keys" ? &line.originalKeys
                     : name == "--runs"   ? &line.listRuns
                     : name == "--help"   ? &line.help
                     : name == "--version" ? &line.version
                                           : nullptr;
        // Words without dashes end here too, since files are accepted only as values of options.
        // The message shows the whole argument, with anything after its '='.
        if (flag == nullptr) return CommandLineError{"unknown argument '" + printable(argument) + "'"};
        if (hasValue) return CommandLineError{std::string(name) + " takes no value"};
        *flag = true;
    }
    // Help and version win over any clash, so "--help --runs --mute" still succeeds. Unknown
    // arguments and bad values have returned an error by now, even those typed after --help.
    if (line.help || line.version) return line;
    // Needs the finished line: a rule such as "--headless needs --replay" could not be judged
    // while --replay may still follow.
    if (auto problem = checkCombination(line)) return CommandLineError{*problem};
    return line;
}

std::string usageText() {
    // The number of kept runs and the largest video scale are put in from their constants. The
    // other ranges, such as 1-9, 10-1000 and 0-100, are plain text here and must be changed by
    // hand along with the limits the parser uses. Descriptions begin after 25 characters; an
    // option too long for that, such as --screenshot, has its description on the next line.
    return "Usage: nova-gate [--record FILE | --replay FILE [--headless [--trace] [--dump]]\n"
           "                 [--export-wav OUT.wav | --export-cast OUT.cast |\n"
           "                  --export-video OUT.webm|OUT.mp4 [--video-scale N]]]\n"
           "                 [--speed N] [--pace PERCENT] [--volume PERCENT] [--no-hold]\n"
           "                 [--mute] [--original-keys] [--window | --terminal]\n"
           "       nova-gate --replay FILE --screenshot POLL OUT.png\n"
           "       nova-gate --runs\n"
           "       nova-gate --share-link FILE [--base URL]\n"
           "\n"
           "Fly NOVA-GATE through two stages of meteors, kings and General's battles.\n"
           "\n"
           "  (no option)            play in the terminal (it needs 80 x 24 characters), or\n"
           "                         in a window when started without one\n"
           "  --record FILE          play, and write the demo of this run to FILE\n"
           "  --replay FILE          watch the demo FILE at the game's real pace; FILE may be\n"
           "                         a kept run: last, or its number N in --runs (a file\n"
           "                         named so is ./last or ./N)\n"
           "  --runs                 list the runs kept: every game played is kept as a demo\n"
           "                         in $XDG_DATA_HOME/nova-gate/runs (by default\n"
           "                         ~/.local/share/nova-gate/runs), the newest " +
           std::to_string(kDefaultKeptRuns) + " (or keep_runs)\n"
           "  --share-link FILE      print a link to the page (see README) that holds the\n"
           "                         whole demo FILE (or a kept run) and replays it there\n"
           "  --base URL             with --share-link: the page's address the link opens\n"
           "                         (default: $NOVA_GATE_PAGE, else http://127.0.0.1:8000/)\n"
           "  --headless             with --replay: no terminal, no sound, no waiting;\n"
           "                         write the final screen to standard output\n"
           "  --trace                with --headless: also write one line per event\n"
           "  --dump                 with --headless: also write the screen at every pause\n"
           "  --export-wav OUT.wav   with --replay: write the run's sound as a WAV file, as\n"
           "                         it would be heard, without a terminal or waiting; the\n"
           "                         screen goes to standard output only with --headless\n"
           "  --export-cast OUT.cast with --replay: write the run as an asciicast v2 terminal\n"
           "                         recording (asciinema play, or its web player), as a\n"
           "                         viewer would watch it at 1x, without a terminal or\n"
           "                         waiting; the screen goes to standard output only with\n"
           "                         --headless\n"
           "  --export-video OUT.webm, --export-video OUT.mp4\n"
           "                         with --replay: write the run as a video, WebM (VP9 and\n"
           "                         Opus) or MP4 (H.264 and AAC) by OUT's ending: the\n"
           "                         window's picture and the sound, as a viewer would watch\n"
           "                         and hear it at 1x, without waiting (a progress line on\n"
           "                         a terminal); the screen goes to standard output only\n"
           "                         with --headless\n"
           "  --video-scale N        with --export-video: each pixel of the 720 x 400\n"
           "                         picture as N x N (1-" + std::to_string(kLargestVideoScale) + "; 2 unless given)\n"
           "  --screenshot POLL OUT.png\n"
           "                         with --replay: run headless and write the screen as it\n"
           "                         stands at the demo's poll POLL (from 1) as a PNG picture\n"
           "  --speed N              answer the title screen with speed key N (1-9), as if\n"
           "                         pressed; it is recorded like any other key\n"
           "  --pace PERCENT         the real length of the game's time, in percent of the\n"
           "                         PC's (10-1000; 200 = twice as slow); the game and its\n"
           "                         demo stay the same\n"
           "  --no-hold              show a picture that the game draws and wipes at once\n"
           "                         (a crash, a battle's result) only for the moment the\n"
           "                         drawing takes, not for one display frame\n"
           "  --volume PERCENT       the sound's level, in percent of the game's own (0-100;\n"
           "                         0 is silence, at the same pace); with --export-wav or\n"
           "                         --export-video, the file's level\n"
           "  --mute                 play or watch without sound\n"
           "  --original-keys        play with the game's own keys only: the arrow keys do\n"
           "                         not steer\n"
           "  --window               play or watch in a window of its own: the PC's text\n"
           "                         screen pixel for pixel (Alt+Enter: full screen; Alt+M:\n"
           "                         a PC monitor's 4:3 shape; Print Screen: a PNG picture\n"
           "                         in the current folder)\n"
           "  --terminal             play or watch in the terminal, even with a display\n"
           "  --help                 show this help\n"
           "  --version              show the version\n"
           "\n"
           "Settings: $XDG_CONFIG_HOME/nova-gate/settings.toml (by default\n"
           "~/.config/nova-gate/settings.toml) keeps pace, volume, mute, arrow_keys,\n"
           "instant_hold_ms, keep_runs, window_scale, monitor_shape and full_screen for\n"
           "play and watching (see man 6 nova-gate); the options above win for one run, and\n"
           "the pause menu's changes are written there.\n"
           "\n"
           "Speed: on today's machines key 1 is the speed meant for play; the higher keys\n"
           "are for period machines or for experts (at 9 a game can be over in a second).\n"
           "\n"
           "Keys: 1-9 choose the speed (1 slowest); keypad 8 2 4 6 or the arrows steer;\n"
           "space fires; 5 spends a thunder; 1-5 pick warriors and upgrades; Y/N answer;\n"
           "Ctrl-P or F1 (Esc in the window) opens the pause menu: the keys of the screen,\n"
           "sound, volume, pace and quit; Ctrl-C ends the game.\n"
           "\n"
           "Watching a demo: space pauses and goes on, - and + (or the arrows) change the\n"
           "speed (1/4x to 16x), . steps one poll while paused, n runs on to the next screen\n"
           "that waits for the player, [ and ] jump back and forward ten seconds, Home and\n"
           "End to the start and the end, q quits. Below the screen (or in the terminal's title):\n"
           "the speed, the poll and the time.\n";
}

}  // namespace nova
