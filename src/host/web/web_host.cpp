#include "host/web/web_host.h"

#include "core/game_keys.h"
#include "host/web/web_gamepad.h"
#include "host/web/web_key_map.h"
#include "machine/console.h"
#include "machine/text_screen.h"
#include "machine/vga_palette.h"

#include <emscripten/em_js.h>
#include <emscripten/emscripten.h>
#include <emscripten/html5.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <string>
#include <utility>

// The bodies of EM_JS are the page's script, not C++: clang-format would break them.
// clang-format off
// The page's side of the host, in the page's own terms.

// Seconds since local midnight, to a few microseconds.
EM_JS(double, web_local_seconds, (), {
    const now = performance.timeOrigin + performance.now();
    const day = new Date(now);
    return day.getHours() * 3600 + day.getMinutes() * 60 + day.getSeconds() + (now % 1000) / 1000;
});

// Draws width x height RGBA pixels onto the canvas, which takes that size; the page's script may
// set Module.brimfrostShown() to enlarge each new picture for the screen.
EM_JS(void, web_show_pixels, (const void* pixels, int width, int height), {
    const canvas = document.getElementById("screen");
    if (canvas.width != width || canvas.height != height) {
        canvas.width = width;
        canvas.height = height;
    }
    const bytes = new Uint8ClampedArray(HEAPU8.buffer, pixels, width * height * 4);
    canvas.getContext("2d").putImageData(new ImageData(bytes, width, height), 0, 0);
    if (Module.brimfrostShown)
        Module.brimfrostShown();
});

// The text screen's characters for those who cannot see the canvas (and for tests).
EM_JS(void, web_show_text, (const char* text), {
    const screenText = document.getElementById("screen-text");
    if (screenText)
        screenText.textContent = UTF8ToString(text);
});

EM_JS(void, web_show_paused, (bool paused), {
    if (Module.brimfrostPaused)
        Module.brimfrostPaused(paused);
});

EM_JS(bool, web_screen_focused, (),
    { return document.activeElement === document.getElementById("screen") && document.hasFocus(); });

EM_JS(void, web_focus_screen, (), { document.getElementById("screen").focus({preventScroll : true}); });

// Whether a key pressed now belongs to the game: the canvas has the focus, or nothing on the page
// has it, in which case the canvas takes it.
EM_JS(bool, web_key_for_game, (), {
    const canvas = document.getElementById("screen");
    const active = document.activeElement;
    if (active === canvas)
        return true;
    if (active && active !== document.body)
        return false;
    canvas.focus({preventScroll : true});
    return true;
});

// Browsers let a page sound only after a key or touch: each one gives the audio a chance to start.
EM_JS(void, web_start_audio, (), {
    const AudioContext = window.AudioContext || window.webkitAudioContext;
    if (!AudioContext)
        return;
    if (!Module.brimfrostAudio)
        Module.brimfrostAudio = new AudioContext();
    if (Module.brimfrostAudio.state === "suspended")
        Module.brimfrostAudio.resume();
});

// The wave rises from silence over its first 2 ms and falls back over its last, along a raised
// cosine as the desktop's does, so that it neither starts nor stops with a click.
EM_JS(void, web_play_tone, (int frequency, double seconds), {
    const audio = Module.brimfrostAudio;
    const level = 0.15 * (Module.brimfrostVolume ?? 1);
    if (!audio || audio.state !== "running" || frequency <= 0 || !(level > 0))
        return;
    const wave = audio.createOscillator();
    wave.type = "square";
    wave.frequency.value = frequency;
    const volume = audio.createGain();
    const edge = Math.min(0.002, seconds / 2);
    const rise = new Float32Array(16);
    for (let i = 0; i < rise.length; ++i)
        rise[i] = level * (0.5 - 0.5 * Math.cos(Math.PI * i / (rise.length - 1)));
    const start = audio.currentTime;
    volume.gain.setValueAtTime(0, start);
    volume.gain.setValueCurveAtTime(rise, start, edge);
    volume.gain.setValueCurveAtTime(rise.slice().reverse(), start + seconds - edge, edge);
    wave.connect(volume).connect(audio.destination);
    wave.start(start);
    wave.stop(start + seconds);
});

// Whether the point (in the page's CSS pixels) lies on the pad's button `selector`.
EM_JS(bool, web_point_on, (const char* selector, double x, double y), {
    const element = document.elementFromPoint(x, y);
    return !!element && element.closest(".pad-key") === document.querySelector(UTF8ToString(selector));
});

EM_JS(void, web_show_held, (const char* selector, bool held), {
    document.querySelector(UTF8ToString(selector)).classList.toggle("held", held);
});

EM_ASYNC_JS(void, web_next_animation_frame, (), { await new Promise(requestAnimationFrame); });
// clang-format on

namespace bf {

namespace {

constexpr int SCREEN_WIDTH = 320;
constexpr int SCREEN_HEIGHT = 200;
constexpr double SECONDS_PER_DAY = 86400.0;
constexpr double TICKS_PER_SECOND = 18.2;

constexpr uint8_t PREFIX = 0xE0;
constexpr uint8_t RELEASE = 0x80;
constexpr uint16_t ENTER = 0x1C;

const char* const SCREEN = "#screen";
const char* const PAD = "#pad";

// The touch pad: a button for each of the game's keys, by its id in the page.
struct PadButton {
    const char* selector;
    uint16_t code;
};
constexpr std::array<PadButton, WebHost::PAD_BUTTON_COUNT> PAD_BUTTONS = {{
    {"#pad-up", WEB_EXTENDED_KEY | KEY_UP},
    {"#pad-down", WEB_EXTENDED_KEY | KEY_DOWN},
    {"#pad-left", WEB_EXTENDED_KEY | KEY_LEFT},
    {"#pad-right", WEB_EXTENDED_KEY | KEY_RIGHT},
    {"#pad-fire", KEY_CTRL},
    {"#pad-strafe", KEY_ALT},
    {"#pad-1", KEY_ONE},
    {"#pad-2", KEY_TWO},
    {"#pad-cheat", KEY_J},
    {"#pad-esc", KEY_ESC},
}};

// A key's place in the held tables: its make code, + 128 for the keys with the 0xE0 prefix.
std::size_t heldIndex(uint16_t code) { return (code & 0x7F) + ((code & WEB_EXTENDED_KEY) != 0 ? 128 : 0); }

uint16_t codeOfHeldIndex(std::size_t index)
{
    return static_cast<uint16_t>(index >= 128 ? (WEB_EXTENDED_KEY | (index - 128)) : index);
}

// A button of the pad lit while held, dark again when let go.
void showPadHeld(uint16_t code, bool held)
{
    for (const PadButton& button : PAD_BUTTONS)
        if (button.code == code)
            web_show_held(button.selector, held);
}

WebHost& hostOf(void* userData) { return *static_cast<WebHost*>(userData); }

EM_BOOL onKeyDown(int, const EmscriptenKeyboardEvent* event, void* host)
{
    web_start_audio();
    return hostOf(host).keyEvent(event->code, true);
}

EM_BOOL onKeyUp(int, const EmscriptenKeyboardEvent* event, void* host)
{
    return hostOf(host).keyEvent(event->code, false);
}

// The pad's button under a point, or -1 for none.
int padButtonAt(double x, double y)
{
    for (std::size_t i = 0; i < PAD_BUTTONS.size(); ++i)
        if (web_point_on(PAD_BUTTONS[i].selector, x, y))
            return static_cast<int>(i);
    return -1;
}

// Each touch that began, moved or ended on the pad, with the button now under it: a finger that
// slides from one button to another lets go of the first and presses the second. The browser's
// own handling of the touch (scrolling, zooming, a click, moving the focus) is suppressed, so the
// canvas takes the focus here: without it the game would pause.
EM_BOOL onPadTouch(int eventType, const EmscriptenTouchEvent* event, void* host)
{
    web_start_audio();
    if (eventType == EMSCRIPTEN_EVENT_TOUCHSTART)
        web_focus_screen();
    const bool lifted = eventType == EMSCRIPTEN_EVENT_TOUCHEND || eventType == EMSCRIPTEN_EVENT_TOUCHCANCEL;
    for (int i = 0; i < event->numTouches; ++i) {
        const EmscriptenTouchPoint& point = event->touches[i];
        if (!point.isChanged)
            continue;
        const int button =
            lifted ? -1 : padButtonAt(static_cast<double>(point.clientX), static_cast<double>(point.clientY));
        hostOf(host).padTouch(
            point.identifier, button < 0 ? uint16_t{0} : PAD_BUTTONS[static_cast<std::size_t>(button)].code);
    }
    return EM_TRUE;
}

// A press on the picture: at the title, the key the title asks for. A touch's own mouse events
// are suppressed, so that a tap counts once; the touch gives the canvas the focus itself.
EM_BOOL onScreenTouch(int, const EmscriptenTouchEvent*, void* host)
{
    web_start_audio();
    hostOf(host).screenPressed();
    return EM_TRUE;
}

// Phones let a page sound from a touch's end, not its start; with the touch's mouse events
// suppressed this is the tap's last chance to start the audio.
EM_BOOL onScreenTouchEnd(int, const EmscriptenTouchEvent*, void*)
{
    web_start_audio();
    return EM_TRUE;
}

EM_BOOL onMouseDown(int, const EmscriptenMouseEvent* event, void* host)
{
    web_start_audio();
    if (event->button == 0)
        hostOf(host).screenPressed();
    return EM_FALSE;  // the browser still focuses the canvas
}

EM_BOOL onFocus(int, const EmscriptenFocusEvent*, void* host)
{
    hostOf(host).focusChanged(true);
    return EM_FALSE;
}

EM_BOOL onBlur(int, const EmscriptenFocusEvent*, void* host)
{
    hostOf(host).focusChanged(false);
    return EM_FALSE;
}

EM_BOOL onVisibilityChange(int, const EmscriptenVisibilityChangeEvent* event, void* host)
{
    hostOf(host).visibilityChanged(event->hidden != 0);
    return EM_FALSE;
}

}  // namespace

WebHost::WebHost(Host* script) : script_(script)
{
    for (int index = 0; index < 256; ++index) {
        const Rgb colour = vgaColour(index);
        palette_[static_cast<std::size_t>(index)] =
            0xFF000000u | (uint32_t{colour.b} << 16) | (uint32_t{colour.g} << 8) | colour.r;
    }
    pixels_.resize(std::size_t{TEXT_SCREEN_WIDTH} * TEXT_SCREEN_HEIGHT);
    focused_ = web_screen_focused();

    emscripten_set_focus_callback(SCREEN, this, EM_FALSE, onFocus);
    emscripten_set_blur_callback(SCREEN, this, EM_FALSE, onBlur);
    emscripten_set_mousedown_callback(SCREEN, this, EM_FALSE, onMouseDown);
    emscripten_set_touchstart_callback(SCREEN, this, EM_FALSE, onScreenTouch);
    emscripten_set_touchend_callback(SCREEN, this, EM_FALSE, onScreenTouchEnd);
    if (script_)
        return;
    emscripten_set_visibilitychange_callback(this, EM_FALSE, onVisibilityChange);
    emscripten_set_keydown_callback(EMSCRIPTEN_EVENT_TARGET_DOCUMENT, this, EM_FALSE, onKeyDown);
    emscripten_set_keyup_callback(EMSCRIPTEN_EVENT_TARGET_DOCUMENT, this, EM_FALSE, onKeyUp);
    emscripten_set_touchstart_callback(PAD, this, EM_FALSE, onPadTouch);
    emscripten_set_touchmove_callback(PAD, this, EM_FALSE, onPadTouch);
    emscripten_set_touchend_callback(PAD, this, EM_FALSE, onPadTouch);
    emscripten_set_touchcancel_callback(PAD, this, EM_FALSE, onPadTouch);
}

WebHost::~WebHost() { emscripten_html5_remove_all_event_listeners(); }

float WebHost::clock()
{
    if (script_)
        return script_->clock();
    // The time the game stood still is taken off, so that for the game none of it passed; while
    // it is away the clock stands at the moment it left.
    const double stillMilliseconds = pausedMilliseconds_ + (away_ ? emscripten_get_now() - awayStart_ : 0.0);
    double seconds = std::fmod(web_local_seconds() - stillMilliseconds / 1000.0, SECONDS_PER_DAY);
    if (seconds < 0)
        seconds += SECONDS_PER_DAY;
    const auto reading = static_cast<float>(seconds);
    // The last moments before midnight can round up to a full day, which is midnight again.
    return reading >= 86400.0f ? 0.0f : reading;
}

void WebHost::tone(int frequency, int ticks)
{
    if (ticks <= 0)
        return;
    const double seconds = ticks / TICKS_PER_SECOND;
    if (!script_) {
        while (emscripten_get_now() < toneEnd_)
            idle();
        toneEnd_ = emscripten_get_now() + seconds * 1000.0;
    }
    web_play_tone(frequency, seconds);
}

void WebHost::present(const Screen& screen)
{
    if (screen.graphicsMode) {
        drawGraphics(screen);
        if (textShown_)
            web_show_text("");
        textShown_ = false;
    } else {
        drawText(screen);
        textShown_ = true;
    }
    if (script_)
        script_->present(screen);
    if (!screen.graphicsMode)
        return;
    waitForAnimationFrame();
    if (script_ || !paused())
        return;
    leave();
    web_show_paused(true);
    while (paused()) {
        waitForAnimationFrame();
        pollGamepads(true);
    }
    web_show_paused(false);
}

void WebHost::idle()
{
    if (script_) {
        script_->idle();
        return;
    }
    const double start = emscripten_get_now();
    emscripten_sleep(1);
    yieldedMilliseconds_ += emscripten_get_now() - start;
}

std::size_t WebHost::takeKeyBytes(std::span<uint8_t> bytes)
{
    if (script_)
        return script_->takeKeyBytes(bytes);
    pollGamepads(false);
    const std::size_t count = std::min(keyByteCount_, bytes.size());
    std::copy_n(keyBytes_.begin(), count, bytes.begin());
    std::copy(keyBytes_.begin() + static_cast<std::ptrdiff_t>(count),
        keyBytes_.begin() + static_cast<std::ptrdiff_t>(keyByteCount_), keyBytes_.begin());
    keyByteCount_ -= count;
    return count;
}

// Key repeats arrive as presses again, as the PC's typematic sent the make code again. The
// browser keeps the function keys and Tab (leaving the page) for itself.
bool WebHost::keyEvent(std::string_view code, bool pressed)
{
    const uint16_t setOne = setOneCodeOfDomCode(code);
    if (setOne == 0 || !web_key_for_game())
        return false;
    const bool browserKeeps = code == "Tab" || (code.size() >= 2 && code[0] == 'F' && code[1] >= '1' && code[1] <= '9');
    // A key goes on after a controller's pause, as a click does after the focus was lost; the
    // game never sees it.
    if (playerPaused_) {
        if (pressed && !browserKeeps) {
            playerPaused_ = false;
            comeBackIfFree();
        }
        return !browserKeeps;
    }
    queueKey(setOne, pressed);
    keyHeld_[heldIndex(setOne)] = pressed;
    return !browserKeeps;
}

void WebHost::padTouch(int touch, uint16_t code)
{
    auto finger = std::find_if(
        fingers_.begin(), fingers_.end(), [touch](const Finger& f) { return f.code != 0 && f.touch == touch; });
    if (finger == fingers_.end()) {
        if (code == 0)
            return;
        // More fingers than the table holds: the extra ones press nothing.
        finger = std::find_if(fingers_.begin(), fingers_.end(), [](const Finger& f) { return f.code == 0; });
        if (finger == fingers_.end())
            return;
    }
    if (finger->code == code)
        return;
    if (finger->code != 0) {
        int& touches = padTouches_[heldIndex(finger->code)];
        if (touches > 0 && --touches == 0) {
            queueKey(finger->code, false);
            showPadHeld(finger->code, false);
        }
    }
    if (code != 0 && ++padTouches_[heldIndex(code)] == 1) {
        queueKey(code, true);
        showPadHeld(code, true);
    }
    *finger = {touch, code};
}

void WebHost::screenPressed()
{
    web_focus_screen();
    if (script_ || !textShown_)
        return;
    queueKey(ENTER, true);
    queueKey(ENTER, false);
}

void WebHost::focusChanged(bool focused)
{
    focused_ = focused;
    if (focused)
        comeBackIfFree();
    else
        leave();
}

void WebHost::visibilityChanged(bool hidden)
{
    hidden_ = hidden;
    if (hidden)
        leave();
    else
        comeBackIfFree();
}

// The time away is counted from the first reason to pause, even one that comes while the game
// waits for an animation frame (which a hidden page does not give), so that none of it reaches
// the game's clock whether or not a frame saw the pause.
void WebHost::leave()
{
    releaseHeldKeys();
    if (away_)
        return;
    away_ = true;
    awayStart_ = emscripten_get_now();
}

void WebHost::comeBackIfFree()
{
    if (!away_ || paused())
        return;
    away_ = false;
    pausedMilliseconds_ += emscripten_get_now() - awayStart_;
}

// The Gamepad API is read, not told: once every few milliseconds is as often as a frame needs.
// A controller gone from the list lets go of all it held.
void WebHost::pollGamepads(bool startOnly)
{
    constexpr double POLL_MILLISECONDS = 4.0;
    const double now = emscripten_get_now();
    if (now - lastGamepadPoll_ < POLL_MILLISECONDS && !startOnly)
        return;
    lastGamepadPoll_ = now;
    if (emscripten_sample_gamepad_data() != EMSCRIPTEN_RESULT_SUCCESS)
        return;
    std::array<bool, 256> held{};
    bool startPressed = false;
    const int listed = emscripten_get_num_gamepads();
    for (std::size_t i = 0; i < gamepads_.size(); ++i) {
        GamepadSeen& seen = gamepads_[i];
        EmscriptenGamepadEvent pad{};
        if (static_cast<int>(i) >= listed ||
            emscripten_get_gamepad_status(static_cast<int>(i), &pad) != EMSCRIPTEN_RESULT_SUCCESS || !pad.connected ||
            std::strcmp(pad.mapping, "standard") != 0) {
            seen = {};
            continue;
        }
        const bool start = GAMEPAD_START < pad.numButtons && pad.digitalButton[GAMEPAD_START] != 0;
        startPressed = startPressed || (start && !seen.start);
        seen.start = start;
        for (int button = 0; button < pad.numButtons && button < 64; ++button)
            if (const uint16_t code = gamepadButtonKey(button); code != 0 && pad.digitalButton[button] != 0)
                held[heldIndex(code)] = true;
        for (int axis = 0; axis < 2 && axis < pad.numAxes; ++axis) {
            int& direction = seen.stick[static_cast<std::size_t>(axis)];
            direction = gamepadStickDirection(direction, pad.axis[axis]);
            if (direction != 0)
                held[heldIndex(gamepadStickKey(axis, direction))] = true;
        }
    }
    bool pressedAnew = startPressed;
    for (std::size_t index = 0; index < held.size(); ++index)
        pressedAnew = pressedAnew || (held[index] && !gamepadHeld_[index]);
    // A press takes the focus for the game where nothing else on the page has it, as a key does;
    // the buttons still held then reach the game at the next reading.
    if (pressedAnew && !focused_ && web_key_for_game())
        return;
    // Start pauses a game, not the title.
    if (startPressed && !textShown_) {
        playerPaused_ = !playerPaused_;
        if (playerPaused_)
            leave();
        else
            comeBackIfFree();
    }
    if (startOnly || paused())
        return;
    // At the title the south button is Enter, as a tap on the screen is: Ctrl alone is no key there.
    if (textShown_) {
        const std::size_t fire = heldIndex(KEY_CTRL);
        if (held[fire] && !gamepadHeld_[fire]) {
            queueKey(ENTER, true);
            queueKey(ENTER, false);
        }
        gamepadHeld_ = held;
        return;
    }
    for (std::size_t index = 0; index < held.size(); ++index)
        if (held[index] != gamepadHeld_[index])
            queueKey(codeOfHeldIndex(index), held[index]);
    gamepadHeld_ = held;
}

void WebHost::queueKey(uint16_t code, bool pressed)
{
    if ((code & WEB_EXTENDED_KEY) != 0)
        queueByte(PREFIX);
    const auto makeCode = static_cast<uint8_t>(code & 0xFF);
    queueByte(pressed ? makeCode : static_cast<uint8_t>(makeCode | RELEASE));
}

void WebHost::queueByte(uint8_t byte)
{
    if (keyByteCount_ < keyBytes_.size())
        keyBytes_[keyByteCount_++] = byte;
}

// What is held when the game pauses is let go, as no key-up may come for it.
void WebHost::releaseHeldKeys()
{
    for (std::size_t index = 0; index < keyHeld_.size(); ++index) {
        if (keyHeld_[index] || padTouches_[index] > 0 || gamepadHeld_[index])
            queueKey(codeOfHeldIndex(index), false);
        if (padTouches_[index] > 0)
            showPadHeld(codeOfHeldIndex(index), false);
        keyHeld_[index] = false;
        padTouches_[index] = 0;
        gamepadHeld_[index] = false;
    }
    fingers_.fill({});
}

void WebHost::waitForAnimationFrame()
{
    const double start = emscripten_get_now();
    web_next_animation_frame();
    yieldedMilliseconds_ += emscripten_get_now() - start;
}

void WebHost::drawGraphics(const Screen& screen)
{
    const std::size_t count = std::size_t{SCREEN_WIDTH} * SCREEN_HEIGHT;
    for (std::size_t i = 0; i < count && i < screen.pixels.size(); ++i)
        pixels_[i] = palette_[screen.pixels[i]];
    web_show_pixels(pixels_.data(), SCREEN_WIDTH, SCREEN_HEIGHT);
}

void WebHost::drawText(const Screen& screen)
{
    const Console& text = *screen.text;
    std::array<uint8_t, TEXT_SCREEN_WIDTH> indices{};
    for (int y = 0; y < TEXT_SCREEN_HEIGHT; ++y) {
        textScreenRow(text, y, indices);
        uint32_t* pixel = pixels_.data() + static_cast<std::size_t>(y) * TEXT_SCREEN_WIDTH;
        for (const uint8_t index : indices)
            *pixel++ = palette_[index];
    }
    std::string characters;
    for (int row = 1; row <= std::min(text.rows(), Console::MAX_ROWS); ++row) {
        std::string line = text.rowText(row);
        line.erase(line.find_last_not_of(' ') + 1);
        characters += line + '\n';
    }
    web_show_pixels(pixels_.data(), TEXT_SCREEN_WIDTH, TEXT_SCREEN_HEIGHT);
    web_show_text(characters.c_str());
}

}  // namespace bf
