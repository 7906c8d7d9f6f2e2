// The web page's program: the game on the browser host, simply the game or, with the page's query
// options, a repeatable run of it as brimfrost-run plays it; or a recording played back. Every
// game played is recorded, in brimfrost-run's format, to RECORDING_PATH in Emscripten's memory
// file system, where the page takes it for its download. It tells the page how far the game has
// come, for window.brimfrost.
#include "page_host.h"
#include "page_options.h"

#include "core/game_state.h"
#include "core/numbers.h"
#include "game/frame_loop.h"
#include "host/headless/headless_host.h"
#include "host/replay/recording.h"
#include "host/replay/recording_host.h"
#include "host/web/web_host.h"
#include "machine/machine.h"

#include <emscripten/em_js.h>
#include <emscripten/emscripten.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// The bodies of EM_JS are the page's script, not C++: clang-format would break them.
// clang-format off
// The option `name` of the page's address, decoded (to be freed), or null without one: from the
// query, or else from the fragment, which never reaches a server and so may hold a long script.
EM_JS(char*, page_query_parameter, (const char* name), {
    const key = UTF8ToString(name);
    const value = new URLSearchParams(location.search).get(key) ?? new URLSearchParams(location.hash.slice(1)).get(key);
    if (value === null)
        return 0;
    const size = lengthBytesUTF8(value) + 1;
    const text = _malloc(size);
    stringToUTF8(value, text, size);
    return text;
});

// What the summary line of brimfrost-run says, as it stands, and the game's own frames-a-second
// counter; the page's window.brimfrost shows them. replay: null for a game played here, else how
// the replay stands ("playing", "exact", or where its end differs from the recording's).
EM_JS(void, page_report,
    (int frame, const char* outcome, int kills, int health, const char* message, int tones, int fps,
        double scriptMilliseconds, const char* replay),
    {
        if (Module.brimfrostReport)
            Module.brimfrostReport({
                frame : frame,
                outcome : UTF8ToString(outcome),
                kills : kills,
                health : health,
                message : message ? UTF8ToString(message) : null,
                tones : tones,
                fps : fps,
                scriptMsPerFrame : scriptMilliseconds,
                replay : replay ? UTF8ToString(replay) : null
            });
    });

// The recording the page holds for playing (dropped, or fetched for replay=), handed over once:
// its bytes, to be freed, with their count; null while it holds none.
EM_JS(uint8_t*, page_take_replay, (size_t* size), {
    const bytes = Module.brimfrostReplayBytes;
    if (bytes == null)
        return 0;
    Module.brimfrostReplayBytes = null;
    const copy = _malloc(Math.max(bytes.length, 1));
    HEAPU8.set(bytes, copy);
    HEAPU32[size >> 2] = bytes.length;
    return copy;
});

EM_JS(void, page_problem, (const char* text), {
    if (Module.brimfrostProblem)
        Module.brimfrostProblem(UTF8ToString(text));
});

// clang-format on

namespace {

std::optional<std::string> queryParameter(const char* name)
{
    char* value = page_query_parameter(name);
    if (value == nullptr)
        return std::nullopt;
    std::string text(value);
    std::free(value);
    return text;
}

bf::PageQuery readQuery()
{
    return {queryParameter("clock"), queryParameter("dt"), queryParameter("title"), queryParameter("input"),
        queryParameter("frames"), queryParameter("replay")};
}

constexpr const char* RECORDING_PATH = "/brimfrost.rec";
// How often the page, with no game running, looks whether a recording was dropped.
constexpr int DROP_POLL_MILLISECONDS = 100;

// The hosts of one run: the browser's, under the recording of the game played, or over the replay
// of a recording; and the page's on top.
struct PageHosts {
    std::unique_ptr<bf::HeadlessHost> script;  // the repeatable mode's clock and keys
    std::unique_ptr<bf::ReplayHost> replay;
    std::unique_ptr<bf::WebHost> web;
    std::unique_ptr<bf::RecordingHost> recorder;
    std::unique_ptr<bf::PageHost> page;
};

// The run as the page sees it: frames up to the limit, the script's keys before each one, and
// the time each frame took the script, without the time the browser had meanwhile.
class PageRun : public bf::FrameObserver {
public:
    PageRun(int frames, PageHosts& hosts) :
        frames_(frames), hosts_(hosts), machine_(*hosts.page), state_(std::make_unique<bf::GameState>())
    {
    }

    void play()
    {
        report(nullptr);
        bf::GameProgress progress;
        try {
            progress = bf::runGame(*state_, machine_, *this);
        } catch (const bf::RunError& error) {
            page_problem(error.what());
            return;
        } catch (const bf::ReplayStop& stop) {
            page_problem(("the recording, at frame " + std::to_string(stop.frame) + ": " + stop.what()).c_str());
            return;
        }
        ended_ = progress.ended;
        hosts_.page->showLast(machine_.screen());
        if (hosts_.recorder)
            hosts_.recorder->endRun(ended_);
        if (hosts_.replay) {
            const std::string difference = hosts_.replay->endDifference(ended_);
            replay_ = difference.empty() ? "exact" : difference;
        }
        report(ended_ ? bf::closingMessage(*state_) : nullptr);
    }

    bool beforeFrame(int frame) override
    {
        if (frames_ > 0 && frame > frames_)
            return false;
        // The script's bytes up to this frame become pending, as brimfrost-run has them.
        if (hosts_.script)
            hosts_.script->startFrame(frame);
        frameStart_ = emscripten_get_now() - hosts_.web->yieldedMilliseconds();
        return true;
    }

    void afterFrame(int frame) override
    {
        scriptMilliseconds_ += emscripten_get_now() - hosts_.web->yieldedMilliseconds() - frameStart_;
        framesCompleted_ = frame;
        if (hosts_.replay)
            hosts_.replay->endFrame(frame);
        if (hosts_.recorder)
            hosts_.recorder->endFrame(frame);
        report(nullptr);
    }

private:
    void report(const char* message)
    {
        const char* outcome = !ended_ ? "running" : bf::gameWon(*state_) ? "won" : "lost";
        const double perFrame = framesCompleted_ > 0 ? scriptMilliseconds_ / framesCompleted_ : 0.0;
        page_report(framesCompleted_, outcome, state_->kills, state_->health, message, machine_.tonesRequested(),
            state_->framesPerSecond, perFrame, hosts_.replay ? replay_.c_str() : nullptr);
    }

    int frames_;
    PageHosts& hosts_;
    bf::Machine machine_;
    std::unique_ptr<bf::GameState> state_;
    int framesCompleted_ = 0;
    bool ended_ = false;
    double frameStart_ = 0.0;
    double scriptMilliseconds_ = 0.0;
    std::string replay_ = "playing";
};

// A game on the browser's host, recorded; false when a recording dropped on the page ended it.
bool playGame(const bf::PageOptions& options)
{
    PageHosts hosts;
    if (options.deterministic)
        hosts.script = std::make_unique<bf::HeadlessHost>(options.clock, options.dt, options.titleKey, options.input);
    hosts.web = std::make_unique<bf::WebHost>(hosts.script.get());
    std::string problem;
    hosts.recorder = bf::RecordingHost::open(*hosts.web, RECORDING_PATH, problem);
    // The game is the page's first business: it plays on unrecorded.
    if (!hosts.recorder)
        std::fprintf(stderr, "the game is not recorded: %s\n", problem.c_str());
    hosts.page =
        std::make_unique<bf::PageHost>(hosts.recorder ? static_cast<bf::Host&>(*hosts.recorder) : *hosts.web, nullptr);
    try {
        PageRun(options.frames, hosts).play();
    } catch (const bf::ReplayDropped&) {
        return false;
    }
    return true;
}

// A recording played back as brimfrost-run --replay plays it, the pictures on the page; false
// when another recording dropped on the page ended it.
bool playReplay(const bf::Recording& recording, int frames)
{
    PageHosts hosts;
    hosts.script = std::make_unique<bf::HeadlessHost>();
    hosts.replay = std::make_unique<bf::ReplayHost>(recording, *hosts.script);
    hosts.web = std::make_unique<bf::WebHost>(hosts.replay.get());
    hosts.page = std::make_unique<bf::PageHost>(*hosts.web, hosts.replay.get());
    // The headless host here only counts the pictures: its script is empty.
    const int recorded = recording.completeFrames();
    try {
        PageRun(frames > 0 ? std::min(frames, recorded) : recorded, hosts).play();
    } catch (const bf::ReplayDropped&) {
        return false;
    }
    return true;
}

// The recording the page holds, read through the format's checks: it came from outside.
bool takeRecording(bf::Recording& recording)
{
    std::size_t size = 0;
    uint8_t* bytes = page_take_replay(&size);
    const std::vector<uint8_t> held(bytes, bytes + size);
    std::free(bytes);
    std::string problem;
    if (bf::parseRecording(held, recording, problem))
        return true;
    page_problem(("the recording: " + problem).c_str());
    return false;
}

void waitForRecording()
{
    while (!bf::PageHost::replayWaiting())
        emscripten_sleep(DROP_POLL_MILLISECONDS);
}

}  // namespace

int main()
{
    std::string error;
    const std::optional<bf::PageOptions> options = bf::parsePageOptions(readQuery(), error);
    if (!options) {
        page_problem(("in the address, " + error).c_str());
        return 0;
    }
    // The address's game, or its replay once the page has fetched it; then each recording
    // dropped on the page, the address's frame limit applying to the first alone.
    bool finished = true;
    if (options->replay)
        waitForRecording();
    else
        finished = playGame(*options);
    int frames = options->frames;
    for (;;) {
        if (finished)
            waitForRecording();
        bf::Recording recording;
        finished = !takeRecording(recording) || playReplay(recording, frames);
        frames = 0;
    }
}
