#pragma once
// Makes a process's first comparison of pictures of a size as quick as the next ones, on another
// core while the photo is still being read: the memory a comparison's planes take touched in the
// calling thread's heap, where the comparisons then find it (the system's first touch of fresh pages, not the
// comparison, made the first one cost three times the others).
//
//   {
//       const DistanceWarmUp warmUp(versionSize);   // returns at once
//       ReadAndResample(...);
//   }                                                // waits for it, hands the memory to the heap
//   PerceptualDistance distance(picture);
//
// Only worth it where a core is free meanwhile and the heap keeps what is freed (the batch's lone
// photo); later comparisons in the same thread find the pages already there.

#include "platform/core/TSize.h"

#include <cstddef>
#include <thread>
#include <vector>

namespace varnelio {

class DistanceWarmUp {
public:
    explicit DistanceWarmUp(TSize picture);
    ~DistanceWarmUp();
    DistanceWarmUp(const DistanceWarmUp&) = delete;
    DistanceWarmUp& operator=(const DistanceWarmUp&) = delete;

private:
    std::vector<void*> pieces_; // of the calling thread's heap (TakeHeapPieces)
    std::thread thread_;
};

} // namespace varnelio
