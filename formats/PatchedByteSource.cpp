/*
 * Reads go to the underlying file first; the stored patches are then laid over whatever part of
 * them falls in the range read.
 */
#include "formats/PatchedByteSource.h"

namespace varnelio {

bool PatchedByteSource::Read(std::uint64_t offset, std::span<std::uint8_t> into) const {
    if (!file_.Read(offset, into)) {
        return false;
    }
    for (const BytePatch& patch : patches_) {
        for (std::size_t i = 0; i < patch.bytes.size(); ++i) {
            const std::uint64_t at = patch.at + i;
            // With offset 100 and 10 bytes wanted, a 4-byte patch at 98 changes only into[0] and
            // into[1]; testing at >= offset first keeps the unsigned subtraction from wrapping.
            if (at >= offset && at - offset < into.size()) {
                into[static_cast<std::size_t>(at - offset)] = patch.bytes[i];
            }
        }
    }
    return true;
}

void PatchedByteSource::Apply(std::span<const BytePatch> patches) {
    patches_.insert(patches_.end(), patches.begin(), patches.end());
}

} // namespace varnelio
