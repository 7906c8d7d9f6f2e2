// Fixed tables of the game state. Every access is checked: an index outside the table raises
// RunError ("Subscript out of range") instead of touching memory that is not the table's.
#pragma once

#include "core/numbers.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

namespace bf {

// Elements 0 to N - 1.
template <class T, int N>
class Table {
public:
    static constexpr int size = N;

    T& operator[](int index)
    {
        check(index);
        return items_[static_cast<std::size_t>(index)];
    }
    const T& operator[](int index) const
    {
        check(index);
        return items_[static_cast<std::size_t>(index)];
    }

    T* data() { return items_.data(); }
    const T* data() const { return items_.data(); }
    auto begin() { return items_.begin(); }
    auto end() { return items_.end(); }
    auto begin() const { return items_.begin(); }
    auto end() const { return items_.end(); }
    void fill(const T& value) { items_.fill(value); }

    std::span<std::byte> bytes() { return std::as_writable_bytes(std::span<T>(items_)); }

private:
    static void check(int index)
    {
        if (index < 0 || index >= N)
            raiseRunError("Subscript out of range");
    }
    std::array<T, N> items_{};
};

// A table of two indices, (column 0 to W - 1, row 0 to H - 1).
template <class T, int W, int H>
class Grid {
public:
    static constexpr int columns = W;
    static constexpr int rows = H;

    T& operator()(int x, int y)
    {
        check(x, y);
        return items_[static_cast<std::size_t>(x) * H + static_cast<std::size_t>(y)];
    }
    const T& operator()(int x, int y) const
    {
        check(x, y);
        return items_[static_cast<std::size_t>(x) * H + static_cast<std::size_t>(y)];
    }
    bool contains(int x, int y) const { return x >= 0 && x < W && y >= 0 && y < H; }
    void fill(const T& value) { items_.fill(value); }

private:
    static void check(int x, int y)
    {
        if (x < 0 || x >= W || y < 0 || y >= H)
            raiseRunError("Subscript out of range");
    }
    std::array<T, static_cast<std::size_t>(W* H)> items_{};
};

// A table of three indices, (a 0 to A - 1, b 0 to B - 1, c 0 to C - 1).
template <class T, int A, int B, int C>
class Grid3 {
public:
    T& operator()(int a, int b, int c)
    {
        check(a, b, c);
        return items_[(static_cast<std::size_t>(a) * B + static_cast<std::size_t>(b)) * C +
            static_cast<std::size_t>(c)];
    }
    const T& operator()(int a, int b, int c) const
    {
        check(a, b, c);
        return items_[(static_cast<std::size_t>(a) * B + static_cast<std::size_t>(b)) * C +
            static_cast<std::size_t>(c)];
    }

private:
    static void check(int a, int b, int c)
    {
        if (a < 0 || a >= A || b < 0 || b >= B || c < 0 || c >= C)
            raiseRunError("Subscript out of range");
    }
    std::array<T, static_cast<std::size_t>(A* B* C)> items_{};
};

}  // namespace bf
