// Figures drawn over the view from boxes and balls, depth-tested per column against the walls.
#include "render/figures.h"

#include "core/error_trap.h"
#include "core/game_state.h"
#include "core/numbers.h"
#include "core/simd.h"
#include "render/frame_buffer.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <iterator>

namespace bf {

namespace {

constexpr int SCREEN_LAST_COLUMN = 319;

bool onScreen(int column) { return column >= 0 && column <= SCREEN_LAST_COLUMN; }

// A figure hides behind a wall at exactly its own depth, and where either depth is NaN.
bool inFront(float wallDepth, float depth) { return wallDepth > depth; }

bool inFrontOfWall(const GameState& state, int column, float depth)
{
    return inFront(state.DepthBuffer[column], depth);
}

// Where a box takes its colour from.
enum class Paint {
    Fixed,   // the box's own colour number
    Own,     // the enemy's index
    Figure,  // FigureColours entry `colour`
    Skin,    // head and hands: FigureColours(1), colour 7 on the robot
};

// One box of a figure, in figure units from the figure's top left corner.
struct FigureBox {
    float x1, x2, y1, y2;
    Paint paint;
    int16_t colour;
};

// The person, 40 x 75 units, in drawing order: later boxes cover earlier ones.
constexpr FigureBox EnemyBoxes[] = {
    {16, 24, 0, 2, Paint::Figure, 0},    // top of the head
    {15, 25, 2, 10, Paint::Skin, 0},     // head
    {10, 30, 10, 40, Paint::Own, 0},     // body
    {0, 10, 11, 20, Paint::Own, 0},      // left arm, at shoulder height
    {30, 40, 11, 20, Paint::Own, 0},     // right arm
    {0, 5, 20, 40, Paint::Own, 0},       // left lower arm
    {35, 40, 20, 40, Paint::Own, 0},     // right lower arm
    {10, 18, 40, 70, Paint::Figure, 3},  // left leg
    {22, 30, 40, 70, Paint::Figure, 3},  // right leg
    {18, 22, 40, 50, Paint::Figure, 3},  // between the legs
    {7, 18, 70, 75, Paint::Figure, 4},   // left foot
    {22, 33, 70, 75, Paint::Figure, 4},  // right foot
    {5, 15, 35, 40, Paint::Skin, 0},     // left hand
    {25, 35, 35, 40, Paint::Skin, 0},    // right hand
    {15, 25, 25, 35, Paint::Figure, 5},  // patch on the body
    {16, 18, 3, 4, Paint::Fixed, 0},     // left eye
    {22, 24, 3, 4, Paint::Fixed, 0},     // right eye
    {16, 18, 4, 4, Paint::Fixed, 7},     // lower row of the left eye
    {22, 24, 4, 4, Paint::Fixed, 7},     // lower row of the right eye
    {17, 17, 4, 4, Paint::Fixed, 0},     // left pupil
    {23, 23, 4, 4, Paint::Fixed, 0},     // right pupil
    {20, 20, 5, 6, Paint::Fixed, 114},   // nose
    {18, 22, 8, 8, Paint::Fixed, 4},     // mouth
};

// The pack, 20 x 20 units: a white square with a red cross.
constexpr FigureBox PackBoxes[] = {
    {0, 20, 0, 20, Paint::Fixed, 15},
    {8, 13, 3, 17, Paint::Fixed, 4},
    {3, 17, 8, 13, Paint::Fixed, 4},
};

// A box end: the figure's placement plus the end's figure units times its scale, each step
// rounded to a single, for one end or four at once.
template <class Reals>
Reals boxEnd(Reals placement, Reals units, float scale)
{
    return placement + units * scale;
}

// Horizontal ends stay reals, vertical ends are rounded. The rounding of a placement read from
// the state is the one step here that can overflow, so each box is a statement of its own.
void drawFigureBox(GameState& state, const FigureBox& box, float x, float y, float scale, int16_t colour, float depth)
{
    guarded(state, [&] {
        int16_t top = roundToInt16(boxEnd(y, box.y1, scale));
        int16_t bottom = roundToInt16(boxEnd(y, box.y2, scale));
        drawBox(state, boxEnd(x, box.x1, scale), top, boxEnd(x, box.x2, scale), bottom, colour, depth);
    });
}

// The least and the greatest figure units of a set of boxes, across and down: every end of every
// box lies between them.
struct FigureExtent {
    float left, right, top, bottom;
};

template <std::size_t N>
constexpr FigureExtent extentOf(const FigureBox (&boxes)[N])
{
    FigureExtent extent{boxes[0].x1, boxes[0].x1, boxes[0].y1, boxes[0].y1};
    for (const FigureBox& box : boxes) {
        extent.left = std::min({extent.left, box.x1, box.x2});
        extent.right = std::max({extent.right, box.x1, box.x2});
        extent.top = std::min({extent.top, box.y1, box.y2});
        extent.bottom = std::max({extent.bottom, box.y1, box.y2});
    }
    return extent;
}

// The column a horizontal box end takes: held just outside the screen (infinite ends too), then
// rounded; checked, where the end may be NaN, which raises.
template <bool CHECKED>
int boxColumn(float end)
{
    const float held = std::clamp(end, -1.0f, 320.0f);
    if constexpr (CHECKED)
        return roundToInt16(held);
    else
        return roundProven(held);
}

// Whether columns first to last (within 0 to 319; none where first > last) are all in front of
// the wall at depth.
bool inFrontOfWalls(const GameState& state, int first, int last, float depth)
{
    const float* wallDepth = state.DepthBuffer.data();
    for (int c = first; c <= last; ++c) {
        if (!inFront(wallDepth[c], depth))
            return false;
    }
    return true;
}

// A figure's box units laid out by kind, four boxes to a group (the last group filled out with
// boxes of 0 units, never painted), so that four boxes' ends are worked out at once.
template <std::size_t N>
struct BoxUnits {
    static constexpr std::size_t PADDED = (N + 3) / 4 * 4;
    std::array<float, PADDED> x1{}, x2{}, y1{}, y2{};
};

template <std::size_t N>
constexpr BoxUnits<N> unitsOf(const FigureBox (&boxes)[N])
{
    BoxUnits<N> units;
    for (std::size_t k = 0; k < N; ++k) {
        units.x1[k] = boxes[k].x1;
        units.x2[k] = boxes[k].x2;
        units.y1[k] = boxes[k].y1;
        units.y2[k] = boxes[k].y2;
    }
    return units;
}

constexpr FigureExtent EnemyExtent = extentOf(EnemyBoxes);
constexpr FigureExtent PackExtent = extentOf(PackBoxes);
constexpr BoxUnits<std::size(EnemyBoxes)> EnemyUnits = unitsOf(EnemyBoxes);
constexpr BoxUnits<std::size(PackBoxes)> PackUnits = unitsOf(PackBoxes);
constexpr std::size_t PACK_FIGURE = GameState::ENEMY_COUNT;
static_assert(GameState::ViewProof::FIGURES == PACK_FIGURE + 1);
static_assert(GameState::ViewProof::FIGURE_BOXES == std::max(std::size(EnemyBoxes), std::size(PackBoxes)));

// The colour of enemy n's box.
int enemyBoxColour(const GameState& state, int n, const FigureBox& box)
{
    switch (box.paint) {
    case Paint::Own: return n;
    case Paint::Figure: return state.FigureColours[box.colour];
    case Paint::Skin: return n == GameState::ROBOT ? 7 : state.FigureColours[1];
    case Paint::Fixed: break;
    }
    return box.colour;
}

// Every box of figure n drawn as drawFigureBox draws it, where what could fail or what needs a
// test per column is proven once for the whole figure; false, and nothing drawn, where it is not.
// Its colours are proven when they are written (proveFigureColours).
// A box end is a placement plus its figure units times the scale, each step rounded to a single,
// so the ends are monotone in the units and the extreme units bound every box: when both extreme
// rows round into 16 bits, every box's rows do. With a finite placement and scale no horizontal
// end is NaN, and the columns of every box lie between those of the extreme units; when each of
// these on the screen is in front of the wall, so is each column of each box, and a box is one
// run.
template <std::size_t N>
bool drawBoxesFast(GameState& state, std::size_t n, const FigureExtent& extent, const BoxUnits<N>& units, float x,
    float y, float scale, float depth)
{
    const GameState::ViewProof& proof = state.viewProof;
    const bool both = state.spanBothPixels != 0;
    if (!(proof.fastPaths && proof.figureOneByte[both][n] && std::isfinite(x) && std::isfinite(scale)))
        return false;
    if (!(roundsIntoInt16(boxEnd(y, extent.top, scale)) && roundsIntoInt16(boxEnd(y, extent.bottom, scale))))
        return false;
    const int leftEnd = boxColumn<false>(boxEnd(x, extent.left, scale));
    const int rightEnd = boxColumn<false>(boxEnd(x, extent.right, scale));
    const int firstOnScreen = std::max(std::min(leftEnd, rightEnd), 0);
    const int lastOnScreen = std::min(std::max(leftEnd, rightEnd), SCREEN_LAST_COLUMN);
    if (!inFrontOfWalls(state, firstOnScreen, lastOnScreen, depth))
        return false;

    // Four boxes at a time, by the same single-precision steps as one at a time: a product, a
    // sum, and the conversion in the current rounding mode. A box's first column is at least 0
    // and its last at most 319, so its ends are held to 0..320 and -1..319 before they are
    // rounded, the same as holding them to -1..320 and the rounded columns to the screen. Its
    // top is held to at least 8 and its bottom to at most 191, the view's rows, the same way:
    // rounding does not decrease and leaves 8 and 191 as they are, so holding before it gives the
    // rows holding after it would.
    // Each box is then the rectangle of its bytes that fillByteRunsFast paints, with no rows where
    // its columns are reversed.
    constexpr std::size_t PADDED = BoxUnits<N>::PADDED;
    // Every entry is stored by the groups below before it is read.
    std::array<int, PADDED> offsets, widths, rows;
    const FloatLanes xs = lanesOf<FloatLanes>(x), ys = lanesOf<FloatLanes>(y);
    const FloatLanes firstRow = lanesOf<FloatLanes>(FIRST_VIEW_ROW), lastRow = lanesOf<FloatLanes>(LAST_VIEW_ROW);
    const FloatLanes firstColumn = lanesOf<FloatLanes>(0.0f), lastColumn = lanesOf<FloatLanes>(319.0f);
    // The boxes' bytes as firstByteOf and lastByteOf give them, by a mask and a bit for all four.
    const int firstMask = firstByteOf(~0, both), lastBit = lastByteOf(0, both);
    for (std::size_t k = 0; k < PADDED; k += 4) {
        const auto end = [&](const FloatLanes& placement, const std::array<float, PADDED>& boxUnits) {
            return boxEnd(placement, loadLanes<FloatLanes>(&boxUnits[k]), scale);
        };
        const IntLanes top = roundLanes(greatestOf(end(ys, units.y1), firstRow));
        const IntLanes bottom = roundLanes(leastOf(end(ys, units.y2), lastRow));
        const IntLanes first = roundLanes(leastOf(greatestOf(end(xs, units.x1), firstColumn), lastColumn + 1.0f));
        const IntLanes last = roundLanes(leastOf(greatestOf(end(xs, units.x2), firstColumn - 1.0f), lastColumn));
        const IntLanes firstByte = first & firstMask;
        storeLanes(&offsets[k], (top << 8) + (top << 6) + firstByte);
        storeLanes(&widths[k], (last | lastBit) - firstByte + 1);
        storeLanes(&rows[k], (bottom - top + 1) & (last >= first));
    }
    fillByteRunsFast(
        state, static_cast<int>(N), offsets.data(), widths.data(), rows.data(), proof.figureBytes[n].data());
    return true;
}

// A ball is drawn when either end column is on the screen and in front of the wall there.
int visibleBallEnds(const GameState& state, int firstColumn, int lastColumn, float depth)
{
    int visibleEnds = 0;
    if (onScreen(firstColumn) && inFrontOfWall(state, firstColumn, depth))
        ++visibleEnds;
    if (onScreen(lastColumn) && inFrontOfWall(state, lastColumn, depth))
        ++visibleEnds;
    return visibleEnds;
}

// With both ends visible every column between them is on screen and painted untested.
bool ballColumnPainted(const GameState& state, int visibleEnds, int column, float depth)
{
    return visibleEnds == 2 || (onScreen(column) && inFrontOfWall(state, column, depth));
}

// Half the height of a ball's column dx columns from its centre, an ellipse 0.8 as tall as it is
// wide.
float ballHalfHeight(float dx, float realRadius)
{
    return 0.8f * realRadius * std::sqrt(1.0f - dx * dx / (realRadius * realRadius));
}

}  // namespace

void drawBox(GameState& state, float left, int16_t& top, float right, int16_t& bottom, int16_t colour, float depth)
{
    // Columns off either side of the screen are never painted, so the ends are held just outside
    // it first: a box much wider than the screen still draws its visible part.
    const int first = boxColumn<true>(left);
    const int last = boxColumn<true>(right);
    // Each run of neighbouring columns in front of the wall (a figure at exactly the wall's depth
    // hides behind it) is painted in one go, as its columns one by one would be. The columns lie
    // within 0 to 319, so their depths are read unchecked.
    const int firstOnScreen = std::max(first, 0);
    const int lastOnScreen = std::min(last, SCREEN_LAST_COLUMN);
    const float* wallDepth = state.DepthBuffer.data();
    int c = firstOnScreen;
    while (c <= lastOnScreen) {
        if (!inFront(wallDepth[c], depth)) {
            ++c;
            continue;
        }
        int runLast = c;
        while (runLast < lastOnScreen && inFront(wallDepth[runLast + 1], depth))
            ++runLast;
        fillColumns(state, toInt16(c), toInt16(runLast), top, bottom, colour);
        c = runLast + 2;  // the column after the run is behind the wall
    }
}

FigurePaths drawBall(
    GameState& state, int16_t centreColumn, int16_t centreRow, int16_t radius, int16_t colour, float depth)
{
    const int centre = centreColumn;
    const int ballRadius = radius;
    // A column's half height is 0.8 r times a root in [0, 1] (|dx| < r, and each rounded step
    // keeps the quotient within [0, 1]), so it lies between 0 and that at the centre, round(0.8 r),
    // within 16 bits for any 16-bit radius. When the centre row plus and minus that fits in 16
    // bits and the colour indexes the tables, no statement of the ball can fail. With both ends
    // on the screen and in front of the wall every column is painted, and those at the same
    // distance from the centre have the same half height, which does not grow with the distance;
    // the radius is then at most 160. Any other ball is drawn column by column.
    FigurePaths taken;
    const float realRadius = static_cast<float>(ballRadius);
    const int highestHalf = ballRadius >= 1 ? roundProven(0.8f * realRadius) : 0;
    if (state.viewProof.fastPaths &&
        visibleBallEnds(state, centre - ballRadius + 1, centre + ballRadius - 1, depth) == 2 && colour >= 0 &&
        colour <= 255 && centreRow - highestHalf >= -32768 && centreRow + highestHalf <= 32767) {
        // Only the first `radius` entries are read.
        std::array<int, 160> halfHeights;
        for (int k = 0; k < ballRadius; ++k)
            halfHeights[static_cast<std::size_t>(k)] = roundProven(ballHalfHeight(static_cast<float>(k), realRadius));
        if (fillSymmetricColumnsFast(state, centre, centreRow, halfHeights.data(), ballRadius, colour)) {
            taken.take(FigurePath::Fast);
            return taken;
        }
    }
    drawBallChecked(state, centreColumn, centreRow, radius, colour, depth);
    taken.take(FigurePath::Checked);
    return taken;
}

void drawBallChecked(
    GameState& state, int16_t centreColumn, int16_t centreRow, int16_t radius, int16_t colour, float depth)
{
    const int centre = centreColumn;
    const int ballRadius = radius;
    const int firstColumn = centre - ballRadius + 1;
    const int lastColumn = centre + ballRadius - 1;
    const int visibleEnds = visibleBallEnds(state, firstColumn, lastColumn, depth);
    if (visibleEnds == 0)
        return;

    const float realRadius = static_cast<float>(ballRadius);
    for (int column = firstColumn; column <= lastColumn; ++column) {
        if (!ballColumnPainted(state, visibleEnds, column, depth))
            continue;
        const int halfHeight = roundToInt16(ballHalfHeight(static_cast<float>(column - centre), realRadius));
        int16_t top = toInt16(centreRow - halfHeight);
        int16_t bottom = toInt16(centreRow + halfHeight);
        fillColumn(state, toInt16(column), top, bottom, colour);
    }
}

FigurePaths drawEnemy(GameState& state, int n)
{
    FigurePaths taken;
    const EnemyRecord& enemy = state.Enemy[n];
    if (enemy.health < 1)
        return taken;

    const float depth = state.DrawList.depth[n];
    const float x = enemy.screenX;
    const float scale = enemy.scale;

    // The figure is drawn when its left or its right edge column is in front of the wall there.
    const bool leftVisible = x >= 0.0f && x <= 319.0f && inFrontOfWall(state, roundToInt16(x), depth);
    // Tested as a real first: an edge too far out for an integer is simply off screen.
    const float rightEdge = std::nearbyint(scale * 40.0f + x);
    const bool rightVisible =
        rightEdge >= 0.0f && rightEdge <= 319.0f && inFrontOfWall(state, roundToInt16(rightEdge), depth);
    if (!leftVisible && !rightVisible)
        return taken;

    if (drawBoxesFast(state, static_cast<std::size_t>(n), EnemyExtent, EnemyUnits, x, enemy.screenY, scale, depth)) {
        taken.take(FigurePath::Fast);
    } else {
        drawEnemyChecked(state, n);
        taken.take(FigurePath::Checked);
    }
    return taken;
}

void drawEnemyChecked(GameState& state, int n)
{
    const EnemyRecord& enemy = state.Enemy[n];
    for (const FigureBox& box : EnemyBoxes) {
        drawFigureBox(state, box, enemy.screenX, enemy.screenY, enemy.scale, toInt16(enemyBoxColour(state, n, box)),
            state.DrawList.depth[n]);
    }
}

FigurePaths drawFireball(GameState& state, int n)
{
    const FireballRecord& fireball = state.Fireball[n];
    if (!(fireball.life > 0.0f && fireball.active != 0))
        return {};
    const int16_t colour = n == GameState::ROBOT ? 5 : 4;
    return drawBall(state, fireball.screenX, 100, fireball.radius, colour, fireball.distance);
}

FigurePaths drawShot(GameState& state, int n)
{
    FigurePaths taken;
    const PlayerShotRecord& shot = state.PlayerShot[n];
    if (!(shot.life > 0.0f && shot.active == 1))
        return taken;

    // Machine-gun bullets keep their look in every slot; slot 0 is a plasma ball unless the machine
    // gun is selected and no plasma shot is flying.
    const bool bullet = n != 0 || (state.weapon == 1 && state.plasmaFlying == 0);
    const float radius = static_cast<float>(shot.radius);
    guarded(state, [&] {
        taken = drawBall(state, shot.screenX, roundToInt16((bullet ? 30.0f : 10.0f) / shot.distance + 100.0f),
            roundToInt16(bullet ? radius / 3.0f + 1.0f : radius * 1.5f), bullet ? 0 : 13, shot.distance);
    });
    return taken;
}

FigurePaths drawHealthPack(GameState& state, int n)
{
    FigurePaths taken;
    const HealthPackRecord& pack = state.HealthPack[n];
    if (pack.present == 0)
        return taken;
    if (drawBoxesFast(
            state, PACK_FIGURE, PackExtent, PackUnits, pack.screenX, pack.screenY, pack.scale, pack.distance)) {
        taken.take(FigurePath::Fast);
    } else {
        drawHealthPackChecked(state, n);
        taken.take(FigurePath::Checked);
    }
    return taken;
}

void drawHealthPackChecked(GameState& state, int n)
{
    const HealthPackRecord& pack = state.HealthPack[n];
    for (const FigureBox& box : PackBoxes)
        drawFigureBox(state, box, pack.screenX, pack.screenY, pack.scale, box.colour, pack.distance);
}

void proveFigureColours(GameState& state)
{
    GameState::ViewProof& proof = state.viewProof;
    // Every figure colour must be in the tables, used or not, for an enemy to be proven.
    const bool figureColoursInTables = std::all_of(state.FigureColours.begin(), state.FigureColours.end(),
        [](int16_t colour) { return colour >= 0 && colour <= 255; });
    for (std::size_t n = 0; n < GameState::ViewProof::FIGURES; ++n) {
        std::array<int, GameState::ViewProof::FIGURE_BOXES> colours{};
        const bool pack = n == PACK_FIGURE;
        const std::size_t count = pack ? std::size(PackBoxes) : std::size(EnemyBoxes);
        for (std::size_t k = 0; k < count; ++k)
            colours[k] = pack ? PackBoxes[k].colour : enemyBoxColour(state, static_cast<int>(n), EnemyBoxes[k]);
        const bool inTables = (pack || figureColoursInTables) &&
            std::all_of(colours.begin(), colours.end(), [](int colour) { return colour >= 0 && colour <= 255; });
        for (const bool both : {false, true}) {
            proof.figureOneByte[both][n] = inTables &&
                coloursPaintOneByte(state, both, static_cast<int>(count), colours.data(), proof.figureBytes[n].data());
        }
    }
}

}  // namespace bf
