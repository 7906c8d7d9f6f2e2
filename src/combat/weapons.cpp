// Weapon selection, firing, and the flight of the player's shots with their hits.
#include "combat/weapons.h"

#include "core/error_trap.h"
#include "core/game_keys.h"
#include "core/game_state.h"
#include "core/numbers.h"
#include "machine/machine.h"
#include "world/live_map.h"
#include "world/movement_probe.h"

#include <cmath>

namespace bf {
namespace {

constexpr int MACHINE_GUN = 1;

// Key one returns nextShot to 0 because the plasma gun has a single slot: fire wraps only when the
// index equals shotSlots, so one left at 5 would step to 6 and never meet 1. With both keys down,
// the later test leaves the machine gun selected.
void selectWeapon(GameState& state)
{
    if (state.KeyTable[KEY_ONE] != 0) {
        state.weapon = 0;
        state.nextShot = 0;
        state.shotSlots = 1;
        state.weaponName = " plasma gun";
    }
    if (state.KeyTable[KEY_TWO] != 0) {
        state.weapon = MACHINE_GUN;
        state.shotSlots = 10;
        state.weaponName = "machine gun";
    }
}

void fire(GameState& state, Machine& machine)
{
    const int slot = state.nextShot;
    PlayerShotRecord& shot = state.PlayerShot[slot];
    // A slot is free once its life has run out, not when its shot hits something, so the plasma
    // gun must wait out the life of its only slot whatever the cooldown says.
    if (state.KeyTable[KEY_CTRL] == 0 || state.cooldown > 0.0f || shot.life > 0.0f || state.ammo[state.weapon] < 1)
        return;

    shot.life = 20.0f;
    shot.active = 1;
    state.ammo[state.weapon] = toInt16(state.ammo[state.weapon] - 1);
    shot.x = state.viewX;
    shot.y = state.viewY;
    state.cooldown = 18.0f;
    if (state.soundOn)
        machine.tone(40, 1);
    shot.vx = state.CosineTable[state.viewAngle] * 10.0f;
    shot.vy = state.SineTable[state.viewAngle] * 10.0f;
    state.nextShot = toInt16(state.nextShot + 1);
    if (state.nextShot == state.shotSlots)
        state.nextShot = 0;
    // Tells hitEnemies that slot 0 holds plasma; the flag does not follow the selected weapon, so
    // changing guns in mid-flight keeps the heavier damage.
    if (state.weapon != MACHINE_GUN)
        state.plasmaFlying = 1;
}

// Damage to every living enemy within reach of the shot in slot i.
void hitEnemies(GameState& state, int i)
{
    PlayerShotRecord& shot = state.PlayerShot[i];
    for (int e = 0; e < GameState::ENEMY_COUNT; ++e) {
        EnemyRecord& enemy = state.Enemy[e];
        const float ey = shot.y - enemy.y;
        const float ex = shot.x - enemy.x;
        const float d2 = ey * ey + ex * ex;
        if (!(d2 < 0.36f && enemy.health > 0))
            continue;
        // Damage fades with the life left: at life 16 this takes 16 / 2 + 1 = 9. Clearing active
        // does not end the loop, so one shot can hurt several enemies in a frame.
        if (d2 < 0.25f) {
            guarded(state,
                [&] { enemy.health = roundToInt16(static_cast<float>(enemy.health) - shot.life / 2.0f - 1.0f); });
            shot.active = 0;
        }
        // Plasma reaches 0.6 instead of 0.5 and adds to the hit above: at life 16 it takes 16 *
        // 1.5 + 50 = 74 more, 83 in all at close range.
        if (state.plasmaFlying == 1 && i == 0) {
            guarded(state,
                [&] { enemy.health = roundToInt16(static_cast<float>(enemy.health) - shot.life * 1.5f - 50.0f); });
            shot.active = 0;
            enemy.vx += shot.vx;
            enemy.vy += shot.vy;
        }
        // The floor under a dead enemy takes a colour, which keeps the renderer's proof of the
        // floor colours (GameState::viewProof).
        if (enemy.health < 1)
            state.FloorMap(floorToInt16(enemy.x), floorToInt16(enemy.y)) = e == GameState::ROBOT ? 8 : 4;
    }
}

void flyShot(GameState& state, int i)
{
    PlayerShotRecord& shot = state.PlayerShot[i];
    const ProbeResult cell = probeMove(state, shot.x, shot.y, shot.vx, shot.vy);
    const int16_t wall = cellValue(state, cell.hitColumn, cell.hitRow);
    if (wall != 0)
        shot.active = 0;
    // A shot stopped by a wall still makes this last step and is still tested against the enemies
    // below.
    shot.x += shot.vx * state.frameTime;
    shot.y += shot.vy * state.frameTime;
    if (wall == GameState::ICE_BLOCK)
        removeIceBlock(state, cell.hitColumn, cell.hitRow);

    const float dy = shot.y - state.viewY;
    const float dx = shot.x - state.viewX;
    bearingTo(dy, dx, state.shotBearing);
    shot.bearing = roundToInt16(state.shotBearing * 5.0f);
    // The 0.01 under the root keeps the distance at about 0.1 or more, which holds the radius to
    // about 300.
    shot.distance = std::sqrt(dy * dy + dx * dx + 0.01f);
    state.DrawList.depth[GameState::SHOT_ID_BASE + i] = shot.distance;
    shot.screenX = toInt16(modulo(shot.bearing - state.roundedAngle + GameState::ANGLE_STEPS, GameState::ANGLE_STEPS));
    // The conversion of a real to a 16-bit screen size is where the frame could meet an overflow.
    guarded(state, [&] { shot.radius = roundToInt16(30.0f / shot.distance); });
    hitEnemies(state, i);
}

void updateShot(GameState& state, int i)
{
    PlayerShotRecord& shot = state.PlayerShot[i];
    // Tested before the flight, so a shot that passed these limits last frame is not probed again.
    if (shot.x < 1.0f || shot.x > 59.0f || shot.y < 0.0f || shot.y > 29.0f)
        shot.active = 0;
    // Life falls for stopped shots too; otherwise their slots would never come free for fire.
    if (shot.life > 0.0f)
        shot.life -= state.frameTicks;
    if (shot.life > 0.0f && shot.active != 0)
        flyShot(state, i);
}

}  // namespace

void updateWeapons(GameState& state, Machine& machine)
{
    selectWeapon(state);
    fire(state, machine);
    // All slots are updated whichever gun is selected, so shots in the air survive a change of
    // weapon.
    for (int i = 0; i <= GameState::SHOT_LAST; ++i)
        updateShot(state, i);
    // Cleared only here, so a slot 0 whose life ends at exactly 0 keeps the plasma rule.
    if (state.PlayerShot[0].life < 0.0f)
        state.plasmaFlying = 0;
}

}  // namespace bf
