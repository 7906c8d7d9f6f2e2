/*
 * Shows the machine's screen in an SDL window. open() builds the window, the renderer and a
 * texture for each screen mode; show() converts a Screen into its mode's texture, and draw() lays
 * it out, scales it, adds the timeline and presents it. refresh() goes straight to draw() and
 * reuses what the texture holds. The layout functions are plain arithmetic on sizes. A title
 * message ends only when tick() is called after its time.
 */
#include "host/sdl/sdl_window.h"

#include "host/sdl/sdl_timeline.h"

#include <SDL.h>

#include <algorithm>
#include <thread>

namespace bf {

namespace {

using Clock = std::chrono::steady_clock;

constexpr const char* TITLE = "Brimfrost";
// The smallest window a player can make, and also the unit that the scale setting multiplies.
constexpr int MIN_WIDTH = 320;
constexpr int MIN_HEIGHT = 240;
constexpr auto MESSAGE_TIME = std::chrono::seconds(2);
// The greys of a replay's timeline: the whole recording dark, the part played light.
constexpr Uint8 TIMELINE_TRACK = 0x40;
constexpr Uint8 TIMELINE_DONE = 0xAA;
// Where the display gives no vsync, frames are held at least this far apart (240 a second): an
// unpaced loop runs so fast that the game's per-frame rounding of the view angle stops all
// turning. A display that does sync at up to 240 Hz never waits here.
constexpr auto MIN_FRAME_INTERVAL = std::chrono::microseconds(1000000 / 240);

// The largest 4:3 area centred in an output of width x height pixels.
Area fourByThreeArea(int width, int height)
{
    // Tries the full width first and falls back to the full height: 1920 x 1080 would need 1440
    // rows, so the area becomes 1440 x 1080 with 240 black columns on each side.
    int areaWidth = width;
    int areaHeight = width * 3 / 4;
    if (areaHeight > height) {
        areaHeight = height;
        areaWidth = height * 4 / 3;
    }
    return {(width - areaWidth) / 2, (height - areaHeight) / 2, areaWidth, areaHeight};
}

// The whole number of screen rows nearest 6/5 of `columns`: a picture shown at 4:3 has pixels
// 1.2 times as tall as wide.
int rowsForColumns(int columns) { return (6 * columns + 2) / 5; }

// Streaming, so that show() can lock the texture and write its pixels; nearest neighbour, so that
// enlarged pixels keep hard edges. The result may be null, which create() checks.
SDL_Texture* createScreenTexture(SDL_Renderer* renderer, int width, int height)
{
    SDL_Texture* texture =
        SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, width, height);
    if (texture != nullptr)
        SDL_SetTextureScaleMode(texture, SDL_ScaleModeNearest);
    return texture;
}

SDL_Rect toRect(const Area& area) { return {area.x, area.y, area.width, area.height}; }

}  // namespace

std::optional<Scaling> scalingByName(std::string_view name)
{
    if (name == "sharp")
        return Scaling::sharp;
    if (name == "integer")
        return Scaling::integer;
    if (name == "nearest")
        return Scaling::nearest;
    return std::nullopt;
}

Area startingSize(Scaling scaling, int scale)
{
    // Scale 3 gives 960 x 720, which integer scaling raises to 960 x 800; at scale 5 blocks are 5
    // x 6 and 1600 x 1200 already fits them.
    Area size{0, 0, scale * MIN_WIDTH, scale * MIN_HEIGHT};
    // Blocks of scale columns are rowsForColumns(scale) rows tall: 3 x 4 at scale 3, which would
    // not fit in 3 x 240 rows.
    if (scaling == Scaling::integer)
        size.height = std::max(size.height, ScreenPixels::GRAPHICS_HEIGHT * rowsForColumns(scale));
    return size;
}

PictureLayout pictureLayout(Scaling scaling, int sourceWidth, int sourceHeight, int outputWidth, int outputHeight)
{
    PictureLayout layout{fourByThreeArea(outputWidth, outputHeight), sourceWidth, sourceHeight};
    if (scaling == Scaling::sharp) {
        // The largest whole multiples that fit in the area, at least 1 so that a small output
        // never gives a size of 0. For 320 x 200 in an area of 1440 x 1080 these are 4 and 5, so
        // 1280 x 1000 is what gets smoothed up to the area.
        layout.enlargedWidth = sourceWidth * std::max(1, layout.area.width / sourceWidth);
        layout.enlargedHeight = sourceHeight * std::max(1, layout.area.height / sourceHeight);
    } else if (scaling == Scaling::integer) {
        // Widens the block while the picture still fits both ways. For 320 x 200 in 1920 x 1080, 4
        // columns take 5 rows (1280 x 1000), but 5 columns take 6 rows and need 1200, so it stops
        // at 4 and the area starts at 320, 40.
        int columns = 1;
        while (sourceWidth * (columns + 1) <= outputWidth && sourceHeight * rowsForColumns(columns + 1) <= outputHeight)
            ++columns;
        const int width = sourceWidth * columns;
        const int height = sourceHeight * rowsForColumns(columns);
        // An output too small for even one whole block a pixel takes the plain 4:3 area.
        if (width <= outputWidth && height <= outputHeight)
            layout.area = {(outputWidth - width) / 2, (outputHeight - height) / 2, width, height};
    }
    return layout;
}

std::unique_ptr<SdlWindow> SdlWindow::open(const WindowSettings& settings, std::string& whyNot)
{
    std::unique_ptr<SdlWindow> window(new SdlWindow(settings.scaling));
    // The constructor opens nothing itself. When create() stops partway, the unique_ptr destroys
    // the window object, and the destructor frees whatever had been made.
    if (!window->create(settings, whyNot))
        return nullptr;
    return window;
}

// Textures go before the renderer, which would otherwise free them itself and leave these pointers
// stale, and the renderer goes before its window. The null checks cover a create() that stopped
// partway.
SdlWindow::~SdlWindow()
{
    if (enlarged_ != nullptr)
        SDL_DestroyTexture(enlarged_);
    if (textTexture_ != nullptr)
        SDL_DestroyTexture(textTexture_);
    if (graphicsTexture_ != nullptr)
        SDL_DestroyTexture(graphicsTexture_);
    if (renderer_ != nullptr)
        SDL_DestroyRenderer(renderer_);
    if (window_ != nullptr)
        SDL_DestroyWindow(window_);
}

bool SdlWindow::create(const WindowSettings& settings, std::string& whyNot)
{
    // The starting size, made smaller until it fits on the display.
    int scale = std::max(1, settings.scale);
    SDL_Rect usable{};
    auto size = [&](int s) { return startingSize(settings.scaling, s); };
    // Bounds that fail or come back empty count as unknown, and then no size is limited by the
    // display.
    const bool bounded = SDL_GetDisplayUsableBounds(0, &usable) == 0 && usable.w > 0 && usable.h > 0;
    if (bounded)
        while (scale > 1 && (size(scale).width > usable.w || size(scale).height > usable.h))
            --scale;
    int width = size(scale).width;
    int height = size(scale).height;
    if (settings.width > 0 && settings.height > 0) {
        // Cut to the display first and raised to the minimum second, so the minimum wins on a very
        // small display. A size with only one of its two numbers set is ignored.
        width = std::max(MIN_WIDTH, bounded ? std::min(settings.width, usable.w) : settings.width);
        height = std::max(MIN_HEIGHT, bounded ? std::min(settings.height, usable.h) : settings.height);
    }
    // Stored even when starting in fullscreen, where windowedSize() has no windowed size to
    // measure and returns this one.
    sizeBeforeFullscreen_ = {width, height};
    Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    if (settings.fullscreen)
        flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    window_ = SDL_CreateWindow(TITLE, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height, flags);
    if (window_ == nullptr) {
        whyNot = SDL_GetError();
        return false;
    }
    setIcon(settings.icon, settings.iconSize);

    // Vsync paces the frames where it is available. The software fallback asks for none, so there
    // the minimum interval in draw() does the pacing.
    renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_PRESENTVSYNC);
    if (renderer_ == nullptr)
        renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
    if (renderer_ == nullptr) {
        whyNot = SDL_GetError();
        return false;
    }
    // Set once the renderer is there: creating it can make the window anew on X11, which drops a
    // minimum set before.
    SDL_SetWindowMinimumSize(window_, MIN_WIDTH, MIN_HEIGHT);
    SDL_RendererInfo info{};
    // Asked once here; without render targets draw() leaves out the enlargement and copies the
    // source texture straight to the area.
    targetsWork_ = SDL_GetRendererInfo(renderer_, &info) == 0 && (info.flags & SDL_RENDERER_TARGETTEXTURE) != 0;

    graphicsTexture_ = createScreenTexture(renderer_, ScreenPixels::GRAPHICS_WIDTH, ScreenPixels::GRAPHICS_HEIGHT);
    textTexture_ = createScreenTexture(renderer_, ScreenPixels::TEXT_WIDTH, ScreenPixels::TEXT_HEIGHT);
    if (graphicsTexture_ == nullptr || textTexture_ == nullptr) {
        whyNot = SDL_GetError();
        return false;
    }
    return true;
}

void SdlWindow::setIcon(std::span<const uint8_t> icon, int size)
{
    // An icon that is absent or too short for size x size indices is skipped, and the window opens
    // without it.
    if (size <= 0 || icon.size() < static_cast<std::size_t>(size) * static_cast<std::size_t>(size))
        return;
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, size, size, 32, SDL_PIXELFORMAT_ARGB8888);
    if (surface == nullptr)
        return;
    for (int y = 0; y < size; ++y) {
        // Rows are found by the surface's pitch, which may be more than size * 4 bytes.
        auto* row = reinterpret_cast<uint32_t*>(
            static_cast<uint8_t*>(surface->pixels) + static_cast<std::ptrdiff_t>(y) * surface->pitch);
        for (int x = 0; x < size; ++x)
            row[x] = pixels_.colour(
                icon[static_cast<std::size_t>(y) * static_cast<std::size_t>(size) + static_cast<std::size_t>(x)]);
    }
    SDL_SetWindowIcon(window_, surface);
    // SDL keeps its own copy of the icon, so the surface can go at once.
    SDL_FreeSurface(surface);
}

void SdlWindow::show(const Screen& screen)
{
    // Set before draw(), which takes the mode from this copy and so picks the texture filled
    // below.
    screen_ = screen;
    SDL_Texture* texture = screen.graphicsMode ? graphicsTexture_ : textTexture_;
    void* pixels = nullptr;
    int pitch = 0;
    // A locked texture need not hold its old pixels, so the conversions write every one. If the
    // lock fails, the texture is left as it was and draw() still presents it.
    if (SDL_LockTexture(texture, nullptr, &pixels, &pitch) == 0) {
        if (screen.graphicsMode)
            pixels_.convertGraphics(screen.pixels, static_cast<std::byte*>(pixels), pitch);
        else
            pixels_.drawText(*screen.text, static_cast<std::byte*>(pixels), pitch);
        SDL_UnlockTexture(texture);
    }
    draw();
}

void SdlWindow::refresh()
{
    // hasPicture() goes by the text pointer in graphics mode too, so a Screen without one is not
    // drawn again here.
    if (hasPicture())
        draw();
}

void SdlWindow::draw()
{
    SDL_Texture* texture = screen_.graphicsMode ? graphicsTexture_ : textTexture_;
    const int sourceWidth = screen_.graphicsMode ? ScreenPixels::GRAPHICS_WIDTH : ScreenPixels::TEXT_WIDTH;
    const int sourceHeight = screen_.graphicsMode ? ScreenPixels::GRAPHICS_HEIGHT : ScreenPixels::TEXT_HEIGHT;
    int outputWidth = 0;
    int outputHeight = 0;
    // The renderer's size in real pixels, which on a high-DPI display can be larger than the
    // window's own size; the layout must be made from this one.
    SDL_GetRendererOutputSize(renderer_, &outputWidth, &outputHeight);
    const PictureLayout layout = pictureLayout(scaling_, sourceWidth, sourceHeight, outputWidth, outputHeight);
    const SDL_Rect area = toRect(layout.area);

    // Sharp scaling: the whole multiples first, into a texture of their own, which is then
    // smoothed into the area. Where the renderer draws into no texture, nearest neighbour.
    SDL_Texture* picture = texture;
    const bool enlarge = layout.enlargedWidth != sourceWidth || layout.enlargedHeight != sourceHeight;
    // When the multiple already fills the area, as 320 x 200 does at 1600 x 1200, there is nothing
    // to smooth and the extra pass is skipped.
    const bool exact = layout.enlargedWidth == area.w && layout.enlargedHeight == area.h;
    if (scaling_ == Scaling::sharp && enlarge && !exact && targetsWork_) {
        SDL_Texture* enlarged = enlargement(layout.enlargedWidth, layout.enlargedHeight);
        if (enlarged != nullptr && SDL_SetRenderTarget(renderer_, enlarged) == 0) {
            SDL_RenderCopy(renderer_, texture, nullptr, nullptr);
            // Back to the window before anything else is drawn; otherwise the clear and the final
            // copy would go into the enlargement.
            SDL_SetRenderTarget(renderer_, nullptr);
            picture = enlarged;
        }
    }
    // Clearing the whole output paints the black bars and wipes the last frame's timeline from
    // them.
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    SDL_RenderClear(renderer_);
    SDL_RenderCopy(renderer_, picture, nullptr, &area);
    drawTimeline(layout.area, outputWidth, outputHeight);

    const Clock::time_point earliest = lastPresent_ + MIN_FRAME_INTERVAL;
    if (Clock::now() < earliest)
        std::this_thread::sleep_until(earliest);
    SDL_RenderPresent(renderer_);
    // Read after the present returns, so the next frame's interval counts from the end of this
    // one.
    lastPresent_ = Clock::now();
}

void SdlWindow::drawTimeline(const Area& picture, int outputWidth, int outputHeight)
{
    if (!timeline_)
        return;
    const std::optional<TimelineBars> bars = timelineBars(picture, outputWidth, outputHeight, *timeline_);
    if (!bars)
        return;
    const SDL_Rect track = toRect(bars->track);
    const SDL_Rect done = toRect(bars->done);
    SDL_SetRenderDrawColor(renderer_, TIMELINE_TRACK, TIMELINE_TRACK, TIMELINE_TRACK, 255);
    SDL_RenderFillRect(renderer_, &track);
    SDL_SetRenderDrawColor(renderer_, TIMELINE_DONE, TIMELINE_DONE, TIMELINE_DONE, 255);
    // Drawn second because it lies on top of the track's left or top part; the rest of the track
    // stays dark.
    SDL_RenderFillRect(renderer_, &done);
}

// Keeps one target texture until the size asked for changes, as after a resize or a mode switch.
// Its linear filter is what smooths the last step to the area. On failure it returns null, draw()
// uses the source texture, and the next call tries again.
SDL_Texture* SdlWindow::enlargement(int width, int height)
{
    if (enlarged_ != nullptr && enlargedWidth_ == width && enlargedHeight_ == height)
        return enlarged_;
    if (enlarged_ != nullptr)
        SDL_DestroyTexture(enlarged_);
    enlarged_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, width, height);
    enlargedWidth_ = width;
    enlargedHeight_ = height;
    if (enlarged_ != nullptr)
        SDL_SetTextureScaleMode(enlarged_, SDL_ScaleModeLinear);
    return enlarged_;
}

void SdlWindow::toggleFullscreen()
{
    // Measured before the switch, since once in fullscreen windowedSize() can only return this
    // stored value.
    if (!fullscreen())
        sizeBeforeFullscreen_ = windowedSize();
    SDL_SetWindowFullscreen(window_, fullscreen() ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
    refresh();
}

bool SdlWindow::fullscreen() const
{
    // The desktop flag has several bits, one of them shared with ordinary fullscreen, so the whole
    // mask is compared rather than tested for nonzero.
    return (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP) == SDL_WINDOW_FULLSCREEN_DESKTOP;
}

std::pair<int, int> SdlWindow::windowedSize() const
{
    if (fullscreen())
        return sizeBeforeFullscreen_;
    int width = 0;
    int height = 0;
    SDL_GetWindowSize(window_, &width, &height);
    return {width, height};
}

void SdlWindow::titleMessage(const std::string& message)
{
    setTitle(message);
    // A new message replaces the one showing and starts the two seconds afresh.
    messageEnds_ = Clock::now() + MESSAGE_TIME;
}

void SdlWindow::titleStatus(const std::string& status)
{
    status_ = status;
    // While a message shows, the status is only stored; tick() puts it up when the message ends.
    if (!messageEnds_)
        setTitle(status_);
}

void SdlWindow::tick()
{
    if (messageEnds_ && Clock::now() >= *messageEnds_) {
        setTitle(status_);
        // Without this reset titleStatus() would go on holding back each new status.
        messageEnds_.reset();
    }
}

void SdlWindow::setTitle(const std::string& text)
{
    // The joined string is a temporary that lives until the call returns, so its c_str() stays
    // valid for SDL.
    SDL_SetWindowTitle(window_, text.empty() ? TITLE : (std::string(TITLE) + " - " + text).c_str());
}

void SdlWindow::showPointer(bool shown) { SDL_ShowCursor(shown ? SDL_ENABLE : SDL_DISABLE); }

uint32_t SdlWindow::id() const { return SDL_GetWindowID(window_); }

}  // namespace bf
