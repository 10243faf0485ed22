/*
 * Reduces the picture to one detail total per column or row along the side being cropped, then
 * slides a window of the crop's length over those totals to choose its start. Only one axis is
 * ever moved, and the crop's size never changes.
 */
#include "pipeline/AttentionCrop.h"

#include <cstdint>
#include <cstdlib>
#include <vector>

namespace varnelio {

namespace {

// The caller's size for `luma` sets how many pixels are read.
void LumaRow(const TBitmap& picture, int y, std::vector<int>& luma) {
    const std::uint8_t* row = picture.ScanLine(y);
    for (std::size_t x = 0; x < luma.size(); ++x) {
        const std::uint8_t* pixel = row + 3 * x;
        // The weights add up to 256, so white stays 255 after the shift; adding 128 rounds to
        // nearest.
        luma[x] = (29 * pixel[0] + 150 * pixel[1] + 77 * pixel[2] + 128) >> 8;
    }
}

// The detail of every column (alongX) or every row of the picture.
std::vector<std::int64_t> DetailProfile(const TBitmap& picture, bool alongX) {
    const int width = picture.Width();
    const int height = picture.Height();
    std::vector<std::int64_t> profile(static_cast<std::size_t>(alongX ? width : height));
    std::vector<int> above(static_cast<std::size_t>(width));
    std::vector<int> here(static_cast<std::size_t>(width));
    std::vector<int> below(static_cast<std::size_t>(width));
    // Row 0 is read before the loop, so the picture must have at least one row.
    LumaRow(picture, 0, here);
    above = here;
    for (int y = 0; y < height; ++y) {
        if (y + 1 < height) {
            LumaRow(picture, y + 1, below);
        } else {
            below = here;
        }
        std::int64_t rowDetail = 0;
        for (int x = 0; x < width; ++x) {
            const std::size_t i = static_cast<std::size_t>(x);
            const int left = here[x > 0 ? i - 1 : i];
            const int right = here[x + 1 < width ? i + 1 : i];
            const int detail = std::abs(4 * here[i] - left - right - above[i] - below[i]);
            if (alongX) {
                profile[i] += detail;
            } else {
                rowDetail += detail;
            }
        }
        if (!alongX) {
            profile[static_cast<std::size_t>(y)] = rowDetail;
        }
        // Rotates the three buffers without copying: `above` takes the current row, `here` the
        // next one, and `below` a stale row that the next pass overwrites.
        std::swap(above, here);
        std::swap(here, below);
    }
    return profile;
}

// The start of the window of `length` with the most detail; of a run of equal ones, its middle.
int BestStart(const std::vector<std::int64_t>& profile, int length) {
    // `length` must not exceed the profile's size; PlaceByDetail calls this only when the crop is
    // strictly shorter.
    const int last = static_cast<int>(profile.size()) - length;
    std::int64_t sum = 0;
    for (int i = 0; i < length; ++i) {
        sum += profile[static_cast<std::size_t>(i)];
    }
    std::int64_t best = sum;
    int runStart = 0;
    int runEnd = 0;
    bool inRun = true;
    for (int start = 1; start <= last; ++start) {
        // Adds the entry that comes in and drops the one that leaves, so the cost doesn't depend
        // on `length`.
        sum += profile[static_cast<std::size_t>(start + length - 1)] -
               profile[static_cast<std::size_t>(start - 1)];
        if (sum > best) {
            best = sum;
            runStart = runEnd = start;
            inRun = true;
        } else if (sum == best && inRun) {
            runEnd = start;
        } else {
            // Ends the run, so a later equal window can't stretch it across a worse one: sums 7,
            // 7, 3, 7 keep the run 0 to 1 and give 0.
            inRun = false;
        }
    }
    return runStart + (runEnd - runStart) / 2;
}

} // namespace

SourceWindow PlaceByDetail(const TBitmap& picture, SourceWindow crop) {
    // A crop shorter on both sides moves only in x and keeps the y it came with.
    if (crop.width < picture.Width()) {
        crop.x = BestStart(DetailProfile(picture, true), crop.width);
    } else if (crop.height < picture.Height()) {
        crop.y = BestStart(DetailProfile(picture, false), crop.height);
    }
    return crop;
}

} // namespace varnelio
