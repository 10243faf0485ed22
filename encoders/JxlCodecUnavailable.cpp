#include "encoders/JxlCodec.h"

#include "platform/core/Exceptions.h"

namespace varnelio {

// A build without libjxl (the Windows one, so far): --format jxl is refused photo by photo, with
// the reason.
namespace {

[[noreturn]] void Refuse() {
    throw Exception(
        "cette version de varnelio-batch pour Windows n'écrit pas encore le JPEG XL (--format jxl)");
}

} // namespace

double JxlDistance(int quality) {
    return quality;
}

std::vector<std::uint8_t> EncodeJxl(const TBitmap&, int, const EncodeOptions&) {
    Refuse();
}

void OpenJxlCodecLibraries() {}

TBitmap DecodeJxl(std::span<const std::uint8_t>) {
    Refuse();
}

std::int64_t JxlEncoderBytes(TSize, int, const EncodeOptions&) {
    return 0;
}

} // namespace varnelio
