// brimfrost-run: the game from start-up to end sequence on the headless platform, with a virtual
// clock, a script of keyboard bytes, and screenshots, state files and a summary on request.
#include "run_options.h"
#include "screenshot.h"
#include "state_json.h"

#include "game/frame_loop.h"
#include "game/game_state.h"
#include "game/start_up.h"
#include "platform/headless_platform.h"

#include <nlohmann/json.hpp>

#include <fstream>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int EXIT_BAD_USAGE = 2;

class Run {
public:
    explicit Run(const bf::RunOptions& options)
        : options_(options), platform_(options.clock, options.dt), state_(std::make_unique<bf::GameState>())
    {
        platform_.setTitleKeyBytes(options.titleKeyBytes);
    }

    int play()
    {
        try {
            bf::startUp(*state_, platform_);
        } catch (const bf::RunError& e) {
            std::cerr << "brimfrost-run: " << e.what() << '\n';
            return 1;
        }
        writeTitleText();

        std::size_t nextInput = 0;
        bool running = true;
        while (running && frames_ < options_.frames) {
            const int frame = frames_ + 1;
            for (; nextInput < options_.input.size() && options_.input[nextInput].frame <= frame; ++nextInput)
                for (uint8_t byte : options_.input[nextInput].bytes)
                    platform_.keyboardByte(byte);
            running = bf::runFrame(*state_, platform_);
            frames_ = frame;
            writeOutputs(false);
        }
        ended_ = !running;
        if (ended_)
            bf::endSequence(*state_, platform_);
        writeOutputs(true);
        if (options_.summary)
            std::cout << summary().dump() << '\n';
        return failed_ ? 1 : 0;
    }

private:
    void writeOutputs(bool atEnd)
    {
        for (const bf::FrameOutput& shot : options_.shots)
            if (due(shot, atEnd)) {
                std::string error;
                if (!bf::writeScreenshot(shot.file, platform_.videoMemory(), error))
                    fail(error);
            }
        for (const bf::FrameOutput& state : options_.states)
            if (due(state, atEnd))
                // Screen characters above 127 are code page 437, not UTF-8: they go out replaced.
                writeFile(state.file, bf::stateJson(*state_, platform_, frames_)
                                              .dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace) +
                                          '\n');
    }

    bool due(const bf::FrameOutput& output, bool atEnd) const
    {
        return atEnd ? output.atEnd : !output.atEnd && output.frame == frames_;
    }

    void writeTitleText()
    {
        if (!options_.titleTextFile)
            return;
        std::string text;
        for (const std::string& row : platform_.textScreenBeforeGraphics())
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
        line["frames"] = frames_;
        line["outcome"] = !ended_ ? "running" : bf::gameWon(*state_) ? "won" : "lost";
        line["kills"] = state_->kills;
        line["health"] = state_->health;
        line["message"] = ended_ ? nlohmann::ordered_json(bf::closingMessage(*state_)) : nullptr;
        line["tones"] = platform_.tonesRequested();
        return line;
    }

    const bf::RunOptions& options_;
    bf::HeadlessPlatform platform_;
    std::unique_ptr<bf::GameState> state_;
    int frames_ = 0;
    bool ended_ = false;
    bool failed_ = false;
};

} // namespace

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
