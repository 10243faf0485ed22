// An Ultra HDR JPEG's container: its header segments, MPF index, hdrgm XMP and ISO 21496-1
// metadata read, and a gain map found written back into a file with the input as its primary.

#include "Exceptions.h"
#include "UltraHdrReader.h"
#include "UltraHdrWriter.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace varnelio;
    const std::span<const std::uint8_t> bytes(data, size);
    const UltraHdrReading read = ReadUltraHdr(SpanSource(bytes));
    if (read.outcome != UltraHdrOutcome::GainMap) {
        return 0;
    }
    try {
        const std::vector<std::uint8_t> file = WriteUltraHdr(bytes, read.gainMap.jpeg, read.gainMap.values);
        if (ReadUltraHdr(SpanSource(file)).outcome == UltraHdrOutcome::None) {
            __builtin_trap(); // what was written announces its gain map
        }
    } catch (const Exception&) {
    }
    return 0;
}
