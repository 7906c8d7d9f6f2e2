/*
 * Replays a recording through the real game and reduces each finished frame to two CRCs, one of
 * the video memory and one of the state's fields, then takes the state left at the end as JSON.
 * keptEndState shrinks that JSON before it is stored, and endStateText and endStateDifferences
 * work on the shrunken form. fingerprintText and parseFingerprints carry the frames' CRCs to text
 * and back.
 */
#include "golden_run.h"

#include "core/state_fields.h"
#include "game/frame_loop.h"
#include "host/headless/headless_host.h"
#include "host/replay/recording_host.h"
#include "machine/machine.h"
#include "state_json.h"

#include <zlib.h>

#include <cstdio>
#include <iterator>
#include <memory>
#include <sstream>
#include <type_traits>

namespace bf::golden {

namespace {

// Takes the CRC so far and carries it on, so pieces added one after another give the CRC of their
// bytes joined; a new one starts from 0.
uint32_t crcOf(uint32_t crc, const void* bytes, std::size_t size)
{
    return static_cast<uint32_t>(crc32(crc, static_cast<const Bytef*>(bytes), static_cast<uInt>(size)));
}

// More numbers than this make a field of the end state a table, kept as its CRC: the ammunition
// and the figures' colours stay readable, the copy routine's machine code and every bigger table do not.
constexpr std::size_t TABLE_NUMBERS = 8;

// Counts at any depth, so [[1, 2], [3, 4]] gives 4. Strings, booleans and nulls count as 0, so a
// long text never makes a field a table.
std::size_t numbersIn(const nlohmann::ordered_json& value)
{
    if (value.is_number())
        return 1;
    std::size_t count = 0;
    if (value.is_structured())
        for (const auto& element : value)
            count += numbersIn(element);
    return count;
}

std::string crcText(const std::string& text)
{
    char hex[16];
    std::snprintf(hex, sizeof hex, "%08x", crcOf(0, text.data(), text.size()));
    return std::string("crc32:") + hex;
}

// Folds every field of the state, element by element, into one CRC.
struct StateHasher {
    uint32_t crc = 0;

    // The bytes go in as they lie in memory, so 0.0 and -0.0 give different CRCs though they
    // compare equal.
    template <class Number>
    requires std::is_arithmetic_v<Number>
    void add(const Number& number) { crc = crcOf(crc, &number, sizeof number); }
    void add(std::string_view text)
    {
        // The length goes first to mark where a text ends: otherwise "ab" then "c" would give the
        // same CRC as "a" then "bc".
        add(text.size());
        crc = crcOf(crc, text.data(), text.size());
    }
    // Without this overload a std::string would match the record template below better than the
    // conversion to string_view.
    void add(const std::string& text) { add(std::string_view(text)); }
    template <class T, int N>
    void add(const Table<T, N>& table)
    {
        for (const T& element : table)
            add(element);
    }
    template <class T, int W, int H>
    void add(const Grid<T, W, H>& grid)
    {
        for (int x = 0; x < W; ++x)
            for (int y = 0; y < H; ++y)
                add(grid(x, y));
    }
    template <class T, int A, int B, int C>
    void add(const Grid3<T, A, B, C>& grid)
    {
        for (int a = 0; a < A; ++a)
            for (int b = 0; b < B; ++b)
                for (int c = 0; c < C; ++c)
                    add(grid(a, b, c));
    }
    // visitFields calls back into operator() below, which may meet a further record and come here
    // again. Going by fields keeps padding bytes, whose values are not fixed, out of the CRC.
    template <class Record>
    requires std::is_class_v<Record>
    void add(const Record& record) { visitFields(record, *this); }

    // The name is left out: renaming a field keeps the CRC, while a change in the order of visits
    // alters it.
    template <class Field>
    void operator()(const char*, const Field& field)
    {
        add(field);
    }
    template <class Field>
    void operator()(const char*, const Field& field, FieldShape)
    {
        add(field);
    }
};

// Steps the replay frame by frame, fingerprinting each.
class GoldenObserver : public FrameObserver {
public:
    // Everything is held by reference, the callback too, so all of it must outlive the observer.
    GoldenObserver(const Recording& recording, GameState& state, ReplayHost& replay, const Machine& machine,
        std::vector<FrameFingerprint>& frames, const std::function<void(const GameState&)>& afterEachFrame) :
        recording_(recording),
        state_(state),
        replay_(replay),
        machine_(machine),
        frames_(frames),
        afterEachFrame_(afterEachFrame)
    {
    }

    bool beforeFrame(int frame) override { return frame <= recording_.completeFrames(); }
    void afterFrame(int frame) override
    {
        replay_.endFrame(frame);
        StateHasher hasher;
        visitFields(state_, hasher);
        const std::span<const uint8_t> screen = machine_.videoMemory();
        frames_.push_back({frame, crcOf(0, screen.data(), screen.size()), hasher.crc});
        if (afterEachFrame_)
            afterEachFrame_(state_);
    }

private:
    const Recording& recording_;
    GameState& state_;
    ReplayHost& replay_;
    const Machine& machine_;
    std::vector<FrameFingerprint>& frames_;
    const std::function<void(const GameState&)>& afterEachFrame_;
};

}  // namespace

GoldenResult replayGolden(const Recording& recording, const std::function<void(const GameState&)>& afterEachFrame)
{
    GoldenResult result;
    HeadlessHost headless;
    ReplayHost replay(recording, headless);
    Machine machine(replay);
    auto state = std::make_unique<GameState>();
    GoldenObserver observer(recording, *state, replay, machine, result.frames, afterEachFrame);
    // The observer fills result.frames directly, so a replay that stops early still keeps the
    // fingerprints of the frames before the stop.
    try {
        // The game must also have ended where the recorded one did.
        result.stopped = replay.endDifference(runGame(*state, machine, observer).ended);
    } catch (const ReplayStop& stop) {
        result.stopped = stop.what();
    } catch (const RunError& error) {
        result.stopped = error.what();
    }
    result.endState = stateJson(*state, machine.console(), static_cast<int>(result.frames.size()));
    return result;
}

nlohmann::ordered_json keptEndState(const nlohmann::ordered_json& state)
{
    // Through its text and back, so that it compares equal to the file it is written to.
    auto kept =
        nlohmann::ordered_json::parse(state.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace));
    // A field of 8 numbers stays as it is; one of 9 becomes a single CRC string.
    for (auto& field : kept)
        if (numbersIn(field) > TABLE_NUMBERS)
            field = crcText(field.dump());
    return kept;
}

std::string endStateText(const nlohmann::ordered_json& kept)
{
    std::string text = "{\n";
    for (auto field = kept.begin(); field != kept.end(); ++field) {
        text += nlohmann::ordered_json(field.key()).dump() + ": " + field.value().dump();
        text += std::next(field) == kept.end() ? "\n" : ",\n";
    }
    return text + "}\n";
}

// Both sides must be in the kept form, or a table would differ from its own CRC. An empty result
// means no difference.
std::string endStateDifferences(const nlohmann::ordered_json& kept, const nlohmann::ordered_json& now)
{
    std::string lines;
    const auto differs = [&](const std::string& key, const std::string& keptValue, const std::string& nowValue) {
        lines += key + " differs: " + keptValue + " kept, " + nowValue + " now\n";
    };
    for (const auto& [key, value] : kept.items())
        if (!now.contains(key))
            differs(key, value.dump(), "absent");
        else if (now[key] != value)
            differs(key, value.dump(), now[key].dump());
    for (const auto& [key, value] : now.items())
        if (!kept.contains(key))
            differs(key, "not", value.dump());
    return lines;
}

std::string fingerprintText(const std::vector<FrameFingerprint>& frames)
{
    std::string text;
    // Enough for the longest line: 11 characters of frame number, two CRCs of 8, two spaces, the
    // line end and the closing zero make 31.
    char line[40];
    for (const FrameFingerprint& frame : frames) {
        std::snprintf(line, sizeof line, "%d %08x %08x\n", frame.frame, frame.screen, frame.state);
        text += line;
    }
    return text;
}

// One line that does not give three numbers, a blank one included, rejects the whole text; an
// empty text gives an empty list.
std::optional<std::vector<FrameFingerprint>> parseFingerprints(const std::string& text)
{
    std::vector<FrameFingerprint> frames;
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        FrameFingerprint frame;
        if (std::sscanf(line.c_str(), "%d %x %x", &frame.frame, &frame.screen, &frame.state) != 3)
            return std::nullopt;
        frames.push_back(frame);
    }
    return frames;
}

}  // namespace bf::golden
