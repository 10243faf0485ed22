/*
 * Splits a file clock time into whole seconds and nanoseconds.
 */
#include "platform/core/FileWriting.h"

#include <chrono>

namespace varnelio {

FileTime::FileTime(std::filesystem::file_time_type time) {
    using namespace std::chrono;
    const auto sinceEpoch = file_clock::to_sys(time).time_since_epoch();
    // Rounding down keeps nanoseconds from going negative: -0.25 s becomes -1 s and 750000000 ns.
    const auto wholeSeconds = floor<std::chrono::seconds>(sinceEpoch);
    seconds = wholeSeconds.count();
    nanoseconds =
        static_cast<long>(duration_cast<std::chrono::nanoseconds>(sinceEpoch - wholeSeconds).count());
}

} // namespace varnelio
