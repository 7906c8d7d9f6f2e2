#include "page_host.h"

#include <emscripten/em_js.h>
#include <emscripten/emscripten.h>

// clang-format off
EM_JS(bool, page_replay_bytes_held, (), { return Module.brimfrostReplayBytes != null; });
// 1 to 8; the page's choice for a replay.
EM_JS(int, page_replay_speed, (), { return Module.brimfrostReplaySpeed ?? 1; });
EM_JS(bool, page_replay_paused, (), { return !!Module.brimfrostReplayPaused; });
// clang-format on

namespace bf {

namespace {
// How often a paused replay looks whether it goes on.
constexpr int PAUSE_POLL_MILLISECONDS = 50;
}  // namespace

bool PageHost::replayWaiting() { return page_replay_bytes_held(); }

void PageHost::tone(int frequency, int ticks)
{
    if (unshown_ != nullptr && page_replay_speed() > 1)
        unshown_->tone(frequency, ticks);
    else
        shown_.tone(frequency, ticks);
}

void PageHost::present(const Screen& screen)
{
    if (replayWaiting())
        throw ReplayDropped{};
    if (unshown_ == nullptr || !screen.graphicsMode) {
        shown_.present(screen);
        return;
    }
    if (!page_replay_paused() && ++sinceShown_ < page_replay_speed()) {
        unshown_->present(screen);
        return;
    }
    // A paused replay shows where it stands.
    sinceShown_ = 0;
    shown_.present(screen);
    while (page_replay_paused()) {
        emscripten_sleep(PAUSE_POLL_MILLISECONDS);
        if (replayWaiting())
            throw ReplayDropped{};
    }
}

void PageHost::showLast(const Screen& screen)
{
    if (sinceShown_ == 0)
        return;
    sinceShown_ = 0;
    shown_.present(screen);
}

void PageHost::idle()
{
    if (replayWaiting())
        throw ReplayDropped{};
    shown_.idle();
}

}  // namespace bf
