// The host the page's machine runs on: the game's host stack passed through, with what the page
// asks of a run on top. A recording dropped on the page ends the run in hand (ReplayDropped), so
// that it can be played; a replay stands still while the page pauses it, and at 2x to 8x shows
// one picture in so many, without their tones.
#pragma once

#include "machine/host.h"

namespace bf {

// Thrown out of the run when the page holds a recording to play instead.
struct ReplayDropped { };

class PageHost : public Host {
public:
    // shown: the stack the game plays on. unshown: for a replay, the replaying host under the
    // browser's, which takes the pictures the page does not show.
    PageHost(Host& shown, Host* unshown) : shown_(shown), unshown_(unshown) { }

    // The run is over: a replay shown faster shows its last picture too.
    void showLast(const Screen& screen);

    // Whether the page holds a recording to play.
    static bool replayWaiting();

    float clock() override { return shown_.clock(); }
    void tone(int frequency, int ticks) override;
    void present(const Screen& screen) override;
    void idle() override;
    std::size_t takeKeyBytes(std::span<uint8_t> bytes) override { return shown_.takeKeyBytes(bytes); }

private:
    Host& shown_;
    Host* unshown_;
    int sinceShown_ = 0;  // graphics pictures since the last shown
};

}  // namespace bf
