// The runs folder: every live game is kept there as a demo, named by the time it started,
// so a player can list the games played and watch any of them again. The folder keeps the
// newest runs only, up to a bound; the oldest go first.
#pragma once

#include <chrono>
#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "platform/demo/demo_file.h"

namespace nova {

// How many runs the folder keeps by default (a settings file may choose another number).
inline constexpr std::size_t kDefaultKeptRuns = 200;

// $XDG_DATA_HOME/nova-gate/runs, or ~/.local/share/nova-gate/runs when XDG_DATA_HOME is
// unset or not an absolute path; the problem when neither can be told (no HOME).
std::variant<std::filesystem::path, std::string> runsFolder();

// "2026-12-18T10-04-05.demo" for a game started then (UTC); a later game started in the
// same second is "2026-12-18T10-04-05-2.demo", and so on.
std::string runFileName(std::chrono::system_clock::time_point start, int sameSecond = 1);

// Makes the folder if need be and claims a new, empty file in it for a game started at
// `start`, never one already there; the problem when the folder cannot take it.
std::variant<std::filesystem::path, std::string> claimRunFile(const std::filesystem::path& folder,
                                                              std::chrono::system_clock::time_point start);

// The runs in the folder, newest first (none when there is no folder). Files not named as
// runs are left alone.
std::vector<std::filesystem::path> keptRuns(const std::filesystem::path& folder);

// Removes the oldest runs until no more than `count` are left.
void keepNewest(const std::filesystem::path& folder, std::size_t count);

// Removes a claimed run file that a game never wrote to (the game could not start).
void forgetEmptyRun(const std::filesystem::path& run);

// Whether --replay's argument names a kept run rather than a file: "last", or a run's
// number in the list (1: the newest).
bool namesKeptRun(std::string_view argument);

// The run `which` names ("last" or its number), or the one-line problem.
std::variant<std::filesystem::path, std::string> findKeptRun(const std::filesystem::path& folder,
                                                             std::string_view which);

// The file --replay's argument names: itself, or the kept run it names.
std::variant<std::filesystem::path, std::string> replayFileFor(const std::string& argument);

// How far a run got, as a replay of it shows: the furthest stage and phase its games
// reached, and whether one was won or, failing that, lost: "stage 1, meteor field: lost";
// kOnlyTheTitle for a run that never left the title screen.
std::string howFarItGot(const DemoScript& script);
inline constexpr std::string_view kOnlyTheTitle = "title screen";

// A run's length as the list shows it: "1:05:09", "4:02", "0:00".
std::string lengthText(std::chrono::nanoseconds length);

// The list --runs writes: a heading, then a line per run, newest first: its number, when
// it started, its length at the real pace and how far it got.
std::string runsListing(const std::filesystem::path& folder);

}  // namespace nova
