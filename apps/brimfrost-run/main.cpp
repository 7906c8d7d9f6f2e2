// brimfrost-run: the game from start-up to end sequence on the headless host, with a virtual
// clock, a script of keyboard bytes, and screenshots, state files and a summary on request.
#include "run_options.h"
#include "screenshot.h"
#include "state_json.h"

#include "core/game_state.h"
#include "core/numbers.h"
#include "game/frame_loop.h"
#include "host/headless_host.h"
#include "machine/machine.h"

#include <nlohmann/json.hpp>

#include <fstream>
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
        state_(std::make_unique<bf::GameState>())
    {
    }

    int play()
    {
        try {
            ended_ = bf::runGame(*state_, machine_, *this).ended;
        } catch (const bf::RunError& e) {
            std::cerr << "brimfrost-run: " << e.what() << '\n';
            return 1;
        }
        writeTitleText();
        writeOutputs(true);
        if (options_.summary)
            std::cout << summary().dump() << '\n';
        return failed_ ? 1 : 0;
    }

    bool beforeFrame(int frame) override
    {
        if (frame > options_.frames)
            return false;
        host_.startFrame(frame);
        return true;
    }

    void afterFrame(int frame) override
    {
        framesCompleted_ = frame;
        writeOutputs(false);
    }

private:
    void writeOutputs(bool atEnd)
    {
        for (const bf::FrameOutput& shot : options_.shots)
            if (due(shot, atEnd)) {
                std::string error;
                if (!bf::writeScreenshot(shot.file, machine_.videoMemory(), error))
                    fail(error);
            }
        for (const bf::FrameOutput& state : options_.states)
            if (due(state, atEnd))
                // Screen characters above 127 are code page 437, not UTF-8: they go out replaced.
                writeFile(state.file,
                    bf::stateJson(*state_, machine_.console(), framesCompleted_)
                            .dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace) +
                        '\n');
    }

    bool due(const bf::FrameOutput& output, bool atEnd) const
    {
        return atEnd ? output.atEnd : !output.atEnd && output.frame == framesCompleted_;
    }

    void writeTitleText()
    {
        if (!options_.titleTextFile)
            return;
        std::string text;
        for (const std::string& row : host_.textScreenShown())
            text += row + '\n';
        writeFile(*options_.titleTextFile, text);
    }

    void writeFile(const std::string& file, const std::string& contents)
    {
        std::ofstream out(file, std::ios::binary);
        out << contents;
        if (!out)
            fail(file + ": cannot be written");
    }

    void fail(const std::string& error)
    {
        std::cerr << "brimfrost-run: " << error << '\n';
        failed_ = true;
    }

    nlohmann::ordered_json summary() const
    {
        nlohmann::ordered_json line;
        line["frames"] = framesCompleted_;
        line["outcome"] = !ended_ ? "running" : bf::gameWon(*state_) ? "won" : "lost";
        line["kills"] = state_->kills;
        line["health"] = state_->health;
        line["message"] = ended_ ? nlohmann::ordered_json(bf::closingMessage(*state_)) : nullptr;
        line["tones"] = host_.tonesRequested();
        return line;
    }

    const bf::RunOptions& options_;
    bf::HeadlessHost host_;
    bf::Machine machine_;
    std::unique_ptr<bf::GameState> state_;
    int framesCompleted_ = 0;
    bool ended_ = false;
    bool failed_ = false;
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
