// An Ultra HDR JPEG's container: its header segments, MPF index, hdrgm XMP and ISO 21496-1
// metadata read; a gain map found is decoded as the conversion decodes it, and written back into
// a file with the input as its primary.

#include "fuzz/FuzzCaps.h"
#include "pipeline/GainMap.h"
#include "pipeline/JpegRowReader.h"
#include "platform/core/Exceptions.h"
#include "ultrahdr/UltraHdrReader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace varnelio;
    const std::span<const std::uint8_t> bytes(data, size);
    const UltraHdrReading read = ReadUltraHdr(SpanSource(bytes));
    if (read.outcome != UltraHdrOutcome::GainMap) {
        return 0;
    }
    try {
        const JpegHeader header = ReadJpegHeader(read.gainMap.jpeg);
        if (fuzz::SmallEnough(header.width, header.height)) {
            const GainMapPicture map = DecodeGainMap(read.gainMap);
            const std::vector<std::uint8_t> file = WithGainMap(bytes, EncodeGainMap(map));
            if (ReadUltraHdr(SpanSource(file)).outcome == UltraHdrOutcome::None) {
                __builtin_trap(); // what was written announces its gain map
            }
        }
    } catch (const Exception&) {
    }
    return 0;
}
