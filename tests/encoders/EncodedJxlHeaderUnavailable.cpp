#include "tests/encoders/EncodedExif.h"

namespace varnelio::test {

// A build without libjxl writes no JPEG XL file: there is none to read back.
JxlHeader ReadJxlHeader(const std::vector<std::uint8_t>&) {
    return {};
}

} // namespace varnelio::test
