/*
 * Turns the query's raw texts into checked options, one after another, and stops at the first bad
 * one with a line in error and no options returned. Options the query leaves out keep the defaults
 * of PageOptions. The clash between a replay and the options of a live game is looked for only
 * once those options have each passed their own check, so a malformed clock is told before the
 * clash is.
 */
#include "page_options.h"

#include "command_line.h"
#include "host/files/input_file.h"
#include "host/headless/key_script.h"

namespace bf {

namespace {
constexpr double SECONDS_PER_DAY = 86400.0;
}  // namespace

std::optional<PageOptions> parsePageOptions(const PageQuery& query, std::string& error)
{
    PageOptions options;
    // Presence is what counts here, not the value. A replay alone leaves this false.
    options.deterministic = query.clock || query.dt || query.title || query.input || query.frames;
    if (query.clock &&
        (!parseSeconds(*query.clock, options.clock) || options.clock < 0 || options.clock >= SECONDS_PER_DAY)) {
        error = "clock needs seconds since midnight (0 to under 86400), not '" + quotedInput(*query.clock) + "'";
        return std::nullopt;
    }
    // The runner's range, for which every wait of the game ends (HeadlessHost::LEAST_DT).
    if (query.dt &&
        (!parseSeconds(*query.dt, options.dt) || options.dt < HeadlessHost::LEAST_DT ||
            options.dt > HeadlessHost::GREATEST_DT)) {
        error = "dt needs seconds " + std::string(HeadlessHost::DT_RANGE) + ", not '" + quotedInput(*query.dt) + "'";
        return std::nullopt;
    }
    if (query.title) {
        auto bytes = titleKeyBytes(*query.title);
        if (!bytes) {
            error = "title needs enter, space or one character, not '" + quotedInput(*query.title) + "'";
            return std::nullopt;
        }
        options.titleKey = std::move(*bytes);
    }
    if (query.input) {
        KeyScriptProblem problem;
        auto script = parseKeyScript(*query.input, ';', problem);
        if (!script) {
            error = "input, line " + std::to_string(problem.line) + ": " + problem.what;
            return std::nullopt;
        }
        options.input = std::move(*script);
    }
    // A recording holds its own clock and keys; nothing may stand in for them.
    if (query.replay && (query.clock || query.dt || query.title || query.input)) {
        error = "replay takes no clock, dt, title or input: the recording holds its own";
        return std::nullopt;
    }
    // Only the wish for a replay is kept; the address itself stays in the query.
    options.replay = query.replay.has_value();
    // A replay may have a frame limit too, so this stands outside the clash above. A given 0 has
    // to be refused, because 0 in PageOptions means no limit.
    if (query.frames && (!parseWholeNumber(*query.frames, options.frames) || options.frames < 1)) {
        error = "frames needs a whole number from 1 to 2147483647, not '" + quotedInput(*query.frames) + "'";
        return std::nullopt;
    }
    return options;
}

}  // namespace bf
