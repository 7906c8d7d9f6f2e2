// brimfrost-run: the game from start-up to end sequence on the headless host, with a virtual
// clock and a script of keyboard bytes or a recording, and screenshots, state files and a summary
// on request.
#include "run_options.h"
#include "run_outputs.h"
#include "run_timing.h"

#include "core/game_state.h"
#include "core/numbers.h"
#include "game/frame_loop.h"
#include "host/files/input_file.h"
#include "host/headless/headless_host.h"
#include "host/replay/recording_host.h"
#include "machine/machine.h"

#include <iostream>
#include <memory>
#include <string>
#include <vector>

namespace {

// Plays one run of the game and turns its outcome into an exit code. main() parses the arguments,
// answers --help and --version itself, and otherwise gives the options to Run, whose play() stacks
// the hosts, builds the machine on them and calls runGame. Control comes back through beforeFrame,
// which stops the run at the frame limit and announces the frame to the headless host, and
// afterFrame, which brings progress, timing, replay, recording and outputs up to date. The code is
// 2 for a bad command line and 1 for a run, replay, recording or output that failed.
constexpr int EXIT_BAD_USAGE = 2;

// The run: the key script handed to the host before each frame, the outputs written after it;
// a replay or a recording wrapped around the headless host when asked for.
class Run : public bf::FrameObserver {
public:
    explicit Run(const bf::RunOptions& options) :
        options_(options),
        headless_(options.clock, options.dt, options.titleKeyBytes, options.input),
        state_(std::make_unique<bf::GameState>()),
        outputs_("brimfrost-run", options.outputs)
    {
        state_->viewProof.fastPaths = !options.checkedRender;
    }

    int play()
    {
        // Each wrapper takes the host chosen so far, so the recorder ends up outermost: with both
        // --replay and --record it wraps the replay, not the headless host beneath.
        bf::Host* host = &headless_;
        if (options_.replay) {
            replay_ = std::make_unique<bf::ReplayHost>(*options_.replay, headless_);
            host = replay_.get();
        }
        if (options_.recordFile) {
            std::string problem;
            recorder_ = bf::RecordingHost::open(*host, *options_.recordFile, problem);
            if (!recorder_) {
                std::cerr << "brimfrost-run: " << problem << '\n';
                return 1;
            }
            host = recorder_.get();
        }
        bf::Machine machine(*host);
        // The machine lives only as long as this call. afterFrame reaches it through machine_,
        // which must therefore be set before runGame.
        machine_ = &machine;

        try {
            progress_ = bf::runGame(*state_, machine, *this);
            // Skipped when --frames stopped the replay early: with 100 complete frames recorded,
            // --frames 40 leaves framesCompleted at 40. The run needs another observer to go on,
            // because beforeFrame of this one refuses frame 101.
            if (replay_ && !progress_.ended && progress_.framesCompleted == options_.replay->completeFrames() &&
                replay_->stoppedAfterItsLastFrame()) {
                // The recorded run was stopped in the middle of a frame: the replay plays into it
                // until the recording ends, and so stops where the run was stopped.
                struct IntoTheStop : bf::FrameObserver {
                    explicit IntoTheStop(bf::ReplayHost& host) : replay(host) { }
                    bool beforeFrame(int) override { return true; }
                    // A frame that comes to its end has played past the recording.
                    void afterFrame(int frame) override { replay.endFrame(frame); }
                    bf::ReplayHost& replay;
                } intoTheStop(*replay_);
                bf::playFrames(*state_, machine, intoTheStop, progress_);
            }
        } catch (const bf::RunError& e) {
            std::cerr << "brimfrost-run: " << e.what() << '\n';
            return 1;
        } catch (const bf::ReplayStop& stop) {
            if (stop.reason == bf::ReplayStop::Reason::diverged) {
                std::cerr << "brimfrost-run: " << bf::escapedInput(*options_.replayFile) << ": " << stop.what() << '\n';
                return 1;
            }
            // A stop that is not a divergence is no failure. The run counts as not ended, and
            // endDifference and endRun are told so.
            progress_.ended = false;
        }
        if (replay_) {
            // An empty string means the two ends agree; otherwise the run fails here, before the
            // end-of-run outputs and the timing line.
            const std::string difference = replay_->endDifference(progress_.ended);
            if (!difference.empty()) {
                std::cerr << "brimfrost-run: " << bf::escapedInput(*options_.replayFile) << ": " << difference << '\n';
                return 1;
            }
        }
        if (options_.replay && options_.replay->ending == bf::Recording::Ending::cutShort && !progress_.ended &&
            progress_.framesCompleted == options_.replay->completeFrames())
            std::cerr << "brimfrost-run: " << bf::escapedInput(*options_.replayFile)
                      << ": cut short; replayed to its last complete frame, " << options_.replay->completeFrames()
                      << '\n';
        if (recorder_) {
            recorder_->endRun(progress_.ended);
            // Asked after endRun, so that a failure at the close counts too. Passing it to
            // outputs_ instead of returning lets the title text and the end outputs still be
            // written.
            if (recorder_->failed())
                outputs_.fail(recorder_->problem());
        }
        writeTitleText();
        outputs_.atEnd(progress_, *state_, machine);
        if (options_.timing)
            std::cout << timing_.line() << '\n';
        return outputs_.failed() ? 1 : 0;
    }

    bool beforeFrame(int frame) override
    {
        if (frame > options_.frames)
            return false;
        // Started here and not in play(), so that what runGame does before frame 1 stays out of
        // the timing.
        if (frame == 1)
            timing_.start();
        headless_.startFrame(frame);
        return true;
    }

    void afterFrame(int frame) override
    {
        // Kept here although runGame returns its progress as well: when a ReplayStop leaves
        // runGame, that result is never assigned, and play() still compares this count with the
        // recording's.
        progress_.framesCompleted = frame;
        // The time is taken before this frame's recording and outputs. Those of the last frame
        // therefore stay out of the total, while those of earlier frames are in it.
        timing_.frameDone(state_->frameTime);
        if (replay_)
            replay_->endFrame(frame);
        if (recorder_)
            recorder_->endFrame(frame);
        outputs_.afterFrame(frame, *state_, *machine_);
    }

private:
    void writeTitleText()
    {
        if (!options_.titleTextFile)
            return;
        std::string text;
        for (const std::string& row : headless_.textScreenShown())
            text += row + '\n';
        outputs_.writeFile(*options_.titleTextFile, text);
    }

    // A reference, so the options must outlive the Run, as main's do.
    const bf::RunOptions& options_;
    bf::HeadlessHost headless_;
    std::unique_ptr<bf::ReplayHost> replay_;
    std::unique_ptr<bf::RecordingHost> recorder_;
    bf::Machine* machine_ = nullptr;
    std::unique_ptr<bf::GameState> state_;
    bf::GameProgress progress_;
    bf::RunOutputs outputs_;
    bf::RunTiming timing_;
};

}  // namespace

int main(int argc, char** argv)
{
    const std::vector<std::string> arguments(argv + 1, argv + argc);
    std::string error;
    const auto options = bf::parseRunOptions(arguments, error);
    if (!options) {
        std::cerr << "brimfrost-run: " << error << '\n';
        return EXIT_BAD_USAGE;
    }
    if (options->help) {
        std::cout << bf::runUsage();
        return bf::exitAfterStandardOutput("brimfrost-run", 0);
    }
    if (options->version) {
        std::cout << "brimfrost-run " << BRIMFROST_VERSION << '\n';
        return bf::exitAfterStandardOutput("brimfrost-run", 0);
    }
    return bf::exitAfterStandardOutput("brimfrost-run", Run(*options).play());
}
