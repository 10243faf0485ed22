/*
 * Turns batches of source rows into destination rows through a ring of horizontally filtered rows.
 * The constructor works out from the vertical plan which window rows each destination row waits
 * for and which may be dropped. Horizontal fills ring rows and records their addresses in table_,
 * and Vertical filters through that table and advances filtered_. That advance raises FirstNeeded,
 * which in turn frees ring rows for later batches.
 */
#include "resample/RowSink.h"

#include "resample/AxisPlanCache.h"
#include "resample/VerticalPass.h"

#include <algorithm>
#include <stdexcept>

namespace varnelio {

SourceWindow WindowWithin(RowsSize source, SourceWindow window) {
    // A zero in either dimension selects the whole source, whatever the other fields hold.
    if (window.width == 0 || window.height == 0) {
        return {0, 0, source.width, source.height};
    }
    // Subtracting the window's size from the source's, rather than adding it to x or y, keeps
    // large values from overflowing.
    if (window.x < 0 || window.y < 0 || window.width < 0 || window.height < 0 ||
        window.x > source.width - window.width || window.y > source.height - window.height) {
        throw std::invalid_argument("source window outside the source");
    }
    return window;
}

RowSink::RowSink(RowsSize whole, const RowsTarget& target, const TKernelEntry& kernel, int batchesInFlight,
                 SimdLevel level, const TakeRows& take)
    : window_(WindowWithin(whole, target.window)), level_(level), height_(target.size.height), take_(take) {
    const RowsSize source{window_.width, window_.height};
    const RowsSize destination = target.size;
    columns_ = SharedAxisPlan(destination.width, source.width, kernel);
    rows_ = SharedAxisPlan(destination.height, source.height, kernel);
    // Destination row i may be filtered once window rows below needed_[i] are in; rows below
    // firstNeeded_[i] are of no use to it or to any row after it.
    const std::size_t height = static_cast<std::size_t>(destination.height);
    needed_.resize(height);
    // The extra last entry lets FirstNeeded be called once all destination rows are filtered; it
    // then says that no source row is needed.
    firstNeeded_.assign(height + 1, source.height);
    int most = 0;
    for (int i = 0; i < destination.height; ++i) {
        const TTapList& list = rows_->List(i);
        for (int t = 0; t < list.Count; ++t) {
            // The running maximum keeps needed_ from ever decreasing, so Vertical can stop at the
            // first row that is not ready.
            most = std::max(most, list.Taps[static_cast<std::size_t>(t)].SourceIndex + 1);
        }
        needed_[static_cast<std::size_t>(i)] = most;
    }
    for (int i = destination.height - 1; i >= 0; --i) {
        int least = firstNeeded_[static_cast<std::size_t>(i) + 1];
        const TTapList& list = rows_->List(i);
        for (int t = 0; t < list.Count; ++t) {
            least = std::min(least, list.Taps[static_cast<std::size_t>(t)].SourceIndex);
        }
        firstNeeded_[static_cast<std::size_t>(i)] = least;
    }
    int window = 0;
    for (std::size_t i = 0; i < height; ++i) {
        window = std::max(window, needed_[i] - firstNeeded_[i]);
    }
    // With a widest span of 8 rows and 3 batches in flight this is 8 + 5 * 16 = 88 rows. When the
    // source height is the smaller, each row has a ring row to itself.
    ringRows_ = std::min(source.height, window + (batchesInFlight + 2) * kRowBatch);
    ring_.SetSize(destination.width, ringRows_);
    table_.assign(static_cast<std::size_t>(source.height), nullptr);
    // Handed out, row y is written in row y % kRowBatch of a batch's worth.
    const int kept = take_ ? std::min(destination.height, kRowBatch) : destination.height;
    destination_.SetSize(destination.width, kept);
    for (int y = 0; y < destination.height; ++y) {
        out_.push_back(destination_.ScanLine(y % std::max(kept, 1)));
    }
}

void RowSink::Horizontal(HorizontalPass& pass, const std::uint8_t* const* rows, int first, int count) {
    // The batch's rows within the window, from its first column, numbered from its first row.
    const int begin = std::max(first, window_.y);
    const int end = std::min(first + count, window_.y + window_.height);
    const std::uint8_t* inside[kRowBatch];
    std::uint8_t* targets[kRowBatch];
    for (int y = begin; y < end; ++y) {
        const int row = y - window_.y;
        inside[y - begin] = rows[y - first] + 3 * static_cast<std::ptrdiff_t>(window_.x);
        // In a ring of 88 rows, window row 90 overwrites row 2, which is why SlotsFree has to be
        // asked first.
        targets[y - begin] = ring_.ScanLine(row % ringRows_);
        table_[static_cast<std::size_t>(row)] = targets[y - begin];
    }
    if (end > begin) {
        pass.Run(inside, targets, end - begin);
    }
}

bool RowSink::SlotsFreeWhile(int first, int count, int firstNeeded) const {
    const int end = std::min(first + count, window_.y + window_.height);
    // A batch with no row in the window writes nothing and can go ahead. Otherwise writing up to
    // end overwrites the rows below end - ringRows_: with 88 ring rows and an end of 96, rows 0 to
    // 7 must no longer be needed.
    return end <= std::max(first, window_.y) || end - ringRows_ <= firstNeeded;
}

void RowSink::Vertical(int complete) {
    complete = std::clamp(complete - window_.y, 0, window_.height);
    int ready = filtered_;
    while (ready < height_ && needed_[static_cast<std::size_t>(ready)] <= complete) {
        ++ready;
    }
    while (filtered_ < ready) {
        // Rows handed out go a batch's worth at a time, through the batch's rows.
        const int end = take_ ? std::min(ready, (filtered_ / kRowBatch + 1) * kRowBatch) : ready;
        RunVerticalPass(*rows_, table_.data(), destination_.Width(), out_.data(), filtered_, end, level_);
        if (take_) {
            take_(out_.data() + filtered_, end - filtered_);
        }
        filtered_ = end;
    }
}

// Moves the bitmap out, so it belongs after the last Vertical call.
TBitmap RowSink::TakeDestination() {
    return take_ ? TBitmap() : std::move(destination_);
}

} // namespace varnelio
