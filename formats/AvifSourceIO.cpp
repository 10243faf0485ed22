#include "formats/AvifSourceIO.h"

#include <cstdint>
#include <new>
#include <vector>

namespace varnelio {

namespace {

// An avifIO first, so that libavif's pointer to it is one to the whole.
struct SourceIO {
    avifIO io{};
    const ByteSource* source = nullptr;
    std::vector<std::uint8_t> bytes; // the last read's, which libavif copies what it keeps of
};

// As libavif's own memory reader: past the end fails, a read across it is cut there.
avifResult ReadSource(avifIO* io, std::uint32_t readFlags, std::uint64_t offset, std::size_t size,
                      avifROData* out) noexcept {
    auto* self = reinterpret_cast<SourceIO*>(io);
    const std::uint64_t end = self->source->Size();
    if (readFlags != 0 || offset > end) {
        return AVIF_RESULT_IO_ERROR;
    }
    const std::size_t count = size < end - offset ? size : static_cast<std::size_t>(end - offset);
    try {
        self->bytes.resize(count);
    } catch (const std::bad_alloc&) {
        return AVIF_RESULT_OUT_OF_MEMORY;
    }
    if (!self->source->Read(offset, self->bytes)) {
        return AVIF_RESULT_IO_ERROR;
    }
    out->data = self->bytes.data();
    out->size = count;
    return AVIF_RESULT_OK;
}

void DestroySource(avifIO* io) noexcept {
    delete reinterpret_cast<SourceIO*>(io);
}

} // namespace

avifIO* NewAvifSourceIO(const ByteSource& source) {
    auto* self = new SourceIO;
    self->source = &source;
    self->io.destroy = DestroySource;
    self->io.read = ReadSource;
    self->io.sizeHint = source.Size();
    self->io.persistent = AVIF_FALSE;
    return &self->io;
}

} // namespace varnelio
