#include "formats/HeifCodedSizes.h"

#include "formats/Av1SequenceHeader.h"
#include "formats/HevcParameterSets.h"
#include "platform/core/Exceptions.h"

#include <algorithm>
#include <optional>
#include <vector>

namespace varnelio {

namespace {

// What a coded picture may exceed its stated size by: HEVC codes whole blocks of up to 64 pixels
// and crops them to the size shown, some AV1 writers pad likewise.
constexpr std::uint64_t kCodingSlack = 64;
// The first bytes of a parameter set, from which its size is read (100 at most with every
// sub-layer and emulation prevention byte).
constexpr std::size_t kHeaderBytes = 512;
// More NAL units or OBUs than this in one image are no photo.
constexpr std::uint64_t kMaxUnits = std::uint64_t{1} << 20;
// A decoder configuration holds a few parameter sets.
constexpr std::uint64_t kMaxConfigBytes = std::uint64_t{1} << 20;

// An item's data as one run of bytes, its extents end to end, cut at the end of the file.
class ItemData {
public:
    ItemData(const ByteSource& file, const std::vector<HeifSpan>& extents) : file_(file) {
        for (const HeifSpan& extent : extents) {
            const std::uint64_t end = file.Size();
            const std::uint64_t at = std::min(extent.at, end);
            extents_.push_back({at, std::min(extent.bytes, end - at)});
            size_ += extents_.back().bytes;
        }
    }

    std::uint64_t Size() const { return size_; }

    // Up to `count` bytes from `at`, fewer at the end.
    std::vector<std::uint8_t> Read(std::uint64_t at, std::uint64_t count) const {
        std::vector<std::uint8_t> bytes(
            static_cast<std::size_t>(std::min(count, size_ - std::min(at, size_))));
        std::size_t filled = 0;
        std::uint64_t start = 0;
        for (const HeifSpan& extent : extents_) {
            if (filled == bytes.size()) {
                break;
            }
            const std::uint64_t wanted = at + filled;
            if (wanted < start + extent.bytes) {
                const std::uint64_t within = wanted - start;
                const std::size_t take = static_cast<std::size_t>(
                    std::min<std::uint64_t>(bytes.size() - filled, extent.bytes - within));
                if (!file_.Read(extent.at + within, std::span(bytes).subspan(filled, take))) {
                    break;
                }
                filled += take;
            }
            start += extent.bytes;
        }
        bytes.resize(filled);
        return bytes;
    }

private:
    const ByteSource& file_;
    std::vector<HeifSpan> extents_;
    std::uint64_t size_ = 0;
};

std::uint64_t BigEndian(std::span<const std::uint8_t> bytes) {
    std::uint64_t value = 0;
    for (const std::uint8_t byte : bytes) {
        value = value << 8 | byte;
    }
    return value;
}

struct Limit {
    std::string_view format;
    std::uint64_t width = 0;
    std::uint64_t height = 0;

    void Require(const std::optional<CodedPictureSize>& size) const {
        if (size && (size->width > width || size->height > height)) {
            throw EDamagedPicture::Because(format, "image codée plus grande que sa taille annoncée");
        }
    }
};

// The parameter sets of the configuration's arrays ("hvcC": 22 bytes, the count of arrays, then
// each array's NAL type, count, and units with their 2-byte lengths); the NAL units' length size.
int CheckHevcConfig(std::span<const std::uint8_t> config, const Limit& limit) {
    if (config.size() < 23) {
        return 4;
    }
    const int lengthBytes = (config[21] & 3) + 1;
    std::size_t at = 23;
    for (int array = 0; array < config[22] && config.size() - at >= 3; ++array) {
        const std::uint64_t units = BigEndian(config.subspan(at + 1, 2));
        at += 3;
        for (std::uint64_t i = 0; i < units && config.size() - at >= 2; ++i) {
            const std::size_t length = static_cast<std::size_t>(BigEndian(config.subspan(at, 2)));
            at += 2;
            if (length > config.size() - at) {
                break;
            }
            const std::span<const std::uint8_t> nal = config.subspan(at, length);
            if (IsHevcSps(nal)) {
                limit.Require(HevcSpsPictureSize(nal));
            }
            at += length;
        }
    }
    return lengthBytes;
}

void CheckHevcData(const ItemData& data, int lengthBytes, const Limit& limit) {
    std::uint64_t units = 0;
    for (std::uint64_t at = 0; data.Size() - at >= static_cast<std::uint64_t>(lengthBytes) + 2;) {
        const std::vector<std::uint8_t> head = data.Read(at, static_cast<std::uint64_t>(lengthBytes) + 2);
        if (head.size() < static_cast<std::size_t>(lengthBytes) + 2) {
            return;
        }
        const std::uint64_t length = BigEndian(std::span(head).first(static_cast<std::size_t>(lengthBytes)));
        at += static_cast<std::uint64_t>(lengthBytes);
        if (++units > kMaxUnits) {
            throw EDamagedPicture(limit.format);
        }
        if (length > data.Size() - at) {
            return; // the decoder stops there too
        }
        if (length >= 2 && IsHevcSps(std::span(head).subspan(static_cast<std::size_t>(lengthBytes)))) {
            limit.Require(HevcSpsPictureSize(data.Read(at, std::min<std::uint64_t>(length, kHeaderBytes))));
        }
        at += length;
    }
}

// Each sequence header and frame header among OBUs: those of the configuration ("av1C": 4
// bytes, then OBUs), then the item's data, its frames read with the last sequence header before.
template <typename ReadBytes>
void CheckAv1Obus(std::uint64_t size, const ReadBytes& read, const Limit& limit,
                  std::optional<Av1Sequence>& sequence) {
    constexpr std::uint64_t kObuHeaderBytes = 10;
    std::uint64_t units = 0;
    for (std::uint64_t at = 0; at < size;) {
        const std::vector<std::uint8_t> head = read(at, kObuHeaderBytes);
        const std::optional<Av1ObuPlace> obu = Av1ObuAt(head, at, size);
        if (!obu) {
            return;
        }
        if (++units > kMaxUnits) {
            throw EDamagedPicture(limit.format);
        }
        const auto payload = [&] {
            return read(obu->payloadAt, std::min<std::uint64_t>(obu->payloadBytes, kHeaderBytes));
        };
        if (obu->type == kAv1SequenceHeaderObu) {
            sequence = Av1SequenceOf(payload());
            if (sequence) {
                limit.Require(sequence->largest);
            }
        } else if ((obu->type == kAv1FrameHeaderObu || obu->type == kAv1FrameObu) && sequence) {
            limit.Require(Av1FrameSize(*sequence, payload(), *obu));
        }
        at = obu->end;
    }
}

std::vector<std::uint8_t> ConfigOf(const ByteSource& file, const HeifItems& items, std::uint32_t id,
                                   std::string_view format) {
    const auto config = items.codecConfigs.find(id);
    if (config == items.codecConfigs.end()) {
        return {};
    }
    if (config->second.bytes > kMaxConfigBytes) {
        throw EDamagedPicture(format);
    }
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(config->second.bytes));
    if (!file.Read(config->second.at, bytes)) {
        return {};
    }
    return bytes;
}

// The size an item states, else the primary image's; none when neither does.
std::optional<Limit> LimitOf(const HeifItems& items, std::uint32_t id, std::string_view format) {
    auto stated = items.statedSizes.find(id);
    if (stated == items.statedSizes.end()) {
        stated = items.statedSizes.find(items.primary);
    }
    if (stated == items.statedSizes.end()) {
        return std::nullopt;
    }
    return Limit{format, stated->second.first + kCodingSlack, stated->second.second + kCodingSlack};
}

} // namespace

void RequireCodedSizesStated(const ByteSource& file, const HeifItems& items, std::string_view format) {
    for (const auto& [id, type] : items.types) {
        if (type != "hvc1" && type != "av01") {
            continue;
        }
        if (std::find(items.manyExtents.begin(), items.manyExtents.end(), id) != items.manyExtents.end()) {
            throw EDamagedPicture(format);
        }
        const std::optional<Limit> limit = LimitOf(items, id, format);
        const auto extents = items.extents.find(id);
        if (!limit || extents == items.extents.end()) {
            continue;
        }
        const std::vector<std::uint8_t> config = ConfigOf(file, items, id, format);
        const ItemData data(file, extents->second);
        if (type == "hvc1") {
            CheckHevcData(data, CheckHevcConfig(config, *limit), *limit);
        } else {
            const std::span<const std::uint8_t> obus = config.size() > 4
                                                           ? std::span<const std::uint8_t>(config).subspan(4)
                                                           : std::span<const std::uint8_t>();
            std::optional<Av1Sequence> sequence;
            CheckAv1Obus(
                obus.size(),
                [obus](std::uint64_t at, std::uint64_t count) {
                    const std::span<const std::uint8_t> part = obus.subspan(
                        static_cast<std::size_t>(at),
                        static_cast<std::size_t>(std::min<std::uint64_t>(count, obus.size() - at)));
                    return std::vector<std::uint8_t>(part.begin(), part.end());
                },
                *limit, sequence);
            CheckAv1Obus(
                data.Size(), [&data](std::uint64_t at, std::uint64_t count) { return data.Read(at, count); },
                *limit, sequence);
        }
    }
}

} // namespace varnelio
