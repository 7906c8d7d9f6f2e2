// Loading the two machine-code routines from the level data, and the real-mode address map that
// lets their addresses reach the game's tables.
#include "game/machine_code.h"

#include "core/game_state.h"
#include "core/level_data.h"
#include "core/numbers.h"
#include "machine/machine.h"

#include <span>

namespace bf {
namespace {

// Where KeyTable element 0 lives, as the handler block's bytes 16 to 19 hold it.
constexpr uint16_t KEY_TABLE_OFFSET = 0;
constexpr uint16_t KEY_TABLE_ADDRESS_BYTE = 16;
constexpr int COPY_ROUTINE_LENGTH = 28;

// A byte position within a segment; one beyond 65535 does not exist.
uint16_t segmentOffset(int32_t position)
{
    if (position < 0 || position > 0xFFFF)
        raiseRunError("Overflow");
    return static_cast<uint16_t>(position);
}

// A byte value 0 to 255; anything else does not fit in a byte.
uint8_t byteValue(int32_t value)
{
    if (value < 0 || value > 0xFF)
        raiseRunError("Overflow");
    return static_cast<uint8_t>(value);
}

// The character of a code 0 to 255; any other code is not a character.
char characterOf(int32_t code)
{
    if (code < 0 || code > 255)
        raiseRunError("Illegal function call");
    return static_cast<char>(static_cast<unsigned char>(code));
}

}  // namespace

void mapMachineMemory(GameState& state, Machine& machine)
{
    RealModeMemory& memory = machine.memory();
    memory.mapSegment(HANDLER_STORE_SEGMENT, state.HandlerStore.bytes());
    memory.mapSegment(KEY_TABLE_SEGMENT, state.KeyTable.bytes());
    memory.mapSegment(FRAME_BUFFER_SEGMENT, state.FrameBuffer.bytes());
    memory.mapSegment(VIDEO_SEGMENT, std::as_writable_bytes(machine.videoMemory()));
}

void loadMachineCode(GameState& state, Machine& machine)
{
    RealModeMemory& memory = machine.memory();
    restoreLevelData(state);

    // The handler block, byte by byte into HandlerStore's segment, up to the negative end marker.
    int32_t position = 0;
    for (int32_t value = readLevelInteger(state); value >= 0; value = readLevelInteger(state)) {
        memory.poke(HANDLER_STORE_SEGMENT, segmentOffset(position), byteValue(value & 0xFF));
        position = toInt32(int64_t{position} + 1);
    }

    // The interrupt routine finds KeyTable through these four bytes: segment, then offset.
    const uint8_t address[] = {KEY_TABLE_SEGMENT & 0xFF, (KEY_TABLE_SEGMENT & 0xFF00) >> 8, KEY_TABLE_OFFSET & 0xFF,
        (KEY_TABLE_OFFSET & 0xFF00) >> 8};
    for (int i = 0; i < 4; ++i)
        memory.poke(HANDLER_STORE_SEGMENT, segmentOffset(KEY_TABLE_ADDRESS_BYTE + i), address[i]);

    for (int k = 1; k <= COPY_ROUTINE_LENGTH; ++k)
        state.CopyRoutine += characterOf(roundToInt32(readLevelReal(state)));
}

}  // namespace bf
