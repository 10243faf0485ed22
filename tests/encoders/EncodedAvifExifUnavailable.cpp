#include "tests/encoders/EncodedExif.h"

namespace varnelio::test {

// A build without libavif writes no AVIF file: there is none to read back.
std::vector<std::uint8_t> AvifExifPayload(const std::vector<std::uint8_t>&) {
    return {};
}

} // namespace varnelio::test
