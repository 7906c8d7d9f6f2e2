/*
 * Checks the player's two weapons: choosing one by key, firing, the flight of the shots and what
 * they do to enemies, floor and ice. Each test arms a state with armedBox, sets keys, shots or
 * enemies by hand and runs whole frames through updateWeapons. Within a frame the firing check
 * comes before the countdown and the flight, and hits are tested at the place the shot has moved
 * to. The plasma gun uses slot 0 alone, the machine gun slots 0 to 9, and plasmaFlying tells which
 * kind of shot is in slot 0.
 */
#include "combat/weapons.h"

#include "core/game_state.h"
#include "support/headless_machine.h"

#include "combat_fixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace bf {
namespace {

using test::FRAME_TICKS;
using test::FRAME_TIME;

// The open box with the weapons as start-up leaves them.
std::unique_ptr<GameState> armedBox()
{
    // The name and shotSlots belong to weapon 0 and must agree with it: one slot for plasma, ten
    // for the machine gun.
    auto state = test::openBox();
    state->shotSlots = 1;
    state->weaponName = " plasma gun";
    state->ammo[0] = 35;
    state->ammo[1] = 300;
    return state;
}

// A shot standing still at (x, y) with the given life after this frame's countdown.
void placeShot(GameState& state, int slot, float x, float y, float lifeAfterFrame)
{
    // Adding the frame's ticks cancels the countdown, so a test can name the life that the damage
    // is worked out from. The velocity is not set; a test that needs a moving shot sets it
    // afterwards.
    PlayerShotRecord& shot = state.PlayerShot[slot];
    shot.life = lifeAfterFrame + FRAME_TICKS;
    shot.active = 1;
    shot.x = x;
    shot.y = y;
}

void placeEnemy(GameState& state, int e, float x, float y, int16_t health)
{
    state.Enemy[e].x = x;
    state.Enemy[e].y = y;
    state.Enemy[e].health = health;
}

// One shot against one enemy, both at rest and side by side along x.
struct HitCase {
    const char* name;
    int slot;
    int16_t plasmaFlying;
    float offset;  // enemy distance from the shot along x
    float life;    // the shot's life after the countdown
    int16_t health;
    int16_t active;
};

// Reach is tested on the squared distance: 0.4 gives 0.16, 0.55 gives 0.3025 and 0.61 gives
// 0.3721. Under 0.25 a direct hit costs 1 plus half the life, 6 at life 10. Under 0.36 plasma
// costs 50 plus one and a half times the life, 65 at life 10. Close plasma takes both: 100 - 6 -
// 65 = 29. The plasma rule needs slot 0 as well as the flag.
TEST(ShotHits, DirectHitAndPlasmaRules)
{
    const HitCase cases[] = {
        {"machine gun, direct hit", 3, 0, 0.4f, 10.0f, 94, 0},
        {"machine gun, between 0.25 and 0.36", 3, 0, 0.55f, 10.0f, 100, 1},
        {"plasma under 0.25: both rules", 0, 1, 0.4f, 10.0f, 29, 0},
        {"plasma between 0.25 and 0.36: plasma only", 0, 1, 0.55f, 10.0f, 35, 0},
        {"plasma out of reach", 0, 1, 0.61f, 10.0f, 100, 1},
        {"plasma flag but not slot 0", 3, 1, 0.55f, 10.0f, 100, 1},
        {"direct hit 94.5 rounds to even", 3, 0, 0.4f, 9.0f, 94, 0},
        {"direct hit 93.5 rounds to even", 3, 0, 0.4f, 11.0f, 94, 0},
        {"plasma 36.5 rounds to even", 0, 1, 0.55f, 9.0f, 36, 0},
    };
    for (const HitCase& c : cases) {
        SCOPED_TRACE(c.name);
        auto state = armedBox();
        test::HeadlessMachine machine;
        state->plasmaFlying = c.plasmaFlying;
        placeShot(*state, c.slot, 20.5f, 10.5f, c.life);
        placeEnemy(*state, 6, 20.5f + c.offset, 10.5f, 100);
        updateWeapons(*state, machine);
        EXPECT_EQ(state->Enemy[6].health, c.health);
        EXPECT_EQ(state->PlayerShot[c.slot].active, c.active);
        EXPECT_EQ(state->PlayerShot[c.slot].life, c.life);
    }
}

// The enemy is 0.55 from where the shot ends up, so only the plasma rule applies. The shot's whole
// velocity is added to the enemy's: 1 + 4 = 5 and 1 - 2 = -1.
TEST(ShotHits, PlasmaKnocksTheEnemyBackWithTheShotsVelocity)
{
    auto state = armedBox();
    test::HeadlessMachine machine;
    state->plasmaFlying = 1;
    placeShot(*state, 0, 10.0f, 10.0f, 10.0f);
    state->PlayerShot[0].vx = 4.0f;
    state->PlayerShot[0].vy = -2.0f;
    // The shot moves to (10.25, 9.875) before the hits are tested.
    placeEnemy(*state, 2, 10.8f, 9.875f, 100);
    state->Enemy[2].vx = 1.0f;
    state->Enemy[2].vy = 1.0f;
    updateWeapons(*state, machine);
    EXPECT_EQ(state->Enemy[2].health, 35);
    EXPECT_FLOAT_EQ(state->Enemy[2].vx, 5.0f);
    EXPECT_FLOAT_EQ(state->Enemy[2].vy, -1.0f);

    // The machine gun's direct hit shoves nothing.
    auto other = armedBox();
    placeShot(*other, 4, 10.0f, 10.0f, 10.0f);
    placeEnemy(*other, 2, 10.3f, 10.0f, 100);
    other->Enemy[2].vx = 1.0f;
    updateWeapons(*other, machine);
    EXPECT_EQ(other->Enemy[2].health, 94);
    EXPECT_EQ(other->Enemy[2].vx, 1.0f);
}

// A hit does not end the search: one shot hurts enemies 3 and 7 alike in the same frame. Health of
// 0 or less means dead, and such enemies keep their value.
TEST(ShotHits, EveryLivingEnemyInReachIsDamagedAndTheDeadAreNot)
{
    auto state = armedBox();
    test::HeadlessMachine machine;
    placeShot(*state, 5, 20.5f, 10.5f, 10.0f);
    placeEnemy(*state, 3, 20.9f, 10.5f, 100);
    placeEnemy(*state, 7, 20.2f, 10.7f, 100);
    placeEnemy(*state, 9, 20.5f, 10.6f, 0);
    placeEnemy(*state, 11, 20.5f, 10.4f, -4);
    updateWeapons(*state, machine);
    EXPECT_EQ(state->Enemy[3].health, 94);
    EXPECT_EQ(state->Enemy[7].health, 94);
    EXPECT_EQ(state->Enemy[9].health, 0);
    EXPECT_EQ(state->Enemy[11].health, -4);
    // Only a killing hit stains the floor.
    EXPECT_EQ(state->FloorMap(20, 10), 0);
}

TEST(ShotHits, AKillStainsTheFloorRedOrGreyForTheRobot)
{
    auto state = armedBox();
    test::HeadlessMachine machine;
    state->plasmaFlying = 1;
    placeShot(*state, 0, 20.5f, 10.5f, 10.0f);
    placeEnemy(*state, 5, 20.2f, 10.2f, 60);
    placeEnemy(*state, GameState::ROBOT, 20.5f, 11.05f, 60);
    updateWeapons(*state, machine);
    EXPECT_EQ(state->Enemy[5].health, -11);
    EXPECT_EQ(state->Enemy[GameState::ROBOT].health, -5);
    EXPECT_EQ(state->FloorMap(20, 10), 4);
    EXPECT_EQ(state->FloorMap(20, 11), 8);
}

// The shot starts at (10.5, 10.5) and moves 10 * 0.0625 = 0.625 in the same frame, which also
// takes the first ticks off its life of 20. The cooldown is still a full 18 at the end of the
// frame. With one slot, nextShot wraps straight back to 0.
TEST(Firing, APlasmaShotLeavesAlongTheViewAndMovesInItsLaunchFrame)
{
    auto state = armedBox();
    test::HeadlessMachine machine;
    state->KeyTable[29] = 1;
    state->roundedAngle = 100;
    updateWeapons(*state, machine);

    const PlayerShotRecord& shot = state->PlayerShot[0];
    EXPECT_EQ(shot.life, 20.0f - FRAME_TICKS);
    EXPECT_EQ(shot.active, 1);
    EXPECT_FLOAT_EQ(shot.vx, 10.0f);
    EXPECT_FLOAT_EQ(shot.x, 11.125f);
    EXPECT_FLOAT_EQ(shot.y, 10.5f);
    EXPECT_EQ(state->ammo[0], 34);
    EXPECT_EQ(state->ammo[1], 300);
    EXPECT_EQ(state->cooldown, 18.0f);
    EXPECT_EQ(state->plasmaFlying, 1);
    EXPECT_EQ(state->nextShot, 0);
    EXPECT_EQ(machine.tonesRequested(), 0);

    // What the draw list and the shot figure use.
    const float distance = std::sqrt(0.625f * 0.625f + 0.01f);
    // The direction does not come from roundedAngle, which is 100 here, but the column does: 0 -
    // 100 wraps to 1700. Slot s writes its distance to depth entry 40 + s.
    EXPECT_EQ(shot.bearing, 0);
    EXPECT_FLOAT_EQ(shot.distance, distance);
    EXPECT_EQ(state->DrawList.depth[40], shot.distance);
    EXPECT_EQ(shot.screenX, 1700);
    EXPECT_EQ(shot.radius, 47);
}

TEST(Firing, ClicksOnlyWithSoundOn)
{
    auto state = armedBox();
    test::HeadlessMachine machine;
    state->KeyTable[29] = 1;
    state->soundOn = 1;
    updateWeapons(*state, machine);
    EXPECT_EQ(machine.tonesRequested(), 1);
}

// Each case fails one condition and meets the others. The slot with life 0.5 runs out in this very
// frame but still blocks the shot, because the firing check reads the life before the countdown.
TEST(Firing, NeedsCtrlCooldownAFreeSlotAndAmmunition)
{
    struct Case {
        const char* name;
        int16_t ctrl;
        float cooldown;
        float slotLife;
        int16_t ammo;
    };
    const Case cases[] = {
        {"no Ctrl", 0, 0.0f, 0.0f, 35},
        {"cooldown above 0", 1, 0.01f, 0.0f, 35},
        {"slot still alive", 1, -3.0f, 0.5f, 35},
        {"no ammunition", 1, -3.0f, 0.0f, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto state = armedBox();
        test::HeadlessMachine machine;
        state->KeyTable[29] = c.ctrl;
        state->cooldown = c.cooldown;
        state->PlayerShot[0].life = c.slotLife;
        state->ammo[0] = c.ammo;
        state->soundOn = 1;
        updateWeapons(*state, machine);
        EXPECT_EQ(state->ammo[0], c.ammo);
        // updateWeapons does not count the cooldown down itself, so a refused shot leaves it
        // exactly as it was.
        EXPECT_EQ(state->cooldown, c.cooldown);
        EXPECT_EQ(state->PlayerShot[0].active, 0);
        EXPECT_EQ(state->plasmaFlying, 0);
        EXPECT_EQ(machine.tonesRequested(), 0);
    }
}

// Choosing the machine gun keeps nextShot, so the first shot goes into slot 8. Slot 9 is still
// empty after that frame: holding Ctrl gives one shot, not a burst.
TEST(Firing, TheMachineGunFiresOneShotAFrameAndWrapsAfterSlotNine)
{
    auto state = armedBox();
    test::HeadlessMachine machine;
    state->KeyTable[3] = 1;
    state->KeyTable[29] = 1;
    state->nextShot = 8;
    updateWeapons(*state, machine);
    EXPECT_EQ(state->weapon, 1);
    EXPECT_EQ(state->shotSlots, 10);
    EXPECT_EQ(state->weaponName, "machine gun");
    EXPECT_EQ(state->PlayerShot[8].active, 1);
    EXPECT_EQ(state->PlayerShot[9].life, 0.0f);
    EXPECT_EQ(state->nextShot, 9);
    EXPECT_EQ(state->ammo[1], 299);
    EXPECT_EQ(state->plasmaFlying, 0);

    // Cleared by hand, as nothing in updateWeapons lowers it. A cooldown of exactly 0 allows the
    // next shot.
    state->cooldown = 0;
    updateWeapons(*state, machine);
    EXPECT_EQ(state->PlayerShot[9].active, 1);
    EXPECT_EQ(state->nextShot, 0);
    EXPECT_EQ(state->ammo[1], 298);
}

// The weapon changes at once, but nextShot still points at slot 0, where the plasma shot lives.
// The gun does not look for another free slot, so no shot leaves and no ammunition is spent.
TEST(Firing, SwitchingToTheMachineGunWaitsForTheLivePlasmaShot)
{
    auto state = armedBox();
    test::HeadlessMachine machine;
    state->plasmaFlying = 1;
    placeShot(*state, 0, 30.5f, 20.5f, 5.0f);
    state->KeyTable[3] = 1;
    state->KeyTable[29] = 1;
    updateWeapons(*state, machine);
    EXPECT_EQ(state->weapon, 1);
    EXPECT_EQ(state->nextShot, 0);
    EXPECT_EQ(state->ammo[1], 300);
    EXPECT_EQ(state->PlayerShot[0].life, 5.0f);
    EXPECT_EQ(state->PlayerShot[1].life, 0.0f);
}

// Key one puts nextShot back to 0, which the plasma gun needs because it has no other slot.
TEST(Firing, KeyOneResetsTheSlotAndBothKeysLeaveTheMachineGunAtSlotZero)
{
    auto state = armedBox();
    test::HeadlessMachine machine;
    state->weapon = 1;
    state->shotSlots = 10;
    state->weaponName = "machine gun";
    state->nextShot = 6;
    state->KeyTable[2] = 1;
    updateWeapons(*state, machine);
    EXPECT_EQ(state->weapon, 0);
    EXPECT_EQ(state->nextShot, 0);
    EXPECT_EQ(state->shotSlots, 1);
    EXPECT_EQ(state->weaponName, " plasma gun");

    // Key one is still held. It is handled first and resets the slot, then key two chooses the
    // machine gun, which therefore starts at 0 and not at 4.
    state->nextShot = 4;
    state->KeyTable[3] = 1;
    updateWeapons(*state, machine);
    EXPECT_EQ(state->weapon, 1);
    EXPECT_EQ(state->shotSlots, 10);
    EXPECT_EQ(state->nextShot, 0);
}

// The flag is cleared only when the life falls below 0. A life that lands exactly on 0 leaves it
// set until a later frame takes the life under.
TEST(Firing, PlasmaFlyingStaysSetWhenSlotZerosLifeEndsAtExactlyZero)
{
    auto state = armedBox();
    test::HeadlessMachine machine;
    state->plasmaFlying = 1;
    state->PlayerShot[0].life = FRAME_TICKS;
    state->PlayerShot[0].active = 1;
    state->PlayerShot[0].x = 30.5f;
    state->PlayerShot[0].y = 20.5f;
    updateWeapons(*state, machine);
    EXPECT_EQ(state->PlayerShot[0].life, 0.0f);
    EXPECT_EQ(state->plasmaFlying, 1);

    state->PlayerShot[0].life = 0.5f;
    updateWeapons(*state, machine);
    EXPECT_LT(state->PlayerShot[0].life, 0.0f);
    EXPECT_EQ(state->plasmaFlying, 0);
}

// The step would end at 11.9 + 0.625 = 12.525, in column 12. The shot stops where it was, and that
// block leaves both WorldMap and TextureBank, whose second index is the map column plus 2.
TEST(ShotFlight, AnIceBlockIsShotOutAndItsFloorStaysWhite)
{
    auto state = armedBox();
    test::HeadlessMachine machine;
    for (int column : {12, 13}) {
        state->WorldMap(column, 10) = GameState::ICE_BLOCK;
        state->TextureBank(4, column + 2, 29) = GameState::ICE_BLOCK;
        state->FloorMap(column, 10) = 15;
    }
    placeShot(*state, 4, 11.9f, 10.5f, 10.0f);
    state->PlayerShot[4].vx = 10.0f;
    updateWeapons(*state, machine);

    EXPECT_EQ(state->PlayerShot[4].active, 0);
    EXPECT_EQ(state->PlayerShot[4].vx, 0.0f);
    EXPECT_EQ(state->PlayerShot[4].x, 11.9f);
    EXPECT_EQ(state->WorldMap(12, 10), 0);
    EXPECT_EQ(state->TextureBank(4, 14, 29), 0);
    EXPECT_EQ(state->FloorMap(12, 10), 15);
    // Exactly that block.
    EXPECT_EQ(state->WorldMap(13, 10), GameState::ICE_BLOCK);
    EXPECT_EQ(state->TextureBank(4, 15, 29), GameState::ICE_BLOCK);
}

// At x 0.9 the shot is already in the border column. It is spent before it moves, though its life
// has been counted down.
TEST(ShotFlight, AShotOutsideTheBoundsIsSpentWithoutFlying)
{
    auto state = armedBox();
    test::HeadlessMachine machine;
    placeShot(*state, 2, 0.9f, 10.5f, 10.0f);
    state->PlayerShot[2].vx = 10.0f;
    updateWeapons(*state, machine);
    EXPECT_EQ(state->PlayerShot[2].active, 0);
    EXPECT_EQ(state->PlayerShot[2].x, 0.9f);
    EXPECT_EQ(state->PlayerShot[2].life, 10.0f);
}

}  // namespace
}  // namespace bf
