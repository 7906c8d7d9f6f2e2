// brimfrost --replay: a recording played in the window at its own pace, as brimfrost-run
// --replay plays it (the same checks of its end), with the replay's keys (sdl_replay_keys.h):
// paused, stepped a frame at a time, from 1/4 to 16 times as fast, sought 5 s back or on, and
// taken over at any frame, the game going on under the player's keys and recorded to a file that
// replays from the start through the taking over.
#pragma once

#include "desktop_options.h"

#include "host/replay/recording.h"

namespace bf {
class SdlHost;

struct ReplayOutcome {
    int status = 0;          // the program's exit status
    bool playAgain = false;  // a game taken over ended and the player chose to play again
};

// Plays the recording in the window.
ReplayOutcome playReplayInWindow(SdlHost& window, const DesktopOptions& options, const Recording& recording);

// The file a game taken over from a replay of `replayFile` is recorded to: beside it, its name
// less .rec with -takeover.rec after it, numbered from -2 on when that is taken.
std::string takeOverFileFor(const std::string& replayFile);

}  // namespace bf
