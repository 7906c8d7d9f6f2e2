// brimfrost-run: the game from start-up to end sequence on the headless host, with a virtual
// clock, a script of keyboard bytes, and screenshots, state files and a summary on request.
#include "run_options.h"
#include "run_outputs.h"

#include "core/game_state.h"
#include "core/numbers.h"
#include "game/frame_loop.h"
#include "host/headless_host.h"
#include "machine/machine.h"

#include <iostream>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int EXIT_BAD_USAGE = 2;

// The run: the key script handed to the host before each frame, the outputs written after it.
class Run : public bf::FrameObserver {
public:
    explicit Run(const bf::RunOptions& options) :
        options_(options),
        host_(options.clock, options.dt, options.titleKeyBytes, options.input),
        machine_(host_),
        state_(std::make_unique<bf::GameState>()),
        outputs_("brimfrost-run", options.outputs)
    {
    }

    int play()
    {
        bf::GameProgress progress;
        try {
            progress = bf::runGame(*state_, machine_, *this);
        } catch (const bf::RunError& e) {
            std::cerr << "brimfrost-run: " << e.what() << '\n';
            return 1;
        }
        writeTitleText();
        outputs_.atEnd(progress, *state_, machine_);
        return outputs_.failed() ? 1 : 0;
    }

    bool beforeFrame(int frame) override
    {
        if (frame > options_.frames)
            return false;
        host_.startFrame(frame);
        return true;
    }

    void afterFrame(int frame) override { outputs_.afterFrame(frame, *state_, machine_); }

private:
    void writeTitleText()
    {
        if (!options_.titleTextFile)
            return;
        std::string text;
        for (const std::string& row : host_.textScreenShown())
            text += row + '\n';
        outputs_.writeFile(*options_.titleTextFile, text);
    }

    const bf::RunOptions& options_;
    bf::HeadlessHost host_;
    bf::Machine machine_;
    std::unique_ptr<bf::GameState> state_;
    bf::RunOutputs outputs_;
};

}  // namespace

int main(int argc, char** argv)
{
    const std::vector<std::string> arguments(argv + 1, argv + argc);
    std::string error;
    const auto options = bf::parseRunOptions(arguments, error);
    if (!options) {
        std::cerr << "brimfrost-run: " << error << '\n' << "Try 'brimfrost-run --help'.\n";
        return EXIT_BAD_USAGE;
    }
    if (options->help) {
        std::cout << bf::runUsage();
        return 0;
    }
    return Run(*options).play();
}
