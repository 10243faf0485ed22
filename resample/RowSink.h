#pragma once
// The two passes of a picture that arrives a batch of rows at a time: the horizontal pass of each
// batch into a ring of intermediate rows, and each destination row's vertical pass once the rows
// it reads are all in. The ring holds only the rows some destination row still needs, plus room
// for the batches in flight. The destination rows are kept in a bitmap, or handed out a few at a
// time, in order, to whoever takes them (an encoder), which never holds the picture whole.
// Made from a window of the source, the sink passes over the rows outside it and reads each row
// from the window's first column: the plans are those of a picture of the window's size.
// Row numbers in and out are the source's.
//
//   RowSink sink({4032, 3024}, {{600, 450}}, mitchell, 3, level);
//   HorizontalPass pass = sink.MakePass();          // one per thread
//   if (sink.SlotsFree(first, count)) sink.Horizontal(pass, rows, first, count);
//   sink.Vertical(first + count);                    // one thread at a time

#include "platform/core/TBitmap.h"
#include "resample/AxisPlan.h"
#include "resample/HorizontalPass.h"
#include "resample/Kernels.h"
#include "resample/RowBatches.h"
#include "resample/SimdLevel.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace varnelio {

class RowSink {
public:
    // `batchesInFlight` batches of kRowBatch rows may wait for their pass while the vertical pass
    // still reads the rows before them.
    // With `take`, the destination rows go to it instead of a bitmap.
    // The window must lie within the source (std::invalid_argument).
    RowSink(RowsSize source, const RowsTarget& target, const TKernelEntry& kernel, int batchesInFlight,
            SimdLevel level, const TakeRows& take = {});

    HorizontalPass MakePass() const { return HorizontalPass(*columns_, window_.width, level_); }
    // Any thread, each with its own pass: source rows [first, first + count), count <= kRowBatch,
    // once SlotsFree says their ring rows are no longer needed.
    void Horizontal(HorizontalPass& pass, const std::uint8_t* const* rows, int first, int count);
    bool SlotsFree(int first, int count) const { return SlotsFreeWhile(first, count, FirstNeeded()); }
    // The same while `firstNeeded` is the first row still needed (FirstNeeded as it was read).
    bool SlotsFreeWhile(int first, int count, int firstNeeded) const;

    // One thread at a time: the destination rows that the first `complete` source rows allow.
    void Vertical(int complete);
    // The first source row that a destination row not yet filtered still reads.
    int FirstNeeded() const { return window_.y + firstNeeded_[static_cast<std::size_t>(filtered_)]; }

    // Empty when the rows were handed out.
    TBitmap TakeDestination();

private:
    std::shared_ptr<const AxisPlan> columns_;
    std::shared_ptr<const AxisPlan> rows_;
    SourceWindow window_;
    SimdLevel level_;
    int height_;
    int ringRows_ = 0;
    TBitmap ring_;
    std::vector<const std::uint8_t*> table_;
    TBitmap destination_;
    std::vector<int> needed_;
    std::vector<int> firstNeeded_;
    std::vector<std::uint8_t*> out_;
    TakeRows take_;
    int filtered_ = 0;
};

} // namespace varnelio
