// The frame loop and the end of the game.
#pragma once

namespace bf {
struct GameState;
class Platform;

// One frame; returns whether the next frame starts (the loop test).
bool runFrame(GameState& state, Platform& platform);
// The closing message and the final waits.
void endSequence(GameState& state, Platform& platform);
// Whether the game ended won: all enemies dead and health above 0.
bool gameWon(const GameState& state);
// The closing message of the end sequence.
const char* closingMessage(const GameState& state);

// The whole game: start-up, frames until the loop test ends them, the end sequence.
void runGame(GameState& state, Platform& platform);

} // namespace bf
