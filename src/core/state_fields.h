// Every field of the game state and of its records, each named once, by the game's own names.
// The state file is written from these lists, and a test holds them to the structs: a field added
// to GameState (or to a record) and not listed here fails it.
//
// visitFields(s, visit) calls visit(name, field) for each field in declaration order, or
// visit(name, field, shape) where the field is to be read in a shape of its own;
// visitUnsavedFields(s, visit) each field of GameState that no state file holds.
#pragma once

#include "core/game_state.h"

#include <type_traits>

namespace bf {

enum class FieldShape {
    bytes,           // a table of words read as its bytes, low byte first (machine code)
    characterCodes,  // a text read as the codes of its characters (machine code)
};

// Matches T and const T.
template <class S, class T>
concept StateOf = std::is_same_v<std::remove_const_t<S>, T>;

template <class Visit>
void visitConstants(Visit&& visit)
{
    visit("TEXTURE_LAST", GameState::TEXTURE_LAST);
    visit("MAP_ROWS", GameState::MAP_ROWS);
    visit("MAP_COLUMNS", GameState::MAP_COLUMNS);
    visit("SHOT_LAST", GameState::SHOT_LAST);
    visit("ENEMY_COUNT", GameState::ENEMY_COUNT);
    visit("ENEMY_LAST", GameState::ENEMY_LAST);
    visit("PACK_COUNT", GameState::PACK_COUNT);
    visit("SHOT_ID_BASE", GameState::SHOT_ID_BASE);
    visit("DRAW_LAST", GameState::DRAW_LAST);
    visit("ACCELERATION", GameState::ACCELERATION);
    visit("ANGLE_STEPS", GameState::ANGLE_STEPS);
    visit("ICE_BLOCK", GameState::ICE_BLOCK);
    visit("ROBOT", GameState::ROBOT);
}

template <StateOf<EnemyRecord> Record, class Visit>
void visitFields(Record& enemy, Visit&& visit)
{
    visit("health", enemy.health);
    visit("x", enemy.x);
    visit("y", enemy.y);
    visit("screenX", enemy.screenX);
    visit("screenY", enemy.screenY);
    visit("vx", enemy.vx);
    visit("vy", enemy.vy);
    visit("scale", enemy.scale);
    visit("bearing", enemy.bearing);
}

template <StateOf<FireballRecord> Record, class Visit>
void visitFields(Record& fireball, Visit&& visit)
{
    visit("life", fireball.life);
    visit("active", fireball.active);
    visit("x", fireball.x);
    visit("y", fireball.y);
    visit("vx", fireball.vx);
    visit("vy", fireball.vy);
    visit("distance", fireball.distance);
    visit("screenX", fireball.screenX);
    visit("radius", fireball.radius);
}

template <StateOf<PlayerShotRecord> Record, class Visit>
void visitFields(Record& shot, Visit&& visit)
{
    visit("life", shot.life);
    visit("active", shot.active);
    visit("x", shot.x);
    visit("y", shot.y);
    visit("vx", shot.vx);
    visit("vy", shot.vy);
    visit("bearing", shot.bearing);
    visit("distance", shot.distance);
    visit("screenX", shot.screenX);
    visit("radius", shot.radius);
}

template <StateOf<HealthPackRecord> Record, class Visit>
void visitFields(Record& pack, Visit&& visit)
{
    visit("present", pack.present);
    visit("x", pack.x);
    visit("y", pack.y);
    visit("scale", pack.scale);
    visit("screenX", pack.screenX);
    visit("screenY", pack.screenY);
    visit("distance", pack.distance);
}

template <StateOf<GameState::DrawListTables> Tables, class Visit>
void visitFields(Tables& list, Visit&& visit)
{
    visit("depth", list.depth);
    visit("key", list.key);
    visit("order", list.order);
}

template <StateOf<GameState> State, class Visit>
void visitFields(State& s, Visit&& visit)
{
    visit("playerX", s.playerX);
    visit("playerY", s.playerY);
    visit("playerAngle", s.playerAngle);
    visit("velocityX", s.velocityX);
    visit("velocityY", s.velocityY);
    visit("turnRate", s.turnRate);
    visit("health", s.health);

    visit("viewX", s.viewX);
    visit("viewY", s.viewY);
    visit("viewAngle", s.viewAngle);
    visit("roundedAngle", s.roundedAngle);
    visit("frameTime", s.frameTime);
    visit("frameTicks", s.frameTicks);
    visit("frameClock", s.frameClock);
    visit("framesCounted", s.framesCounted);
    visit("countedSecond", s.countedSecond);
    visit("framesPerSecond", s.framesPerSecond);

    visit("weapon", s.weapon);
    visit("weaponName", s.weaponName);
    visit("ammo", s.ammo);
    visit("shotSlots", s.shotSlots);
    visit("nextShot", s.nextShot);
    visit("cooldown", s.cooldown);
    visit("plasmaFlying", s.plasmaFlying);
    visit("soundOn", s.soundOn);

    visit("cheat", s.cheat);
    visit("cheatReadyAt", s.cheatReadyAt);
    visit("kills", s.kills);

    visit("healthShown", s.healthShown);
    visit("cheatShown", s.cheatShown);
    visit("weaponShown", s.weaponShown);
    visit("killsShown", s.killsShown);
    visit("ammoShown", s.ammoShown);
    visit("fpsShown", s.fpsShown);

    visit("spanBothPixels", s.spanBothPixels);
    visit("handlerInstalled", s.handlerInstalled);
    visit("CopyRoutine", s.CopyRoutine, FieldShape::characterCodes);
    visit("FigureColours", s.FigureColours);
    visit("levelReadPosition", s.levelReadPosition);
    visit("errorTrapInstalled", s.errorTrapInstalled);

    visit("shotBearing", s.shotBearing);
    visit("enemyBearing", s.enemyBearing);
    visit("fireballBearing", s.fireballBearing);
    visit("packBearing", s.packBearing);

    visit("KeyTable", s.KeyTable);
    visit("HandlerStore", s.HandlerStore, FieldShape::bytes);
    visit("DepthBuffer", s.DepthBuffer);
    visit("WorldMap", s.WorldMap);
    visit("FloorMap", s.FloorMap);
    visit("CeilingMap", s.CeilingMap);
    visit("TextureBank", s.TextureBank);
    visit("FrameBuffer", s.FrameBuffer);

    visit("SineTable", s.SineTable);
    visit("CosineTable", s.CosineTable);
    visit("RayStepX", s.RayStepX);
    visit("RayStepY", s.RayStepY);
    visit("ColumnFactor", s.ColumnFactor);
    visit("ColumnAngle", s.ColumnAngle);
    visit("ColourHighWord", s.ColourHighWord);
    visit("ColourPairWord", s.ColourPairWord);

    visit("Enemy", s.Enemy);
    visit("Fireball", s.Fireball);
    visit("PlayerShot", s.PlayerShot);
    visit("HealthPack", s.HealthPack);
    visit("DrawList", s.DrawList);
}

// The fields of GameState that no state file holds, as visitFields lists the others: what follows
// from the tables and the program's options rather than from play.
template <StateOf<GameState> S, class Visit>
void visitUnsavedFields(S& s, Visit&& visit)
{
    visit("viewProof", s.viewProof);
}

}  // namespace bf
