// The headless host: a virtual clock, a script of keyboard bytes, no window. What brimfrost-run,
// the tests and the benchmarks play on.
#pragma once

#include "machine/host.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace bf {

// Keyboard bytes delivered just before one frame starts.
struct ScriptedKeys {
    int frame = 0;  // from 1
    std::vector<uint8_t> bytes;
};

// A script of keyboard bytes as the headless host keeps it: each frame that has bytes once, in
// order, and the bytes of every frame one after another in one buffer. A frame takes 12 bytes
// beside its own, so a script takes at most some three times the room of its text (a line of at
// least four characters a frame).
class KeyScript {
public:
    KeyScript() = default;
    // The entries, in frame order; those of one frame are joined, their bytes in order.
    // Entries stand for a script wherever one is taken, so neither conversion is explicit.
    KeyScript(std::initializer_list<ScriptedKeys> entries);
    KeyScript(const std::vector<ScriptedKeys>& entries);

    // Room for this many frames and bytes in all.
    void reserve(std::size_t frames, std::size_t bytes);
    // One more byte for `frame`, which comes no earlier than the frame of the byte before.
    void add(int frame, uint8_t byte);

    std::size_t frames() const { return frames_.size(); }
    int frame(std::size_t entry) const { return frames_[entry]; }
    // The bytes of the first `entries` frames, one after another.
    std::span<const uint8_t> bytesOfFirst(std::size_t entries) const;
    // The script as entries, one a frame: for whatever walks them one by one.
    operator std::vector<ScriptedKeys>() const;

private:
    std::vector<int> frames_;
    std::vector<std::size_t> ends_;  // where each frame's bytes end in bytes_
    std::vector<uint8_t> bytes_;
};

class HeadlessHost : public Host {
public:
    // Enter, pressed and released.
    static constexpr std::array<uint8_t, 2> ENTER_KEY = {0x1C, 0x9C};

    // The steps of the clock, in seconds, for which every wait of the game ends (both included),
    // and how messages name them. The end sequence waits for half a second and then a second of
    // readings, a reading a pass: 1.5 / dt passes, 15 million at the least step, where far
    // smaller steps take hours and at 1e-300 n x dt never moves the clock at all. The cheat key,
    // once toggled, waits for a reading above a mark of up to 86399 s; just before midnight the
    // float readings lie 1/128 s apart, so those above 86399 come from 127/128 s of the clock,
    // which a longer step can jump every day, leaving the key dead for good; a step of a whole
    // day never moves the clock.
    static constexpr double LEAST_DT = 1e-7;
    static constexpr double GREATEST_DT = 0.99;
    static constexpr std::string_view DT_RANGE = "from 1e-7 to 0.99";

    // The clock reads clockStart + n x dt seconds (modulo a day), where n counts the pictures of
    // the graphics mode shown and the idle passes so far. titleKey is what the title's key wait
    // receives; script, in frame order, what reaches the keyboard before each frame.
    explicit HeadlessHost(double clockStart = 36000.0, double dt = 1.0 / 70.0,
        std::vector<uint8_t> titleKey = {ENTER_KEY.begin(), ENTER_KEY.end()}, KeyScript script = {});

    // Frame `frame` is about to start: the script's bytes up to it become pending.
    void startFrame(int frame);

    float clock() override;
    void tone(int frequency, int ticks) override;
    void present(const Screen& screen) override;
    void idle() override;
    // The title key first, then the script's due bytes. Before the first frame, a key wait that
    // has idled with nothing left gets Enter, so that a title key typing nothing cannot hang it.
    std::size_t takeKeyBytes(std::span<uint8_t> bytes) override;

    int framesShown() const { return framesShown_; }
    // The text screen as it was last shown (the title), one string a row without trailing spaces.
    const std::vector<std::string>& textScreenShown() const { return textScreen_; }

private:
    double clockStart_;
    double dt_;
    long long ticksPassed_ = 0;
    int framesShown_ = 0;

    std::vector<uint8_t> titleKey_;
    std::size_t titleKeyTaken_ = 0;
    KeyScript script_;
    std::size_t framesDue_ = 0;    // the script's frames whose bytes are due
    std::size_t scriptTaken_ = 0;  // how many of the script's bytes have been taken
    bool framesStarted_ = false;
    bool keyWaitIdled_ = false;

    std::vector<std::string> textScreen_;
};

}  // namespace bf
