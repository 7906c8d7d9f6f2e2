// Golden runs: recordings kept beside a fingerprint of every frame they played (the screen and the
// whole game state) and the state of their end, every scalar field readable and each table as a
// CRC-32. Replaying one must give the same again; any change of the game's behaviour shows as the
// first frame that differs and the end state's fields it moved.
#pragma once

#include "host/replay/recording.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace bf {
struct GameState;
}

namespace bf::golden {

struct FrameFingerprint {
    int frame = 0;
    uint32_t screen = 0;  // CRC-32 of the 64,000 bytes of the graphics screen
    uint32_t state = 0;   // CRC-32 of every field of the game state

    bool operator==(const FrameFingerprint&) const = default;
};

struct GoldenResult {
    std::vector<FrameFingerprint> frames;
    nlohmann::ordered_json endState;  // as brimfrost-run --state end: writes it
    std::string stopped;              // why the replay stopped early or ended otherwise; empty when it played through
};

// Replays the recording on the headless host, start-up to its end, fingerprinting every frame;
// afterEachFrame, where given, sees the state after each frame's fingerprint is taken.
GoldenResult replayGolden(
    const Recording& recording, const std::function<void(const GameState&)>& afterEachFrame = nullptr);

// The end state as kept: every scalar field as it is, and each table (a field holding more than
// eight numbers: the frame buffer, the maps, the record tables, ...) as "crc32:1a2b3c4d", the CRC-32
// of its compact JSON text. The fingerprints hold every frame's screen already; this keeps what a
// reader compares. Screen characters above 127 are code page 437, not UTF-8: they are kept replaced.
nlohmann::ordered_json keptEndState(const nlohmann::ordered_json& state);
// A kept end state as its file: one key a line, so that a change shows in a diff as the keys it moved.
std::string endStateText(const nlohmann::ordered_json& kept);
// Every field in which two kept end states differ, a line each, the values as JSON text:
// "health differs: 48 kept, 47 now", "FrameBuffer differs: "crc32:..." kept, "crc32:..." now".
// Empty when they are the same.
std::string endStateDifferences(const nlohmann::ordered_json& kept, const nlohmann::ordered_json& now);

// The fingerprint file: one line "FRAME SCREEN STATE" a frame, the hashes in hexadecimal.
std::string fingerprintText(const std::vector<FrameFingerprint>& frames);
std::optional<std::vector<FrameFingerprint>> parseFingerprints(const std::string& text);

}  // namespace bf::golden
