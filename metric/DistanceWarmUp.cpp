#include "DistanceWarmUp.h"

#include "FreedMemory.h"
#include "HugePages.h"
#include "PerceptualDistance.h"

#include <algorithm>
#include <cstdlib>
#include <system_error>

namespace varnelio {

namespace {

constexpr std::size_t kPage = 4096;
// Pieces well under the size from which the heap maps blocks of their own (KeepFreedMemoryForReuse),
// which would go back to the system when freed, and no more of them than the heap keeps at its top.
constexpr std::size_t kPiece = 32 << 20;
constexpr std::size_t kMostTouched = 768 << 20;

// The pages one comparison touches, measured (page faults) at 600 x 450: 280 bytes a pixel; with
// fewer, the first comparison took 2,500 faults of its own and half as long again as the next.
std::size_t TouchedBytes(TSize picture) {
    return std::min(static_cast<std::size_t>(picture.Width) * static_cast<std::size_t>(picture.Height) * 300,
                    kMostTouched);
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
    // What is freed must stay in the heap for the comparisons to find.
    KeepFreedMemoryForReuse();
    for (std::size_t taken = 0; taken < TouchedBytes(picture); taken += kPiece) {
        void* piece = std::malloc(kPiece);
        if (piece == nullptr) {
            break;
        }
        pieces_.push_back(piece);
    }
    try {
        thread_ = std::thread([this] {
            WarmUpPerceptualDistance();
            for (void* piece : pieces_) {
                Touch(piece, kPiece);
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
    // Last first, so that they join the heap's top as one block again.
    for (auto piece = pieces_.rbegin(); piece != pieces_.rend(); ++piece) {
        std::free(*piece);
    }
}

} // namespace varnelio
