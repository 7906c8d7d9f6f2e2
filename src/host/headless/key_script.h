// The key script in its text form, as brimfrost-run reads it from a file and the web page from
// its address: one line a frame, "FRAME BYTE...", frames counted from 1 and in order, bytes of
// scan code set 1 in hexadecimal, '#' starting a comment.
#pragma once

#include "host/headless/headless_host.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace bf {

// A problem with one line of a key script.
struct KeyScriptProblem {
    int line = 0;  // from 1
    std::string what;
};

// The lines of text, separated by `separator`, as a script; nothing, with the first problem, when
// a line is malformed or out of order. A piece of the text that a problem names is quoted through
// quotedInput, so the problem is one short line whatever the text.
std::optional<KeyScript> parseKeyScript(std::string_view text, char separator, KeyScriptProblem& problem);

// The scan-code bytes (press and release, with Shift around them where the character needs it) of
// a title key: "enter", "space" or one character; nothing when no key types it.
std::optional<std::vector<uint8_t>> titleKeyBytes(std::string_view key);

}  // namespace bf
