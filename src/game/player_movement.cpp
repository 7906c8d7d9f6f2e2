// The cheat key and the player's movement: keys, the three corner probes, integration and
// damping.
#include "game/player_movement.h"

#include "core/game_keys.h"
#include "core/game_state.h"
#include "core/numbers.h"
#include "machine/machine.h"
#include "world/movement_probe.h"

#include <cmath>

namespace bf {

namespace {

// Half the width of the player's square body.
constexpr float HALF_WIDTH = 0.15f;

bool held(const GameState& state, int scanCode) { return state.KeyTable[scanCode] != 0; }

void accelerateAlong(GameState& state, int angle, float amount)
{
    state.velocityX += state.CosineTable[angle] * GameState::ACCELERATION * amount;
    state.velocityY += state.SineTable[angle] * GameState::ACCELERATION * amount;
}

void cheatKey(GameState& state, Machine& machine)
{
    const float clock = machine.clock();
    if (clock > state.cheatReadyAt && held(state, KEY_J)) {
        state.cheat = state.cheat == 0 ? 1 : 0;
        // Holding the key toggles again only after the clock has passed this mark.
        state.cheatReadyAt = static_cast<float>(roundToInt32(clock + 1.0f) % 86400);
    }
}

void movementKeys(GameState& state)
{
    const float acceleration = GameState::ACCELERATION;
    const float frameTime = state.frameTime;
    if (held(state, KEY_ALT)) {
        if (held(state, KEY_RIGHT))
            accelerateAlong(state, (state.viewAngle + 450) % 1800, frameTime);
        if (held(state, KEY_LEFT))
            accelerateAlong(state, (state.viewAngle + 1350) % 1800, frameTime);
    } else {
        if (held(state, KEY_RIGHT))
            state.turnRate += acceleration * 90 * frameTime;
        if (held(state, KEY_LEFT))
            state.turnRate -= acceleration * 90 * frameTime;
    }
    if (held(state, KEY_UP)) {
        state.velocityX += state.CosineTable[state.viewAngle] * acceleration * frameTime;
        state.velocityY += state.SineTable[state.viewAngle] * acceleration * frameTime;
    }
    if (held(state, KEY_DOWN)) {
        state.velocityX -= state.CosineTable[state.viewAngle] * acceleration * frameTime;
        state.velocityY -= state.SineTable[state.viewAngle] * acceleration * frameTime;
    }
}

// The three corners on the moving side, with the signs taken once before the first probe.
void cornerProbes(GameState& state)
{
    const float signX = sign(state.velocityX);
    const float signY = sign(state.velocityY);
    const float x = state.playerX;
    const float y = state.playerY;
    probeMove(state, x + HALF_WIDTH * signX, y + HALF_WIDTH * signY, state.velocityX, state.velocityY);
    probeMove(state, x - HALF_WIDTH * signX, y + HALF_WIDTH * signY, state.velocityX, state.velocityY);
    probeMove(state, x + HALF_WIDTH * signX, y - HALF_WIDTH * signY, state.velocityX, state.velocityY);
}

void integrate(GameState& state)
{
    const float frameTime = state.frameTime;
    state.playerX += state.velocityX * frameTime;
    state.playerY += state.velocityY * frameTime;
    // Whole steps, keeping the sign of the sum: -1799 to 1799.
    state.playerAngle = static_cast<float>(roundToInt32(state.playerAngle + state.turnRate * frameTime) % 1800);
    // The power is worked out in double and only then stored as a single, so the factor is the
    // single nearest to the true power; the single-precision exp2 is a unit off now and then.
    const float damping = static_cast<float>(std::exp2(-double{state.frameTicks}));
    state.velocityX *= damping;
    state.velocityY *= damping;
    state.turnRate *= damping;
}

}  // namespace

void movePlayer(GameState& state, Machine& machine)
{
    cheatKey(state, machine);
    movementKeys(state);
    cornerProbes(state);
    integrate(state);
}

}  // namespace bf
