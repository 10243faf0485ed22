#pragma once
// Bytes read where they lie, so that a container's reader takes the few it needs from a file of any
// size without holding it whole.
//
//   SpanSource source(bytes);
//   std::uint8_t head[4];
//   if (source.Read(0, head)) { ... }     // false when the bytes are not all there

#include <cstdint>
#include <span>

namespace varnelio {

class ByteSource {
public:
    virtual ~ByteSource() = default;
    virtual std::uint64_t Size() const = 0;
    // Fills `into` from `offset`; false, with `into` in any state, when the bytes end first or
    // cannot be read.
    virtual bool Read(std::uint64_t offset, std::span<std::uint8_t> into) const = 0;
};

// Bytes in memory, which must outlive it.
class SpanSource final : public ByteSource {
public:
    explicit SpanSource(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}
    std::uint64_t Size() const override { return bytes_.size(); }
    bool Read(std::uint64_t offset, std::span<std::uint8_t> into) const override;

private:
    std::span<const std::uint8_t> bytes_;
};

} // namespace varnelio
