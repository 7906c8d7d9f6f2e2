// The keys of a replay in the window. While a replay plays they are its own and never the game's:
// Space pauses and goes on, . steps one frame, - and + (the = key, by position) halve and double
// the speed, Left and Right seek back and on, T takes the game over, Esc ends the replay.
#pragma once

#include <SDL_scancode.h>

#include <array>
#include <cstddef>

namespace bf {

enum class ReplayKey { none, pause, step, slower, faster, back, on, takeOver, quit };

// What a key does in a replay; none for any other key.
ReplayKey replayKeyOf(SDL_Scancode key);

// The replay keys pressed and not yet taken, oldest first.
class ReplayKeys {
public:
    // A key went down (repeat: the keyboard's auto-repeat, which does nothing) or up; whether it
    // is one of the replay's.
    bool key(SDL_Scancode key, bool pressed, bool repeat);
    // The oldest press not yet taken; none when there is none.
    ReplayKey take();

private:
    // Presses beyond these are dropped: a replay takes them at least once a frame.
    std::array<ReplayKey, 16> pending_{};
    std::size_t count_ = 0;
};

}  // namespace bf
