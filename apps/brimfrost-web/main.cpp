// The web page's program: the game on the browser host, simply the game or, with the page's query
// options, a repeatable run of it as brimfrost-run plays it. It tells the page how far the game
// has come, for window.brimfrost.
#include "page_options.h"

#include "core/game_state.h"
#include "core/numbers.h"
#include "game/frame_loop.h"
#include "host/headless/headless_host.h"
#include "host/web/web_host.h"
#include "machine/machine.h"

#include <emscripten/em_js.h>
#include <emscripten/emscripten.h>

#include <cstdlib>
#include <memory>
#include <optional>
#include <string>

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

// What the summary line of brimfrost-run says, as it stands; the page's window.brimfrost shows it.
EM_JS(void, page_report,
    (int frame, const char* outcome, int kills, int health, const char* message, int tones, double scriptMilliseconds),
    {
        if (Module.brimfrostReport)
            Module.brimfrostReport({
                frame : frame,
                outcome : UTF8ToString(outcome),
                kills : kills,
                health : health,
                message : message ? UTF8ToString(message) : null,
                tones : tones,
                scriptMsPerFrame : scriptMilliseconds
            });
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
        queryParameter("frames")};
}

// The run as the page sees it: frames up to the limit, the script's keys before each one, and
// the time each frame took the script, without the time the browser had meanwhile.
class PageRun : public bf::FrameObserver {
public:
    PageRun(const bf::PageOptions& options, bf::WebHost& host, bf::HeadlessHost* script) :
        frames_(options.frames), host_(host), script_(script), machine_(host), state_(std::make_unique<bf::GameState>())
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
        }
        ended_ = progress.ended;
        report(ended_ ? bf::closingMessage(*state_) : nullptr);
    }

    bool beforeFrame(int frame) override
    {
        if (frames_ > 0 && frame > frames_)
            return false;
        // The script's bytes up to this frame become pending, as brimfrost-run has them.
        if (script_ != nullptr)
            script_->startFrame(frame);
        frameStart_ = emscripten_get_now() - host_.yieldedMilliseconds();
        return true;
    }

    void afterFrame(int frame) override
    {
        scriptMilliseconds_ += emscripten_get_now() - host_.yieldedMilliseconds() - frameStart_;
        framesCompleted_ = frame;
        report(nullptr);
    }

private:
    void report(const char* message)
    {
        const char* outcome = !ended_ ? "running" : bf::gameWon(*state_) ? "won" : "lost";
        const double perFrame = framesCompleted_ > 0 ? scriptMilliseconds_ / framesCompleted_ : 0.0;
        page_report(
            framesCompleted_, outcome, state_->kills, state_->health, message, machine_.tonesRequested(), perFrame);
    }

    int frames_;
    bf::WebHost& host_;
    bf::HeadlessHost* script_;
    bf::Machine machine_;
    std::unique_ptr<bf::GameState> state_;
    int framesCompleted_ = 0;
    bool ended_ = false;
    double frameStart_ = 0.0;
    double scriptMilliseconds_ = 0.0;
};

}  // namespace

int main()
{
    std::string error;
    const std::optional<bf::PageOptions> options = bf::parsePageOptions(readQuery(), error);
    if (!options) {
        page_problem(("in the address, " + error).c_str());
        return 0;
    }
    std::unique_ptr<bf::HeadlessHost> script;
    if (options->deterministic)
        script = std::make_unique<bf::HeadlessHost>(options->clock, options->dt, options->titleKey, options->input);
    bf::WebHost host(script.get());
    PageRun(*options, host, script.get()).play();
    return 0;
}
