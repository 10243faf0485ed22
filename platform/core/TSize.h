#pragma once
// A picture's width and height in pixels, as the framework's pictures measure them.

namespace varnelio {

struct TSize {
    int Width = 0;
    int Height = 0;
    bool operator==(const TSize&) const = default;
};

} // namespace varnelio
