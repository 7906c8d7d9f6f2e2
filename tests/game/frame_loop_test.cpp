#include "game/frame_loop.h"

#include "core/game_state.h"
#include "host/headless/headless_host.h"
#include "machine/machine.h"
#include "support/game_fixture.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace bf {
namespace {

// A clock that gives the listed readings in turn, then one far past every deadline.
class ScriptedClock : public HeadlessHost {
public:
    explicit ScriptedClock(std::vector<float> readings) : readings_(std::move(readings)) { }

    float clock() override { return next_ < readings_.size() ? readings_[next_++] : 1.0e6f; }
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
        ScriptedClock host(c.readings);
        Machine machine(host);
        endSequence(*state, machine);
        // The one-second wait that follows reads the far clock once and idles no more.
        EXPECT_EQ(host.idles, c.idles);
    }
}

constexpr float STEP = 0.0625f;

// A clock that stands still within a frame and moves on by the next of its steps each time a
// picture is shown (STEP after the last).
class SteppedClock : public HeadlessHost {
public:
    SteppedClock(float start, std::vector<float> steps) : now_(start), steps_(std::move(steps)) { }

    float clock() override { return now_; }
    void present(const Screen& screen) override
    {
        HeadlessHost::present(screen);
        if (!screen.graphicsMode)
            return;
        now_ += next_ < steps_.size() ? steps_[next_++] : STEP;
        if (now_ >= 86400.0f)
            now_ -= 86400.0f;
    }

private:
    float now_;
    std::vector<float> steps_;
    std::size_t next_ = 0;
};

// Plays frames on a stepped clock and reports frameTime after each.
struct TimedGame : FrameObserver {
    SteppedClock host;
    Machine machine{host};
    std::unique_ptr<GameState> state = std::make_unique<GameState>();
    std::vector<float> frameTimes;
    int frames;

    TimedGame(float start, std::vector<float> steps, int frames) : host(start, std::move(steps)), frames(frames)
    {
        runGame(*state, machine, *this);
    }
    bool beforeFrame(int frame) override { return frame <= frames; }
    void afterFrame(int) override { frameTimes.push_back(state->frameTime); }
};

TEST(FrameLoop, TheFrameTimeIsSmoothedAndClampedToATenth)
{
    // Steps of 1/16 s are exact in a float at these clock readings. Frame k measures the step
    // shown after frame k - 1; the first measures no time at all.
    const std::vector<float> steady(60, STEP);
    TimedGame calm(1000.0f, steady, 60);
    EXPECT_EQ(calm.frameTimes[0], 0.0f);
    EXPECT_FLOAT_EQ(calm.frameTimes[1], 0.3f * STEP);
    EXPECT_NEAR(calm.frameTimes.back(), STEP, 1e-6f);

    // One slow frame of a second raises 1/16 to 0.34375, which is clamped to 0.1; the next
    // frames come down again from there.
    std::vector<float> slow(steady);
    slow.push_back(1.0f);
    TimedGame hiccup(1000.0f, slow, 63);
    EXPECT_NEAR(hiccup.frameTimes[60], STEP, 1e-6f);
    EXPECT_EQ(hiccup.frameTimes[61], 0.1f);
    EXPECT_NEAR(hiccup.frameTimes[62], 0.08875f, 1e-6f);
    EXPECT_EQ(hiccup.state->frameTicks, 14.0f * hiccup.frameTimes[62]);

    // A clock that falls back at midnight gives exactly a tenth, however short the frame was.
    TimedGame overnight(86400.0f - STEP * 61.0f, steady, 62);
    EXPECT_NEAR(overnight.frameTimes[60], STEP, 1e-6f);
    EXPECT_EQ(overnight.frameTimes[61], 0.1f);
}

TEST(FrameLoop, HowTheLastFrameEndsTheGame)
{
    struct Case {
        const char* name;
        bool allEnemiesDead;
        int16_t health;
        bool esc;
        const char* message;
    };
    const Case cases[] = {
        {"the last kill", true, 50, false, "President Borvik, you made it!"},
        {"the last kill and death in one frame", true, 0, false, "You die"},
        {"death", false, -3, false, "You die"},
        {"Esc", false, 50, true, "You die"},
        {"Esc with every enemy dead", true, 50, true, "President Borvik, you made it!"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::Game game;
        game.clearTheField();
        if (c.allEnemiesDead)
            game.s().Enemy[0].health = 0;
        game.s().health = c.health;
        if (c.esc)
            game.press(test::key::esc);
        EXPECT_FALSE(game.run(5));
        EXPECT_EQ(game.frames(), 1);
        EXPECT_EQ(closingMessage(game.s()), std::string(c.message));
        // The message stands on row 2 over the completed frame's status line.
        EXPECT_EQ(game.machine.console().rowText(2).substr(0, std::string(c.message).size()), c.message);
        EXPECT_EQ(game.machine.console().rowText(1).substr(0, 7), "  1 fps");
    }
}

TEST(FrameLoop, AStoppedRunGoesOnWhereItStood)
{
    test::Game whole;
    whole.run(20);
    test::Game split;
    split.run(7);
    split.run(13);
    EXPECT_EQ(split.frames(), 20);
    EXPECT_EQ(split.s().playerAngle, whole.s().playerAngle);
    EXPECT_EQ(split.s().frameClock, whole.s().frameClock);
    for (int e = 0; e < GameState::ENEMY_COUNT; ++e) {
        EXPECT_EQ(split.s().Enemy[e].x, whole.s().Enemy[e].x) << e;
        EXPECT_EQ(split.s().Enemy[e].y, whole.s().Enemy[e].y) << e;
    }
}

}  // namespace
}  // namespace bf
