// The frame loop and the end of the game, and runGame: the one loop every program runs.
#pragma once

namespace bf {
struct GameState;
class Machine;

// What a program sees of the run: a hook before each frame starts and one after it was shown.
// The headless runner delivers its key script before a frame and writes its screenshots and state
// files after one; a test checks the game there.
class FrameObserver {
public:
    virtual ~FrameObserver() = default;
    // Frame `frame` (counted from 1) is about to start; false stops the run before it.
    virtual bool beforeFrame(int frame) = 0;
    // Frame `frame` is complete and on the screen.
    virtual void afterFrame(int frame) = 0;
};

// How far a run has come.
struct GameProgress {
    int framesCompleted = 0;
    bool ended = false;  // the loop test ended the game and its end sequence has run
};

// The whole game: start-up, then playFrames until the observer stops it or the game ends.
GameProgress runGame(GameState& state, Machine& machine, FrameObserver& observer);

// Frames from the next one on, each after delivering the key bytes that came in since the last
// one, until the observer stops them or the loop test ends the game; the end sequence follows an
// ended game. A run that the observer stopped goes on where it stood when this is called again.
void playFrames(GameState& state, Machine& machine, FrameObserver& observer, GameProgress& progress);

// One frame; returns whether the next frame starts (the loop test).
bool runFrame(GameState& state, Machine& machine);
// The closing message and the final waits.
void endSequence(GameState& state, Machine& machine);
// Whether the game ended won: all enemies dead and health above 0.
bool gameWon(const GameState& state);
// The closing message of the end sequence.
const char* closingMessage(const GameState& state);

}  // namespace bf
