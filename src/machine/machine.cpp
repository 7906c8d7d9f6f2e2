/*
 * Carries the host's key bytes to whichever routine interrupt 9 points at, and builds two polling
 * waits on that. Each pass delivers pending bytes, tries to take a typed character, and idles only
 * if there was none.
 */
#include "machine/machine.h"

#include "machine/keyboard_interrupt.h"

namespace bf {

namespace {
constexpr int KEYBOARD_INTERRUPT = 9;
}  // namespace

Machine::Machine(Host& host) : host_(host)
{
    // The map refers to video_ itself, so bytes written through segment 0xA000 appear in the next
    // screen() without a copy.
    memory_.mapSegment(VIDEO_SEGMENT, std::as_writable_bytes(std::span<uint8_t>(video_)));
}

void Machine::setGraphicsMode()
{
    video_.fill(0);
    console_.enterGraphicsMode(video_);
}

void Machine::showFrame()
{
    host_.present(screen());
    deliverKeys();
}

void Machine::deliverKeys()
{
    std::array<uint8_t, 64> bytes{};
    for (std::size_t count = host_.takeKeyBytes(bytes); count > 0; count = host_.takeKeyBytes(bytes))
        for (std::size_t i = 0; i < count; ++i)
            keyboardByte(bytes[i]);
}

void Machine::keyboardByte(uint8_t byte)
{
    // Looked up afresh for each byte, so a vector changed partway through a batch already applies
    // to the next byte.
    const FarAddress routine = memory_.interruptVector(KEYBOARD_INTERRUPT);
    if (routine == FarAddress{BIOS_KEYBOARD_SEGMENT, BIOS_KEYBOARD_OFFSET})
        systemKeyboard_.byte(byte);
    else
        runKeyboardRoutine(memory_, routine, byte);
}

char Machine::waitForKey()
{
    host_.present(screen());
    for (;;) {
        deliverKeys();
        char character = 0;
        if (systemKeyboard_.takeCharacter(character))
            return character;
        host_.idle();
    }
}

void Machine::waitSecondOrKey()
{
    const float start = clock();
    for (;;) {
        deliverKeys();
        char character = 0;
        // The character is taken and dropped, so a later waitForKey won't return it. Shift alone
        // types nothing and doesn't end the wait.
        if (systemKeyboard_.takeCharacter(character))
            return;
        const float now = clock();
        // A clock that fell back has passed midnight: the wait is over too.
        if (now < start || now - start >= 1.0f)
            return;
        host_.idle();
    }
}

}  // namespace bf
