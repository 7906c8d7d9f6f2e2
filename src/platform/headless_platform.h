// The headless backend: a virtual clock, scripted keyboard bytes, no window. What the tests and
// brimfrost-run play on.
#pragma once

#include "platform/platform.h"

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace bf {

class HeadlessPlatform : public Platform {
public:
    // The clock reads clockStart + n x dt seconds (modulo a day), where n counts the frames shown
    // and the idle passes so far.
    explicit HeadlessPlatform(double clockStart = 36000.0, double dt = 1.0 / 70.0);

    // The bytes the key wait at the title screen receives (default: Enter, 1C 9C).
    void setTitleKeyBytes(std::vector<uint8_t> bytes);

    void showFrame() override;
    float clock() override;
    void idle() override;
    void tone(int frequency, int ticks) override;
    std::string waitForKey() override;
    void waitSecondOrKey() override;

    int framesShown() const { return framesShown_; }
    int tonesRequested() const { return tones_; }
    // The text screen as it stood when the graphics mode was set, one string a row, each without
    // its trailing spaces.
    const std::vector<std::string>& textScreenBeforeGraphics() const { return textScreen_; }

protected:
    void leavingTextMode() override;
    void pumpEvents() override {}

private:
    double clockStart_;
    double dt_;
    long long ticksPassed_ = 0;
    int framesShown_ = 0;
    int tones_ = 0;
    std::vector<uint8_t> titleKeyBytes_;
    std::vector<std::string> textScreen_;
};

} // namespace bf
