// Golden runs: recordings kept beside a fingerprint of every frame they played (the screen and the
// whole game state) and the state file of their end. Replaying one must give the same again; any
// change of the game's behaviour shows as the first frame that differs.
#pragma once

#include "host/replay/recording.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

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
    std::string stopped;              // why the replay stopped early; empty when it played through
};

// Replays the recording on the headless host, start-up to its end, fingerprinting every frame.
GoldenResult replayGolden(const Recording& recording);

// The end state as kept: one key a line, so that a change shows in a diff as the keys it moved.
std::string endStateText(const nlohmann::ordered_json& state);
// The end state as it reads back from that text.
nlohmann::ordered_json asKept(const nlohmann::ordered_json& state);

// The fingerprint file: one line "FRAME SCREEN STATE" a frame, the hashes in hexadecimal.
std::string fingerprintText(const std::vector<FrameFingerprint>& frames);
std::optional<std::vector<FrameFingerprint>> parseFingerprints(const std::string& text);

}  // namespace bf::golden
