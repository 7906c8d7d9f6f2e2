// The keys of the game by keyboard scan code, which is also their element of KeyTable. No other
// key has an effect during play.
#pragma once

namespace bf {

inline constexpr int KEY_ESC = 1;
inline constexpr int KEY_ONE = 2;
inline constexpr int KEY_TWO = 3;
inline constexpr int KEY_CTRL = 29;
inline constexpr int KEY_J = 36;
inline constexpr int KEY_ALT = 56;
inline constexpr int KEY_UP = 72;
inline constexpr int KEY_LEFT = 75;
inline constexpr int KEY_RIGHT = 77;
inline constexpr int KEY_DOWN = 80;

}  // namespace bf
