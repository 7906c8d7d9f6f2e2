// A record of the paths one call of a drawing routine took: which of its fast and checked forms
// drew how much. The tests that hold a fast path to its checked one assert through it that each
// side took the path it means to, so that no test compares a path with itself. Only the test
// programs' build of the game (BRIMFROST_PATH_RECORDS) keeps it; everywhere else it holds nothing
// and taking a path costs nothing.
#pragma once

#include <array>
#include <cstddef>

namespace bf {

#ifdef BRIMFROST_PATH_RECORDS
inline constexpr bool PATH_RECORDS = true;
#else
inline constexpr bool PATH_RECORDS = false;
#endif

// Path is an enum class of the routine's paths whose last enumerator, Count, counts them.
template <class Path>
class PathRecord {
public:
    void take([[maybe_unused]] Path path, [[maybe_unused]] int times = 1)
    {
        if constexpr (PATH_RECORDS)
            counts_[index(path)] += times;
    }
    int count([[maybe_unused]] Path path) const
    {
        if constexpr (PATH_RECORDS)
            return counts_[index(path)];
        else
            return 0;
    }
    bool took(Path path) const { return count(path) > 0; }

private:
    static constexpr std::size_t index(Path path) { return static_cast<std::size_t>(path); }
    std::array<int, PATH_RECORDS ? index(Path::Count) : 0> counts_{};
};

}  // namespace bf
