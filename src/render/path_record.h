// A record of the paths one call of a drawing routine took: which of its fast and checked forms
// drew how much. The routines fill one as they go, for whoever asks for it; the tests that hold a
// fast path to its checked one assert through it that each side took the path it means to, so
// that no test compares a path with itself.
#pragma once

#include <array>
#include <cstddef>

namespace bf {

// Path is an enum class of the routine's paths whose last enumerator, Count, counts them.
template <class Path>
class PathRecord {
public:
    void take(Path path, int times = 1) { counts_[index(path)] += times; }
    int count(Path path) const { return counts_[index(path)]; }
    bool took(Path path) const { return count(path) > 0; }

private:
    static constexpr std::size_t index(Path path) { return static_cast<std::size_t>(path); }
    std::array<int, index(Path::Count)> counts_{};
};

}  // namespace bf
