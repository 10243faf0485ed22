#include "encoders/AvifCodec.h"

#include "platform/core/Exceptions.h"

namespace varnelio {

// A build without libavif (the Windows one, so far): --format avif is refused photo by photo, with
// the reason.
namespace {

[[noreturn]] void Refuse() {
    throw Exception("cette version de varnelio-batch pour Windows n'écrit pas encore l'AVIF (--format avif)");
}

} // namespace

int AvifQuantizer(int quality) {
    return quality;
}

std::vector<std::uint8_t> EncodeAvif(const TBitmap&, int, const EncodeOptions&) {
    Refuse();
}

void OpenAvifCodecLibraries() {}

TBitmap DecodeAvif(std::span<const std::uint8_t>) {
    Refuse();
}

std::int64_t AvifEncoderBytes(TSize, int, const EncodeOptions&) {
    return 0;
}

} // namespace varnelio
