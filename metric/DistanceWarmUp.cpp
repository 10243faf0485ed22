#include "metric/DistanceWarmUp.h"

#include "metric/PerceptualDistance.h"
#include "platform/core/FreedMemory.h"
#include "platform/core/HugePages.h"

#include <algorithm>
#include <cstdlib>
#include <system_error>

namespace varnelio {

namespace {

constexpr std::size_t kPage = 4096;
// No more than the heap keeps at its top (KeepFreedMemoryForReuse).
constexpr std::size_t kMostTouched = 768 << 20;

std::size_t TouchedBytes(TSize picture) {
    return std::min(static_cast<std::size_t>(PerceptualDistanceTouchedBytes(picture)), kMostTouched);
}

void Touch(void* memory, std::size_t bytes) {
    auto* first = static_cast<unsigned char*>(memory);
    AskForHugePages(memory, bytes);
    for (std::size_t offset = 0; offset < bytes; offset += kPage) {
        static_cast<volatile unsigned char*>(first)[offset] = 0;
    }
}

} // namespace

DistanceWarmUp::DistanceWarmUp(TSize picture) {
    // Handed back to the heap at the end, for the comparisons to find.
    pieces_ = TakeHeapPieces(TouchedBytes(picture));
    try {
        thread_ = std::thread([this] {
            for (void* piece : pieces_) {
                Touch(piece, kHeapPieceBytes);
            }
        });
    } catch (const std::system_error&) {
        // No thread to spare: the comparisons do it all themselves.
    }
}

DistanceWarmUp::~DistanceWarmUp() {
    if (thread_.joinable()) {
        thread_.join();
    }
    GiveBackHeapPieces(pieces_);
}

} // namespace varnelio
