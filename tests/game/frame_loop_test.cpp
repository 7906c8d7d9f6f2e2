#include "game/frame_loop.h"

#include "core/game_state.h"
#include "host/headless_host.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace bf {
namespace {

// A clock that gives the listed readings in turn, then one far past every deadline.
class ScriptedClock : public HeadlessPlatform {
public:
    explicit ScriptedClock(std::vector<float> readings) : readings_(std::move(readings)) {}

    float clock() override
    {
        return next_ < readings_.size() ? readings_[next_++] : 1.0e6f;
    }
    void idle() override { ++idles; }

    int idles = 0;

private:
    std::vector<float> readings_;
    std::size_t next_ = 0;
};

TEST(EndSequence, TheHalfSecondWaitEndsWhenTheClockFallsBackAtMidnight)
{
    struct Case {
        const char* name;
        std::vector<float> readings;
        int idles;
    };
    const Case cases[] = {
        {"half a second of readings", {1000.0f, 1000.25f, 1000.5f, 1000.75f}, 3},
        {"midnight during the wait", {86399.75f, 86399.875f, 0.0f, 0.125f}, 2},
        // With a second reading for the first comparison, the deadline would be 86400.25 and the
        // clock, already past midnight, would not reach it.
        {"midnight right after the first reading", {86399.75f, 0.0f, 0.125f, 0.25f}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto state = std::make_unique<GameState>();
        ScriptedClock platform(c.readings);
        endSequence(*state, platform);
        EXPECT_EQ(platform.idles, c.idles);
    }
}

} // namespace
} // namespace bf
