// Faults of time, through the real start-up, frame loop and end sequence on a host whose clock
// follows a script: midnight in play, in the end sequence's wait and across the cheat key's
// debounce; a clock that stands still; frames far slower than a tenth of a second; a clock that
// jumps back an hour; readings that are no number or lie outside the day. Nothing freezes, and no
// frame moves anything further than a tenth of a second's worth. And the headless clock at both
// ends of the steps the runner takes: every wait ends.
#include "core/game_state.h"
#include "game/frame_loop.h"
#include "host/headless/headless_host.h"
#include "machine/machine.h"
#include "support/game_fixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>

namespace bf {
namespace {

using test::key::release;
namespace key = test::key;

constexpr double DAY = 86400.0;
constexpr double FRAME = 1.0 / 70.0;

// How a scripted clock's seconds become readings: within the day as the real clock's, or as
// they stand, whatever they are.
enum class Readings { ofTheDay, asTheyStand };

// A host whose clock reads script(tick), as the real clock would (modulo a day), where tick
// counts the pictures of the graphics mode shown and the idle passes so far. A wait that idles
// far longer than any of the game's waits can take is taken for a freeze, and the run stops.
class ScriptedClockHost : public HeadlessHost {
public:
    explicit ScriptedClockHost(std::function<double(long tick)> script, Readings readings = Readings::ofTheDay) :
        script_(std::move(script)), readings_(readings)
    {
    }

    float clock() override
    {
        if (readings_ == Readings::asTheyStand)
            return static_cast<float>(script_(tick_));
        double seconds = std::fmod(script_(tick_), DAY);
        if (seconds < 0.0)
            seconds += DAY;
        const auto reading = static_cast<float>(seconds);
        return reading >= static_cast<float>(DAY) ? 0.0f : reading;
    }
    void present(const Screen& screen) override
    {
        HeadlessHost::present(screen);
        tick_ += screen.graphicsMode ? 1 : 0;
    }
    void idle() override
    {
        HeadlessHost::idle();
        ++tick_;
        if (++idles > 100000)
            throw std::runtime_error("the game waits and waits: a freeze");
    }

    long tick() const { return tick_; }
    long idles = 0;

private:
    std::function<double(long)> script_;
    Readings readings_;
    long tick_ = 0;
};

// The game on a headless host, stepped frame by frame like test::Game, the host told of each
// frame as the runner tells it.
template <class GameHost>
struct SteppedGame : FrameObserver {
    GameHost host;
    Machine machine{host};
    std::unique_ptr<GameState> state = std::make_unique<GameState>();
    GameProgress progress;
    int lastFrame = 0;

    template <class... HostArguments>
    explicit SteppedGame(HostArguments&&... arguments) : host(std::forward<HostArguments>(arguments)...)
    {
        progress = runGame(*state, machine, *this);
    }
    bool beforeFrame(int frame) override
    {
        if (frame > lastFrame)
            return false;
        host.startFrame(frame);
        return true;
    }
    void afterFrame(int) override { }

    bool run(int n = 1)
    {
        lastFrame = progress.framesCompleted + n;
        playFrames(*state, machine, *this, progress);
        return !progress.ended;
    }
    GameState& s() { return *state; }
};
using ClockedGame = SteppedGame<ScriptedClockHost>;

// The clock of a steady 70 frames a second from `start`, with `fault` applied from tick `from`.
std::function<double(long)> steadyClock(double start, long from = 0, std::function<double(long, double)> fault = {})
{
    return [=](long tick) {
        const double steady = start + static_cast<double>(tick) * FRAME;
        return fault && tick >= from ? fault(tick, steady) : steady;
    };
}

struct ClockFault {
    const char* name;
    std::function<double(long)> clock;
};

// What no frame may do, whatever the clock did: measure more than a tenth of a second, or move a
// shot or a fireball, or run down a life, by more than a tenth of a second's worth.
void expectATenthAtMost(GameState& s, const PlayerShotRecord (&shotsBefore)[GameState::SHOT_LAST + 1],
    const FireballRecord (&ballsBefore)[GameState::ENEMY_COUNT], int frame)
{
    ASSERT_GE(s.frameTime, 0.0f) << "frame " << frame;
    ASSERT_LE(s.frameTime, 0.1f) << "frame " << frame;
    ASSERT_EQ(s.frameTicks, 14.0f * s.frameTime) << "frame " << frame;
    // Shots and fireballs that were in flight already: a new one starts from where it is thrown.
    for (int i = 0; i <= GameState::SHOT_LAST; ++i) {
        const PlayerShotRecord& before = shotsBefore[i];
        const PlayerShotRecord& after = s.PlayerShot[i];
        if (!(before.life > 0.0f))
            continue;
        // Ten cells a second, a life of 20 run down by 14 a second.
        ASSERT_LE(std::hypot(after.x - before.x, after.y - before.y), 1.0f + 1e-4f)
            << "shot " << i << ", frame " << frame;
        ASSERT_LE(before.life - after.life, 1.4f + 1e-5f) << "shot " << i << ", frame " << frame;
    }
    for (int e = 0; e < GameState::ENEMY_COUNT; ++e) {
        const FireballRecord& before = ballsBefore[e];
        const FireballRecord& after = s.Fireball[e];
        if (!(before.life > 0.0f))
            continue;
        // Seven cells a second.
        ASSERT_LE(std::hypot(after.x - before.x, after.y - before.y), 0.7f + 1e-4f)
            << "fireball " << e << ", frame " << frame;
        ASSERT_LE(before.life - after.life, 1.4f + 1e-5f) << "fireball " << e << ", frame " << frame;
    }
}

TEST(TimeFaults, NoFrameMovesMoreThanATenthOfASecondsWorthAndPlayGoesOnAfterwards)
{
    constexpr long FAULT_AT = 300;
    const ClockFault faults[] = {
        {"midnight during play", steadyClock(DAY - 300 * FRAME)},
        {"an hour back", steadyClock(40000.0, FAULT_AT, [](long, double t) { return t - 3600.0; })},
        {"a thousand frames of a standing clock",
            steadyClock(40000.0, FAULT_AT,
                [](long tick, double t) {
                    return tick < FAULT_AT + 1000 ? 40000.0 + FAULT_AT * FRAME : t - 1000 * FRAME;
                })},
        {"ten seconds a frame", [](long tick) { return 30000.0 + static_cast<double>(tick) * 10.0; }},
        {"a frame of two hours", steadyClock(40000.0, FAULT_AT, [](long, double t) { return t + 7200.0; })},
    };
    for (const ClockFault& fault : faults) {
        SCOPED_TRACE(fault.name);
        ClockedGame game(fault.clock);
        GameState& s = game.s();
        // The cheat on, so the game lasts; then walking, turning and the machine gun firing.
        game.machine.keyboardByte(key::j);
        ASSERT_TRUE(game.run());
        game.machine.keyboardByte(key::j | release);
        game.machine.keyboardByte(key::two);
        for (uint8_t held : {key::up, key::left, key::ctrl})
            game.machine.keyboardByte(held);

        int16_t fpsAtTheFault = 0;
        float xAtTheFault = 0.0f;
        for (int frame = 2; frame <= 1600; ++frame) {
            PlayerShotRecord shots[GameState::SHOT_LAST + 1];
            FireballRecord balls[GameState::ENEMY_COUNT];
            std::copy(s.PlayerShot.begin(), s.PlayerShot.end(), shots);
            std::copy(s.Fireball.begin(), s.Fireball.end(), balls);
            if (frame == 1350)
                game.machine.keyboardByte(key::left | release);
            ASSERT_TRUE(game.run()) << "frame " << frame;
            ASSERT_NO_FATAL_FAILURE(expectATenthAtMost(s, shots, balls, frame));
            if (frame == FAULT_AT + 1000) {
                fpsAtTheFault = s.framesPerSecond;
                xAtTheFault = s.playerX;
                s.framesPerSecond = -1;
            }
        }
        // Long after the fault the game still counts its frames a second and still moves.
        EXPECT_NE(s.framesPerSecond, -1) << "counted " << fpsAtTheFault << " frames a second at the fault";
        EXPECT_NE(s.playerX, xAtTheFault);
        EXPECT_EQ(s.cheat, 1);
    }
}

TEST(TimeFaults, AClockStillPastTheFrameCountersLimitCountsOnAfterwards)
{
    // More frames than a 16-bit counter holds pass within one second of the clock: the counting
    // statement overflows and is skipped each frame. Once the clock moves on, the second's count
    // is shown and the counting starts again.
    constexpr long STILL = 33000;
    ClockedGame game(
        [](long tick) { return 50000.5 + (tick < STILL ? 0.0 : static_cast<double>(tick - STILL) * FRAME); });
    GameState& s = game.s();
    ASSERT_TRUE(game.run(STILL - 1));
    EXPECT_EQ(s.framesCounted, 32767);
    EXPECT_EQ(s.frameTime, 0.0f);
    ASSERT_TRUE(game.run(70));
    EXPECT_EQ(s.framesPerSecond, 32767);
    ASSERT_TRUE(game.run(70));
    EXPECT_GE(s.framesPerSecond, 69);
    EXPECT_LE(s.framesPerSecond, 71);
}

TEST(TimeFaults, TheCheatKeyPressedForOneFrameToggleOnceAtAnyTimeOfDay)
{
    for (const double at : {86398.6, 86399.4, 86399.98, 0.01, 36000.0}) {
        SCOPED_TRACE("pressed at " + std::to_string(at));
        ClockedGame game([at](long tick) { return at - 5.0 + static_cast<double>(tick) * FRAME; });
        ASSERT_TRUE(game.run(350));
        game.machine.keyboardByte(key::j);
        ASSERT_TRUE(game.run());
        game.machine.keyboardByte(key::j | release);
        ASSERT_TRUE(game.run(300));
        EXPECT_EQ(game.s().cheat, 1);
    }
}

TEST(TimeFaults, TheCheatKeyHeldAcrossMidnightGoesOnToggling)
{
    // Held from two seconds before midnight to three after it: the debounce mark of a toggle
    // just before midnight lies just after it, so the toggling goes on within about a second and
    // a half (or at once, where the mark rounds to midnight itself) and never waits for a day.
    ClockedGame game([](long tick) { return DAY - 2.0 + static_cast<double>(tick) * FRAME; });
    GameState& s = game.s();
    game.machine.keyboardByte(key::j);
    int16_t cheat = s.cheat;
    int lastToggle = 0;
    int togglesAfterMidnight = 0;
    for (int frame = 1; frame <= 5 * 70; ++frame) {
        ASSERT_TRUE(game.run());
        if (s.cheat != cheat) {
            cheat = s.cheat;
            lastToggle = frame;
            togglesAfterMidnight += game.machine.clock() < 43200.0f;
        }
        ASSERT_LE(frame - lastToggle, 105) << "no toggle for a second and a half, frame " << frame;
    }
    EXPECT_GE(togglesAfterMidnight, 2);
}

TEST(TimeFaults, TheEndSequenceEndsWhateverTheClockDoes)
{
    // Esc before frame 3: the end sequence shows its frame at tick 4 and waits from there, half a
    // second (35 idle passes at 70 a second) and then a second (70 more) with no key pressed.
    constexpr long WAIT = 4;
    constexpr long SECOND = WAIT + 36;
    struct Case {
        const char* name;
        std::function<double(long)> clock;
        long idles;
    };
    const Case cases[] = {
        {"a steady clock", steadyClock(40000.0), 35 + 70},
        {"midnight during the half second", steadyClock(DAY - (WAIT + 10) * FRAME), 10 + 70},
        {"midnight right after its first reading", steadyClock(DAY - (WAIT + 0.75) * FRAME), 1 + 70},
        {"an hour back during the half second",
            steadyClock(40000.0, WAIT + 10, [](long, double t) { return t - 3600.0; }), 10 + 70},
        {"an hour on during the half second",
            steadyClock(40000.0, WAIT + 10, [](long, double t) { return t + 3600.0; }), 10 + 70},
        {"a clock standing still for a thousand passes of the half second",
            steadyClock(40000.0, WAIT + 10,
                [](long tick, double t) {
                    return tick < WAIT + 1010 ? 40000.0 + (WAIT + 10) * FRAME : t - 1000 * FRAME;
                }),
            1000 + 35 + 70},
        {"midnight during the last second", steadyClock(DAY - (SECOND + 20) * FRAME), 35 + 20},
        {"an hour back during the last second",
            steadyClock(40000.0, SECOND + 20, [](long, double t) { return t - 3600.0; }), 35 + 20},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ClockedGame game(c.clock);
        ASSERT_TRUE(game.run(2));
        game.machine.keyboardByte(key::esc);
        EXPECT_FALSE(game.run(10));
        EXPECT_EQ(game.progress.framesCompleted, 3);
        EXPECT_NEAR(game.host.idles, c.idles, 1);
    }
}

TEST(TimeFaults, ReadingsOfNoNumberOrOutsideTheDayLeaveEveryFigureFinite)
{
    // A steady clock whose readings from frame 300 on, for a while, are what no clock of the day
    // can read. The machine makes each one sound, so frame time, speeds and cooldown stay finite
    // and the game plays on once the clock reads the day again.
    constexpr long FAULT_AT = 300;
    constexpr float NOT_A_NUMBER = std::numeric_limits<float>::quiet_NaN();
    constexpr float INFINITE = std::numeric_limits<float>::infinity();
    struct Case {
        const char* name;
        double reading;
        long frames;
    };
    const Case cases[] = {
        {"not a number for a frame", NOT_A_NUMBER, 1},
        {"not a number for a hundred frames", NOT_A_NUMBER, 100},
        {"infinity", INFINITE, 100},
        {"minus infinity", -INFINITE, 10},
        {"before the day", -30.0, 50},
        {"past the day", 90000.0, 50},
        {"the greatest float", std::numeric_limits<float>::max(), 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ClockedGame game(steadyClock(40000.0, FAULT_AT,
                             [c](long tick, double t) { return tick < FAULT_AT + c.frames ? c.reading : t; }),
            Readings::asTheyStand);
        GameState& s = game.s();
        // The cheat on, so the game lasts; then walking, turning and the machine gun firing.
        game.machine.keyboardByte(key::j);
        ASSERT_TRUE(game.run());
        game.machine.keyboardByte(key::j | release);
        game.machine.keyboardByte(key::two);
        for (uint8_t held : {key::up, key::left, key::ctrl})
            game.machine.keyboardByte(held);
        float xAfterTheFault = 0.0f;
        for (int frame = 2; frame <= 700; ++frame) {
            ASSERT_TRUE(game.run()) << "frame " << frame;
            for (const float figure : {s.frameTime, s.frameTicks, s.frameClock, s.velocityX, s.velocityY, s.turnRate,
                     s.cooldown, s.cheatReadyAt, s.playerX, s.playerY, s.playerAngle})
                ASSERT_TRUE(std::isfinite(figure)) << "frame " << frame;
            ASSERT_GE(s.frameTime, 0.0f) << "frame " << frame;
            ASSERT_LE(s.frameTime, 0.1f) << "frame " << frame;
            if (frame == FAULT_AT + c.frames + 100)
                xAfterTheFault = s.playerX;
        }
        EXPECT_NE(s.playerX, xAfterTheFault);
        EXPECT_GE(s.framesPerSecond, 69);
        EXPECT_LE(s.framesPerSecond, 71);
        EXPECT_EQ(s.cheat, 1);
    }
}

// The game on the headless host at the least and the greatest step the runner and the page take,
// at a time of day (and, just before midnight, the end sequence passing it).
struct StepCase {
    const char* name;
    double clock;
    double dt;
};
const StepCase STEP_CASES[] = {
    {"the least step", 36000.0, HeadlessHost::LEAST_DT},
    {"the least step, at midnight", DAY - 1.0, HeadlessHost::LEAST_DT},
    {"the greatest step", 36000.0, HeadlessHost::GREATEST_DT},
    {"the greatest step, at midnight", DAY - 3.0, HeadlessHost::GREATEST_DT},
};

TEST(TimeFaults, TheEndSequenceEndsAtBothEndsOfTheStepsTheRunnerTakes)
{
    // Esc before frame 3: the end's half second and then its second of readings, 1.5 s of clock
    // (15 million passes at the least step) or less where midnight ends a wait early.
    for (const StepCase& c : STEP_CASES) {
        SCOPED_TRACE(c.name);
        SteppedGame<HeadlessHost> game(c.clock, c.dt);
        ASSERT_TRUE(game.run(2));
        const double before = game.host.clock();
        game.machine.keyboardByte(key::esc);
        EXPECT_FALSE(game.run(10));
        EXPECT_EQ(game.progress.framesCompleted, 3);
        // The frame and the waits moved the clock on by their 1.5 s: less where midnight ends a
        // wait, and a step more for each of the frame, the closing message's picture and each
        // wait's last reading, with the float readings of the day a 128th of a second apart.
        const double after = game.host.clock();
        const double passed = after >= before ? after - before : after + DAY - before;
        const bool midnight = c.clock > DAY - 2.0;
        EXPECT_GE(passed, midnight ? 1.0 : 1.5) << passed;
        EXPECT_LE(passed, 1.5 + 4 * c.dt + 2.0 / 128) << passed;
    }
}

TEST(TimeFaults, TheCheatKeyHeldTogglesOnAcrossMidnightAtTheGreatestStep)
{
    // The key held from a few seconds before midnight, at a second's worth of frames each time:
    // whatever the reading it toggled at, a later one passes its mark within three frames, the
    // last mark before midnight (86399) included, for every start a tenth of a step apart.
    const double dt = HeadlessHost::GREATEST_DT;
    for (int start = 0; start < 100; ++start) {
        const double clock = DAY - 6.0 + start * dt / 100.0;
        SCOPED_TRACE("clock at start " + std::to_string(clock));
        SteppedGame<HeadlessHost> game(clock, dt);
        GameState& s = game.s();
        game.machine.keyboardByte(key::j);
        int16_t cheat = s.cheat;
        int lastToggle = 0;
        for (int frame = 1; frame <= 15; ++frame) {
            ASSERT_TRUE(game.run());
            if (s.cheat != cheat) {
                cheat = s.cheat;
                lastToggle = frame;
            }
            ASSERT_LE(frame - lastToggle, 3) << "no toggle since frame " << lastToggle << ", frame " << frame;
        }
    }
}

}  // namespace
}  // namespace bf
