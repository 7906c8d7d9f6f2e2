// The page's query options: the runner's options for a repeatable game, read from the address.
#pragma once

#include "host/headless/headless_host.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace bf {

// The query's values as given, each missing where the address has none.
struct PageQuery {
    std::optional<std::string> clock;   // ?clock=S: the virtual clock at start, as --clock
    std::optional<std::string> dt;      // ?dt=S: virtual seconds a frame, as --dt
    std::optional<std::string> title;   // ?title=enter|space: the title key, as --title-key
    std::optional<std::string> input;   // ?input=: the key script, as --input, lines split by ';'
    std::optional<std::string> frames;  // ?frames=N: stop after frame N, the picture standing
    std::optional<std::string> replay;  // ?replay=URL: a recording on the page's server, played back
};

struct PageOptions {
    // Any of the options given: the game plays on the headless host's virtual clock and key
    // script, as brimfrost-run with the same options; otherwise it is simply the game.
    bool deterministic = false;
    double clock = 36000.0;  // the runner's defaults
    double dt = 1.0 / 70.0;
    std::vector<uint8_t> titleKey{HeadlessHost::ENTER_KEY.begin(), HeadlessHost::ENTER_KEY.end()};
    KeyScript input;
    int frames = 0;  // 0: no limit
    // A recording to play back, which the page fetches (from its own server alone) and hands over.
    bool replay = false;
};

// The options of the query; nothing, with one line in error, for a malformed value.
std::optional<PageOptions> parsePageOptions(const PageQuery& query, std::string& error);

}  // namespace bf
