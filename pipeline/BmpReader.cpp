#include "BmpReader.h"

#include "Exceptions.h"

namespace varnelio {

TBitmap ReadBmp(std::span<const std::uint8_t> bytes) {
    if (bytes.empty()) {
        return TBitmap();
    }
    throw EInvalidGraphic::InvalidBitmap();
}

} // namespace varnelio
