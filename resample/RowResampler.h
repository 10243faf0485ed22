#pragma once
// Resamples a picture that arrives top row first, a batch of rows at a time, without ever holding
// it whole: each batch goes through the horizontal pass as it arrives, and each destination row is
// filtered as soon as the rows it reads are in; only the intermediate rows still needed are kept.
// The result has the bytes ResampleBitmap gives for the whole picture.
//
//   TBitmap web = ResampleRows({4032, 3024}, {600, 450}, *FindKernel("Mitchell"), 2,
//                              [&](std::uint8_t* const* rows, int count) { reader.ReadBgrRows(rows, count);
//                              });
//
// `read` fills the next `count` rows (blue, green, red; `count` at most kRowBatch), in order, until
// the source height is read. A size may be made from a window of the source (a crop): the rows
// outside it are read and passed over, and the window is resampled exactly as a picture of its
// size alone would be, without being copied. With two threads or more, rows are read on a thread of their own
// while the caller's thread resamples. An exception from `read`, or from any thread (out of memory
// included), reaches the caller once every thread is done.

#include "platform/core/TBitmap.h"
#include "resample/Kernels.h"
#include "resample/RowBatches.h"
#include "resample/SimdLevel.h"

#include <cstdint>
#include <functional>
#include <span>
#include <vector>

namespace varnelio {

// The window itself, or the whole source for an empty one; std::invalid_argument when it is not
// within the source.
SourceWindow WindowWithin(RowsSize source, SourceWindow window);

// A 24-bit bitmap of the destination size.
TBitmap ResampleRows(RowsSize source, RowsSize destination, const TKernelEntry& kernel, int threads,
                     const ReadRows& read, SimdLevel level = DefaultSimdLevel());

// Several sizes from one reading of the source: each batch of rows goes through every size's
// passes as it arrives, and each bitmap has the bytes ResampleRows gives for its size alone.
std::vector<TBitmap> ResampleRowsToSizes(RowsSize source, std::span<const RowsSize> destinations,
                                         const TKernelEntry& kernel, int threads, const ReadRows& read,
                                         SimdLevel level = DefaultSimdLevel());

// The same, each size from its window of the source, with each size's rows handed to its taker as
// they are made (one thread at a time) where it has one, and an empty bitmap for it; a taker's
// exception ends the resampling. A window that is not within the source throws
// std::invalid_argument before anything is read.
std::vector<TBitmap> ResampleRowsToSizes(RowsSize source, std::span<const RowsTarget> targets,
                                         std::span<const TakeRows> takers, const TKernelEntry& kernel,
                                         int threads, const ReadRows& read,
                                         SimdLevel level = DefaultSimdLevel());

} // namespace varnelio
