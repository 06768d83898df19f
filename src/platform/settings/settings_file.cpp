/*
 * Turns a TOML file into Settings and back through two tables that pair a key's name with a
 * Settings member, so that reading, checking and writing loop over the same rows. Loading and
 * saving both begin in readFile, which returns at the first failure with its message in the
 * problem field. Saving changes the differing keys in the freshly parsed table, prints the whole
 * table and commits it through a PendingFile. A parse error thrown by toml++ is caught here and
 * becomes text like the other problems.
 */
#include "platform/settings/settings_file.h"

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string_view>
#include <system_error>

#include <toml++/toml.h>

#include "platform/demo/pending_file.h"
#include "platform/demo/printable.h"
#include "platform/demo/base_folder.h"

namespace nova {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kOnTheDefaults = "; playing on the defaults";

// The keys of the file, as the player writes them, and the choices they hold.
struct NumberKey {
    std::string_view name;
    // A pointer to member, so one loop can read, compare or set whichever field the row names.
    int Settings::*field;
    int least;
    int most;
};
struct SwitchKey {
    std::string_view name;
    bool Settings::*field;
};
// Both bounds are allowed values. A Settings field with no row here or in kSwitchKeys is neither
// read nor written, though operator== would still see it differ.
constexpr NumberKey kNumberKeys[] = {
    {"pace", &Settings::pacePercent, kFastestPace, kSlowestPace},
    {"volume", &Settings::volumePercent, kSilentVolume, kFullVolume},
    {"instant_hold_ms", &Settings::instantHoldMs, kShortestInstantHoldMs, kLongestInstantHoldMs},
    {"keep_runs", &Settings::keptRuns, 0, kMostKeptRuns},
    {"window_scale", &Settings::windowScale, kFittingWindowScale, kLargestWindowScale},
};
constexpr SwitchKey kSwitchKeys[] = {
    {"mute", &Settings::mute},
    {"arrow_keys", &Settings::arrowKeysSteer},
    {"monitor_shape", &Settings::monitorShape},
    {"full_screen", &Settings::fullScreen},
};
// Keeps the default within the bound that readNumber puts on keep_runs, so the default itself can
// be written in the file and read back.
static_assert(kDefaultKeptRuns <= static_cast<std::size_t>(kMostKeptRuns));

// What a value of the wrong kind is, as a player would say it.
const char* kindOf(toml::node_type type) {
    switch (type) {
        case toml::node_type::table: return "a table";
        case toml::node_type::array: return "a list";
        case toml::node_type::string: return "text";
        case toml::node_type::integer: return "a whole number";
        case toml::node_type::floating_point: return "a decimal number";
        case toml::node_type::boolean: return "true or false";
        case toml::node_type::date: return "a date";
        case toml::node_type::time: return "a time";
        case toml::node_type::date_time: return "a date and time";
        case toml::node_type::none: break;
    }
    return "nothing";
}

// What is wrong with a key's value, and where.
struct KeyProblem {
    std::uint32_t line = 0;
    std::string key;
    std::string what;
};

// The number key's value, or what is wrong with it.
std::optional<std::string> readNumber(const NumberKey& key, const toml::node& node, Settings& settings) {
    const std::string wanted =
        "wants a whole number from " + std::to_string(key.least) + " to " + std::to_string(key.most) + ", not ";
    // Only a TOML integer passes, with no conversion: volume = 50.0 is refused as "a decimal
    // number".
    const auto* number = node.as_integer();
    if (number == nullptr) return wanted + kindOf(node.type());
    const std::int64_t value = number->get();
    // Compared in 64 bits before the cast, since narrowing first could bring a huge value into
    // range: 4294967346 would become 50 in a 32-bit int.
    if (value < key.least || value > key.most) return wanted + std::to_string(value);
    settings.*key.field = static_cast<int>(value);
    return std::nullopt;
}

std::optional<std::string> readSwitch(const SwitchKey& key, const toml::node& node, Settings& settings) {
    const auto* on = node.as_boolean();
    if (on == nullptr) return std::string("wants true or false, not ") + kindOf(node.type());
    settings.*key.field = on->get();
    return std::nullopt;
}

// The first problem in the file's order, if any; unknown keys are no problem.
std::optional<KeyProblem> readKeys(const toml::table& table, Settings& settings) {
    std::optional<KeyProblem> first;
    const auto note = [&](std::string_view name, const toml::node& node, std::optional<std::string> what) {
        const std::uint32_t line = node.source().begin.line;
        if (what && (!first || line < first->line)) first = KeyProblem{line, std::string(name), std::move(*what)};
    };
    for (const NumberKey& key : kNumberKeys)
        if (const toml::node* node = table.get(key.name)) note(key.name, *node, readNumber(key, *node, settings));
    for (const SwitchKey& key : kSwitchKeys)
        if (const toml::node* node = table.get(key.name)) note(key.name, *node, readSwitch(key, *node, settings));
    // Keys that read well are already set in settings even when a problem is returned, so the
    // caller has to discard them.
    return first;
}

// The file as read: its table, the settings it holds, or what is wrong with it (without
// the closing "; playing on the defaults"). A missing file is an empty table.
struct ReadFile {
    toml::table table;
    Settings settings;
    std::optional<std::string> problem;
};

ReadFile readFile(const fs::path& file) {
    ReadFile read;
    const std::string name = printable(file.string());
    std::error_code error;
    const fs::file_status status = fs::status(file, error);
    // Tested before error, because status may set error for a missing file too, and a missing file
    // or folder has to count as an empty table and not as a failure.
    if (status.type() == fs::file_type::not_found) return read;
    if (error) {
        read.problem = "cannot read " + name + ": " + error.message();
        return read;
    }
    // Refuses folders, pipes and devices before opening, as opening a pipe could block. Links are
    // followed, so a link to a regular file passes.
    if (status.type() != fs::file_type::regular) {
        read.problem = name + " is not a regular file";
        return read;
    }
    std::ifstream in(file, std::ios::binary);
    const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    if (!in.is_open() || in.bad()) {
        // The stream need not set errno when it fails, so EIO stands in for zero, which would read
        // as success.
        read.problem = "cannot read " + name + ": " + std::strerror(errno != 0 ? errno : EIO);
        return read;
    }
    try {
        read.table = toml::parse(text);
    } catch (const toml::parse_error& broken) {
        read.problem = name + " line " + std::to_string(broken.source().begin.line) + ": " +
                       printable(broken.description());
        return read;
    }
    if (const auto wrong = readKeys(read.table, read.settings)) {
        read.problem = name + " line " + std::to_string(wrong->line) + ", key " + wrong->key + ": " + wrong->what;
        // One bad value drops the good ones too: volume = 40 beside pace = 5 gives the default for
        // both, never a mixture.
        read.settings = Settings{};
    }
    return read;
}

// Puts into the table the keys whose values differ between `before` and `after`.
void setChangedKeys(toml::table& table, const Settings& before, const Settings& after) {
    for (const NumberKey& key : kNumberKeys)
        if (before.*key.field != after.*key.field)
            table.insert_or_assign(key.name, static_cast<std::int64_t>(after.*key.field));
    for (const SwitchKey& key : kSwitchKeys)
        if (before.*key.field != after.*key.field) table.insert_or_assign(key.name, after.*key.field);
}

}  // namespace

std::variant<fs::path, std::string> settingsFile() {
    if (const auto config = baseFolder("XDG_CONFIG_HOME", ".config")) return *config / "nova-gate" / "settings.toml";
    return std::string("no settings file: neither XDG_CONFIG_HOME nor HOME is set");
}

LoadedSettings loadSettings(const fs::path& file) {
    ReadFile read = readFile(file);
    // The same problem text gets a different ending in saveChangedSettings, which is why readFile
    // leaves the ending off.
    if (read.problem) return {Settings{}, *read.problem + std::string(kOnTheDefaults)};
    return {read.settings, std::nullopt};
}

std::optional<std::string> saveChangedSettings(const fs::path& file, const Settings& before, const Settings& after) {
    // With nothing to change the file is not even read, so this succeeds whatever state the file
    // is in, and no file is created.
    if (before == after) return std::nullopt;
    // Read again at each save and not kept from the start, so keys edited in the file during the
    // run survive, and a file broken since then is refused.
    ReadFile read = readFile(file);
    if (read.problem) return *read.problem + " (it is left as it is)";
    setChangedKeys(read.table, before, after);
    const std::string name = printable(file.string());
    std::error_code error;
    // This overload reports through error and does not throw. A folder that already exists is no
    // error, and for a bare file name the call is skipped and error stays clear.
    if (file.has_parent_path()) fs::create_directories(file.parent_path(), error);
    if (error) return "cannot make the folder of " + name + ": " + error.message();
    auto created = PendingFile::create(file.string());
    if (const auto* problem = std::get_if<std::string>(&created)) return "cannot write " + name + ": " + *problem;
    auto& pending = std::get<PendingFile>(created);
    // toml++ prints to a C++ stream while the pending file offers a C one, so the text is built in
    // memory first and then written as bytes.
    std::ostringstream text;
    text << read.table << '\n';
    const std::string bytes = text.str();
    std::fwrite(bytes.data(), 1, bytes.size(), pending.stream());
    // Success is reported only after the commit, which matters to KeptSettings::keep: it takes an
    // empty result as leave to make the new choices its baseline.
    if (auto problem = pending.commit()) return "cannot write " + name + ": " + *problem;
    return std::nullopt;
}

}  // namespace nova
