#include "DistanceWarmUp.h"

#include "FreedMemory.h"
#include "HugePages.h"
#include "PerceptualDistance.h"

#include <cstdlib>
#include <system_error>

namespace varnelio {

namespace {

constexpr std::size_t kPage = 4096;

// The pages one comparison touches, measured (page faults) at 600 x 450: 266 bytes a pixel. A little
// less is touched here, so that no page is touched for nothing.
std::size_t TouchedBytes(TSize picture) {
    return static_cast<std::size_t>(picture.Width) * static_cast<std::size_t>(picture.Height) * 240;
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
    bytes_ = TouchedBytes(picture);
    memory_ = std::malloc(bytes_);
    try {
        thread_ = std::thread([this] {
            WarmUpPerceptualDistance();
            if (memory_ != nullptr) {
                Touch(memory_, bytes_);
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
    std::free(memory_);
}

} // namespace varnelio
