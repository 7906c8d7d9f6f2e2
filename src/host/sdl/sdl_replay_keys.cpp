/*
 * Turns key events into replay commands and holds them in a small first-in, first-out queue: key()
 * maps a scan code and appends, take() hands back the oldest.
 */
#include "host/sdl/sdl_replay_keys.h"

#include <algorithm>

namespace bf {

ReplayKey replayKeyOf(SDL_Scancode key)
{
    switch (key) {
    case SDL_SCANCODE_SPACE: return ReplayKey::pause;
    case SDL_SCANCODE_PERIOD:
    case SDL_SCANCODE_KP_PERIOD: return ReplayKey::step;
    case SDL_SCANCODE_MINUS:
    case SDL_SCANCODE_KP_MINUS: return ReplayKey::slower;
    case SDL_SCANCODE_EQUALS:
    case SDL_SCANCODE_KP_PLUS: return ReplayKey::faster;
    case SDL_SCANCODE_LEFT: return ReplayKey::back;
    case SDL_SCANCODE_RIGHT: return ReplayKey::on;
    case SDL_SCANCODE_T: return ReplayKey::takeOver;
    case SDL_SCANCODE_ESCAPE: return ReplayKey::quit;
    default: return ReplayKey::none;
    }
}

bool ReplayKeys::key(SDL_Scancode key, bool pressed, bool repeat)
{
    const ReplayKey action = replayKeyOf(key);
    if (action == ReplayKey::none)
        return false;
    // Releases, repeats and presses on a full queue add nothing but still return true, as the key
    // remains the replay's.
    if (pressed && !repeat && count_ < pending_.size())
        pending_[count_++] = action;
    return true;
}

ReplayKey ReplayKeys::take()
{
    if (count_ == 0)
        return ReplayKey::none;
    const ReplayKey oldest = pending_[0];
    // Closes the gap so that the oldest is at index 0 again; with a single entry the copied range
    // is empty.
    std::copy(pending_.begin() + 1, pending_.begin() + static_cast<std::ptrdiff_t>(count_), pending_.begin());
    --count_;
    return oldest;
}

}  // namespace bf
