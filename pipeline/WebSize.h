#pragma once
// One size a photo's web version is asked for: a longer side ("600", the window's rule), or a box
// ("1200x630") that the picture fits within or fills (ConversionOptions.h).
//
//   std::vector<WebSize> sizes = {320, WebSize::Box(1200, 630)};
//   sizes[1].Text();   // "1200x630", as it names the version and fills {taille}

#include <string>

namespace varnelio {

inline constexpr int kDefaultLongSide = 600;

// How a box is used: the whole photo within it, or the box covered and the excess cropped.
enum class BoxFit { Fit, Fill };

// Where a crop is placed in the photo, as it is seen upright; Attention: where the detail is
// (AttentionCrop.h).
enum class Gravity { Centre, Top, Bottom, Left, Right, Attention };

struct WebSize {
    int longSide = kDefaultLongSide; // 0 for a box
    int width = 0;                   // a box's sides
    int height = 0;

    // A longer side: `sizes = {320, 640}`.
    WebSize(int side = kDefaultLongSide) : longSide(side) {}
    static WebSize Box(int width, int height);

    bool IsBox() const { return longSide == 0; }
    // The longer side a version of this size can have at most.
    int LongestSide() const;
    // "600" or "1200x630".
    std::string Text() const;
    bool operator==(const WebSize&) const = default;
};

} // namespace varnelio
