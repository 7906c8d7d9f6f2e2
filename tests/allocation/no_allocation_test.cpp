// The game allocates nothing after start-up. This program replaces the global operator new and
// delete with counting ones (which is why it is a program of its own), runs the real start-up,
// and then a thousand frames of play with keys: walking, turning, strafing, both weapons, the
// cheat key, and the grey keys' prefix; no operator new may be called in them.
#include "support/game_fixture.h"

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <new>

namespace {

std::atomic<long> allocations{0};

void* allocate(std::size_t size)
{
    ++allocations;
    return std::malloc(size == 0 ? 1 : size);
}

void* allocateAligned(std::size_t size, std::align_val_t alignment)
{
    ++allocations;
    const auto align = static_cast<std::size_t>(alignment);
    return std::aligned_alloc(align, (size + align - 1) / align * align);
}

}  // namespace

void* operator new(std::size_t size)
{
    if (void* block = allocate(size))
        return block;
    throw std::bad_alloc();
}
void* operator new[](std::size_t size) { return operator new(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return allocate(size); }
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return allocate(size); }
void* operator new(std::size_t size, std::align_val_t alignment)
{
    if (void* block = allocateAligned(size, alignment))
        return block;
    throw std::bad_alloc();
}
void* operator new[](std::size_t size, std::align_val_t alignment) { return operator new(size, alignment); }
void operator delete(void* block) noexcept { std::free(block); }
void operator delete[](void* block) noexcept { std::free(block); }
void operator delete(void* block, std::size_t) noexcept { std::free(block); }
void operator delete[](void* block, std::size_t) noexcept { std::free(block); }
void operator delete(void* block, std::align_val_t) noexcept { std::free(block); }
void operator delete[](void* block, std::align_val_t) noexcept { std::free(block); }
void operator delete(void* block, std::size_t, std::align_val_t) noexcept { std::free(block); }
void operator delete[](void* block, std::size_t, std::align_val_t) noexcept { std::free(block); }

namespace bf::test {
namespace {

TEST(Allocation, NoneInAThousandFramesOfPlayAfterStartUp)
{
    const long beforeStartUp = allocations;
    auto game = std::make_unique<Game>();
    // The counter counts: start-up allocates its tables' texts and the fixture its objects.
    ASSERT_GT(allocations, beforeStartUp);

    // Each frame's keys, prepared before counting: a held key now and then released, J pressed
    // twice for a frame so the cheat goes on and off and on, both weapons chosen and fired.
    struct Keys {
        int frame;
        std::array<uint8_t, 2> bytes;
    };
    constexpr std::array<Keys, 22> script = {{{2, {key::j, 0}}, {3, {key::j | key::release, 0}},
        {10, {key::up, key::ctrl}}, {40, {key::left, 0}}, {80, {key::left | key::release, key::alt}},
        {81, {key::right, 0}}, {150, {key::right | key::release, key::alt | key::release}}, {200, {key::two, 0}},
        {201, {key::two | key::release, 0}}, {300, {0xE0, key::down}}, {320, {0xE0, key::up | key::release}},
        {400, {key::j, 0}}, {401, {key::j | key::release, 0}}, {450, {key::right, 0}}, {500, {key::one, 0}},
        {501, {key::one | key::release, 0}}, {600, {key::right | key::release, key::up}}, {700, {key::j, 0}},
        {701, {key::j | key::release, 0}}, {800, {key::down, key::up | key::release}},
        {900, {key::ctrl | key::release, key::down | key::release}}, {950, {key::ctrl, 0}}}};

    const long afterStartUp = allocations;
    std::size_t next = 0;
    for (int frame = 1; frame <= 1000; ++frame) {
        while (next < script.size() && script[next].frame == frame) {
            for (uint8_t byte : script[next].bytes)
                if (byte != 0)
                    game->machine.keyboardByte(byte);
            ++next;
        }
        if (!game->run())
            break;
    }
    const long inPlay = allocations - afterStartUp;
    EXPECT_EQ(game->frames(), 1000);
    EXPECT_EQ(inPlay, 0) << "operator new was called in play";
    // The play went somewhere: shots were fired from both weapons and the player moved.
    EXPECT_LT(game->s().ammo[0], 35);
    EXPECT_LT(game->s().ammo[1], 300);
    EXPECT_EQ(game->s().cheat, 1);
}

}  // namespace
}  // namespace bf::test
