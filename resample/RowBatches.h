#pragma once
// Rows in batches, as a reader hands them to the row resampler (RowResampler.h) and its sinks
// hand them on.

#include <cstdint>
#include <functional>

namespace varnelio {

inline constexpr int kRowBatch = 16;

struct RowsSize {
    int width = 0;
    int height = 0;
};

// The part of the source a size is made from; a width or height of 0 is the whole source.
struct SourceWindow {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
};

// One size and the part of the source it is made from.
struct RowsTarget {
    RowsSize size;
    SourceWindow window;
};

using ReadRows = std::function<void(std::uint8_t* const* rows, int count)>;
// Takes the next `count` destination rows (at most kRowBatch), in order; they are overwritten
// after it returns.
using TakeRows = std::function<void(const std::uint8_t* const* rows, int count)>;

} // namespace varnelio
