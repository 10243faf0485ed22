#pragma once
// A worker process's limit on the memory it maps, set by itself from one photo to the next
// within the ceiling its parent gave it (WorkerProcess::CapAddressSpace): below it, a decoder
// that maps more than its photo was estimated to need fails that photo alone. The meter is
// opened before the worker is sealed (WorkerSandbox.h) and read through its descriptor after.
//
//   OwnAddressSpace space;                  // before sealing
//   space.Limit(space.Mapped() + allowance);
//   ...
//   space.Lift();                           // back to the ceiling

#include "platform/core/UniqueFd.h"

#include <cstdint>

namespace varnelio {

class OwnAddressSpace {
public:
    OwnAddressSpace();

    // What the process maps now; 0 when unknown.
    std::int64_t Mapped() const;
    // At most `bytes` from now on, or the ceiling when that is lower; nothing where the system or
    // the build cannot hold the process to it.
    void Limit(std::int64_t bytes);
    void Lift();

private:
    UniqueFd meter_;
};

} // namespace varnelio
