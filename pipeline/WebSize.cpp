/*
 * Builds and describes sizes of two kinds, told apart by a longer side of 0, which marks a box
 * with its own sides.
 */
#include "pipeline/WebSize.h"

#include <algorithm>

namespace varnelio {

WebSize WebSize::Box(int width, int height) {
    WebSize box(0);
    box.width = width;
    box.height = height;
    return box;
}

int WebSize::LongestSide() const {
    return IsBox() ? std::max(width, height) : longSide;
}

std::string WebSize::Text() const {
    return IsBox() ? std::to_string(width) + "x" + std::to_string(height) : std::to_string(longSide);
}

} // namespace varnelio
