#include "host/sdl_host.h"

#include "host/sdl_key_map.h"

#define SDL_MAIN_HANDLED
#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <ctime>
#include <thread>

namespace bf {

namespace {

using Clock = std::chrono::steady_clock;

// Where the display gives no vsync, frames are held at least this far apart (240 a second): an
// unpaced loop runs so fast that the game's per-frame rounding of the view angle stops all
// turning. A display that does sync at up to 240 Hz never waits here.
constexpr auto MIN_FRAME_INTERVAL = std::chrono::microseconds(1000000 / 240);
// During long waits the window is drawn again this often, so that it never looks hung.
constexpr auto REFRESH_INTERVAL = std::chrono::milliseconds(100);

constexpr double TICKS_PER_SECOND = 18.2;
constexpr int AUDIO_RATE = 44100;
constexpr int16_t TONE_AMPLITUDE = 6000;
// No more sound than this is queued for one tone; a longer tone still takes its full time.
constexpr int MAX_TONE_SECONDS = 10;

// The largest 4:3 area centred in an output of width x height pixels.
SDL_Rect fourByThreeArea(int width, int height)
{
    int areaWidth = width;
    int areaHeight = width * 3 / 4;
    if (areaHeight > height) {
        areaHeight = height;
        areaWidth = height * 4 / 3;
    }
    return SDL_Rect{(width - areaWidth) / 2, (height - areaHeight) / 2, areaWidth, areaHeight};
}

SDL_Texture* createScreenTexture(SDL_Renderer* renderer, int width, int height)
{
    SDL_Texture* texture =
        SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, width, height);
    if (texture != nullptr)
        SDL_SetTextureScaleMode(texture, SDL_ScaleModeNearest);
    return texture;
}

}  // namespace

std::unique_ptr<SdlHost> SdlHost::create(std::string& whyNot)
{
    std::unique_ptr<SdlHost> host(new SdlHost());
    if (!host->open(whyNot))
        return nullptr;
    return host;
}

SdlHost::~SdlHost() { close(); }

bool SdlHost::open(std::string& whyNot)
{
    SDL_SetMainReady();
    // Only drivers that show a window to someone. Left to itself SDL would fall back to its
    // offscreen driver and the game would play unseen. Wayland is tried only where a session of
    // it can exist, so that a machine without one prints no complaint of the Wayland library.
    // SDL_VIDEODRIVER in the environment still overrides this.
    std::string drivers = "x11,";
    if (SDL_getenv("WAYLAND_DISPLAY") != nullptr || SDL_getenv("XDG_RUNTIME_DIR") != nullptr)
        drivers += "wayland,";
    drivers += "KMSDRM";
    SDL_SetHint(SDL_HINT_VIDEODRIVER, drivers.c_str());
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        whyNot = SDL_GetError();
        return false;
    }
    videoStarted_ = true;

    window_ = SDL_CreateWindow("Brimfrost", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 960, 720,
        SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (window_ == nullptr) {
        whyNot = SDL_GetError();
        return false;
    }
    SDL_SetWindowMinimumSize(window_, 320, 240);

    renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_PRESENTVSYNC);
    if (renderer_ == nullptr)
        renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
    if (renderer_ == nullptr) {
        whyNot = SDL_GetError();
        return false;
    }

    graphicsTexture_ = createScreenTexture(renderer_, ScreenPixels::GRAPHICS_WIDTH, ScreenPixels::GRAPHICS_HEIGHT);
    textTexture_ = createScreenTexture(renderer_, ScreenPixels::TEXT_WIDTH, ScreenPixels::TEXT_HEIGHT);
    if (graphicsTexture_ == nullptr || textTexture_ == nullptr) {
        whyNot = SDL_GetError();
        return false;
    }

    // Keys arrive as scan codes; the system's keyboard routine makes the characters.
    SDL_StopTextInput();
    openAudio();
    return true;
}

void SdlHost::openAudio()
{
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0)
        return;
    audioStarted_ = true;
    SDL_AudioSpec wanted{};
    wanted.freq = AUDIO_RATE;
    wanted.format = AUDIO_S16SYS;
    wanted.channels = 1;
    wanted.samples = 512;
    SDL_AudioSpec obtained{};
    // No changes allowed: SDL converts to whatever the device takes.
    audioDevice_ = SDL_OpenAudioDevice(nullptr, 0, &wanted, &obtained, 0);
    if (audioDevice_ == 0)
        return;
    audioRate_ = wanted.freq;
    SDL_PauseAudioDevice(audioDevice_, 0);
}

void SdlHost::close()
{
    if (audioDevice_ != 0) {
        SDL_CloseAudioDevice(audioDevice_);
        audioDevice_ = 0;
    }
    if (textTexture_ != nullptr) {
        SDL_DestroyTexture(textTexture_);
        textTexture_ = nullptr;
    }
    if (graphicsTexture_ != nullptr) {
        SDL_DestroyTexture(graphicsTexture_);
        graphicsTexture_ = nullptr;
    }
    if (renderer_ != nullptr) {
        SDL_DestroyRenderer(renderer_);
        renderer_ = nullptr;
    }
    if (window_ != nullptr) {
        SDL_DestroyWindow(window_);
        window_ = nullptr;
    }
    if (audioStarted_ || videoStarted_) {
        audioStarted_ = false;
        videoStarted_ = false;
        SDL_Quit();
    }
}

float SdlHost::clock()
{
    using namespace std::chrono;
    const system_clock::time_point now = system_clock::now();
    const std::time_t wholeSeconds = system_clock::to_time_t(now);
    std::tm local{};
#ifdef _WIN32
    localtime_s(&local, &wholeSeconds);
#else
    localtime_r(&wholeSeconds, &local);
#endif
    const double fraction = duration<double>(now - system_clock::from_time_t(wholeSeconds)).count();
    const double seconds = local.tm_hour * 3600.0 + local.tm_min * 60.0 + local.tm_sec + fraction;
    const float reading = static_cast<float>(seconds);
    // The last moments before midnight can round up to a full day, which is midnight again.
    return reading >= 86400.0f ? 0.0f : reading;
}

void SdlHost::idle()
{
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
    pumpEvents();
    if (screen_.text != nullptr && Clock::now() - lastPresent_ >= REFRESH_INTERVAL)
        draw();
}

void SdlHost::tone(int frequency, int ticks)
{
    if (ticks <= 0)
        return;
    while (Clock::now() < toneEnd_)
        idle();

    const double seconds = ticks / TICKS_PER_SECOND;
    toneEnd_ = Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
    if (audioDevice_ == 0)
        return;

    const int64_t rate = audioRate_;
    const int64_t sampleCount =
        std::min<int64_t>(std::llround(seconds * static_cast<double>(rate)), MAX_TONE_SECONDS * rate);
    // Frequencies the samples cannot carry would only alias; they are beyond hearing anyway.
    const bool audible = frequency > 0 && frequency < rate / 2;
    constexpr int64_t CHUNK = 2048;
    std::array<int16_t, CHUNK> chunk{};
    for (int64_t first = 0; first < sampleCount; first += CHUNK) {
        const int64_t count = std::min(CHUNK, sampleCount - first);
        for (int64_t i = 0; i < count; ++i) {
            // Which half period of the wave sample first + i falls in.
            const int64_t halfPeriod = (first + i) * 2 * frequency / rate;
            const int16_t level = halfPeriod % 2 == 0 ? TONE_AMPLITUDE : -TONE_AMPLITUDE;
            chunk[static_cast<std::size_t>(i)] = audible ? level : int16_t{0};
        }
        SDL_QueueAudio(audioDevice_, chunk.data(), static_cast<Uint32>(count * 2));
    }
}

void SdlHost::present(const Screen& screen)
{
    screen_ = screen;
    draw();
    pumpEvents();
}

std::size_t SdlHost::takeKeyBytes(std::span<uint8_t> bytes)
{
    const std::size_t count = std::min(keyByteCount_, bytes.size());
    std::copy_n(keyBytes_.begin(), count, bytes.begin());
    std::copy(keyBytes_.begin() + static_cast<std::ptrdiff_t>(count),
        keyBytes_.begin() + static_cast<std::ptrdiff_t>(keyByteCount_), keyBytes_.begin());
    keyByteCount_ -= count;
    return count;
}

void SdlHost::pumpEvents()
{
    SDL_Event event;
    while (SDL_PollEvent(&event) != 0) {
        switch (event.type) {
        case SDL_QUIT: close(); std::exit(0);
        case SDL_KEYDOWN: queueKey(event.key.keysym.scancode, true); break;
        case SDL_KEYUP: queueKey(event.key.keysym.scancode, false); break;
        case SDL_WINDOWEVENT:
            switch (event.window.event) {
            case SDL_WINDOWEVENT_EXPOSED:
            case SDL_WINDOWEVENT_SIZE_CHANGED:
            case SDL_WINDOWEVENT_RESTORED:
            case SDL_WINDOWEVENT_SHOWN: refreshWanted_ = true; break;
            default: break;
            }
            break;
        default: break;
        }
    }
    if (refreshWanted_ && screen_.text != nullptr)
        draw();
}

// Key repeats arrive as presses again, as the PC's typematic sent the make code again.
void SdlHost::queueKey(int scancode, bool pressed)
{
    const uint16_t code = setOneCode(static_cast<SDL_Scancode>(scancode));
    if (code == 0)
        return;
    if ((code & EXTENDED_KEY) != 0)
        queueByte(0xE0);
    const auto makeCode = static_cast<uint8_t>(code & 0xFF);
    queueByte(pressed ? makeCode : static_cast<uint8_t>(makeCode | 0x80));
}

void SdlHost::queueByte(uint8_t byte)
{
    if (keyByteCount_ < keyBytes_.size())
        keyBytes_[keyByteCount_++] = byte;
}

void SdlHost::draw()
{
    refreshWanted_ = false;
    SDL_Texture* texture = screen_.graphicsMode ? graphicsTexture_ : textTexture_;
    if (screen_.graphicsMode)
        drawGraphics(screen_);
    else
        drawText(screen_);

    int outputWidth = 0;
    int outputHeight = 0;
    SDL_GetRendererOutputSize(renderer_, &outputWidth, &outputHeight);
    const SDL_Rect area = fourByThreeArea(outputWidth, outputHeight);
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    SDL_RenderClear(renderer_);
    SDL_RenderCopy(renderer_, texture, nullptr, &area);

    const Clock::time_point earliest = lastPresent_ + MIN_FRAME_INTERVAL;
    if (Clock::now() < earliest)
        std::this_thread::sleep_until(earliest);
    SDL_RenderPresent(renderer_);
    lastPresent_ = Clock::now();
}

void SdlHost::drawGraphics(const Screen& screen)
{
    void* pixels = nullptr;
    int pitch = 0;
    if (SDL_LockTexture(graphicsTexture_, nullptr, &pixels, &pitch) != 0)
        return;
    screenPixels_.convertGraphics(screen.pixels, static_cast<std::byte*>(pixels), pitch);
    SDL_UnlockTexture(graphicsTexture_);
}

void SdlHost::drawText(const Screen& screen)
{
    void* pixels = nullptr;
    int pitch = 0;
    if (SDL_LockTexture(textTexture_, nullptr, &pixels, &pitch) != 0)
        return;
    screenPixels_.drawText(*screen.text, static_cast<std::byte*>(pixels), pitch);
    SDL_UnlockTexture(textTexture_);
}

}  // namespace bf
