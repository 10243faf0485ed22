/*
 * Writes HEVC and AV1 headers bit by bit, then checks that the readers find the coded picture size
 * in them. The size sits behind many optional fields, so the writers put recognisable patterns
 * into those fields: a reader that skips one bit too many or too few ends up with a wrong size.
 * One Av1Header drives both the sequence header and the frame header, because which fields a frame
 * carries, and how wide they are, depends on its sequence. The bit reader and the splitting of AV1
 * data into OBUs are tested on their own as well.
 */
#include "formats/Av1SequenceHeader.h"
#include "formats/CodedBits.h"
#include "formats/HevcParameterSets.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace varnelio {
namespace {

// Bits written most significant first, as the headers' writers write them.
struct BitWriter {
    std::vector<std::uint8_t> bytes;
    // Bits taken in the last byte. Starting at 8 means "full", so the first bit written adds a
    // byte although the vector is empty.
    int used = 8;

    // Appends the low count bits of value, highest first; a count of 0 writes nothing. Bits(5, 3)
    // on an empty writer gives 101 followed by five unused zero bits, the byte 0xA0.
    void Bits(std::uint64_t value, int count) {
        for (int i = count - 1; i >= 0; --i) {
            if (used == 8) {
                bytes.push_back(0);
                used = 0;
            }
            bytes.back() |= static_cast<std::uint8_t>((value >> i & 1) << (7 - used));
            ++used;
        }
    }
    // Writes value + 1 in binary after one zero fewer than it has digits. For 6 that is 7 = 111,
    // length 2, so 00111; for 7 it is 8 = 1000, length 3, so 0001000.
    void ExpGolomb(std::uint64_t value) {
        int length = 0;
        while ((value + 1) >> (length + 1) != 0) {
            ++length;
        }
        Bits(0, length);
        Bits(value + 1, length + 1);
    }
    // Both codes look alike on the writing side; the readers part ways only at 32 leading zeros,
    // as the test below shows.
    void Uvlc(std::uint64_t value) { ExpGolomb(value); }
};

TEST(CodedBits, ExpGolombAndUvlcCodesReadToTheirLimits) {
    for (const std::uint64_t value : {0ULL, 1ULL, 2ULL, 6ULL, 7ULL, 255ULL, 65535ULL, 4294967294ULL}) {
        BitWriter w;
        w.ExpGolomb(value);
        // A marker right after the code: reading it back as 5 proves that the reader stopped
        // exactly at the code's last bit.
        w.Bits(5, 3);
        CodedBits bits(w.bytes);
        EXPECT_EQ(bits.ExpGolomb(), value);
        EXPECT_EQ(bits.Bits(3), 5U) << value;
        EXPECT_FALSE(bits.Failed());
    }
    // 32 leading zeros: past ue(v), but uvlc()'s largest value.
    BitWriter w;
    // With 32 zeros uvlc() takes no bits after the 1, so 0x5A must be the next thing read. A
    // reader that looked for 32 more bits would swallow it.
    w.Bits(0, 32);
    w.Bits(1, 1);
    w.Bits(0x5A, 8);
    CodedBits golomb(w.bytes);
    golomb.ExpGolomb();
    EXPECT_TRUE(golomb.Failed());
    CodedBits uvlc(w.bytes);
    EXPECT_EQ(uvlc.Uvlc(), 4294967295ULL);
    EXPECT_EQ(uvlc.Bits(8), 0x5AU);
    // Cut short: failed, and 0.
    const std::vector<std::uint8_t> truncated{0x00, 0x01};
    // Fifteen zeros and a 1 fill both bytes, so the fifteen bits that should follow are not there.
    CodedBits cut(truncated);
    EXPECT_EQ(cut.ExpGolomb(), 0U);
    EXPECT_TRUE(cut.Failed());
}

// Says whether a sub-layer carries a profile of its own (88 bits) and a level of its own (8 bits).
struct SubLayer {
    bool profile = false;
    bool level = false;
};

// An SPS NAL unit up to its conformance window, with emulation prevention bytes put in.
std::vector<std::uint8_t> Sps(const std::vector<SubLayer>& subLayers, int chroma, std::uint64_t width,
                              std::uint64_t height) {
    BitWriter w;
    w.Bits(0, 4); // sps_video_parameter_set_id
    // The field holds the number of sub-layers minus one, and the list leaves out the highest,
    // which the general profile and level describe. Three bits limit the list to 7.
    w.Bits(subLayers.size(), 3);
    w.Bits(1, 1);
    // The general profile: a pattern that shows a field read one bit off.
    for (int i = 0; i < 11; ++i) {
        w.Bits(0xA5, 8);
    }
    w.Bits(0x5D, 8); // general_level_idc
    // The flags of all sub-layers come before the data of any of them, hence two loops over the
    // same list.
    for (const SubLayer& s : subLayers) {
        w.Bits(s.profile ? 1 : 0, 1);
        w.Bits(s.level ? 1 : 0, 1);
    }
    // Pads the flags to eight pairs, but only if there are sub-layers at all. Two sub-layers give
    // 4 bits of flags and 6 * 2 of padding, 16 together; none give 0.
    if (!subLayers.empty()) {
        for (std::size_t i = subLayers.size(); i < 8; ++i) {
            w.Bits(0, 2);
        }
    }
    for (const SubLayer& s : subLayers) {
        if (s.profile) {
            w.Bits(0, 32); // zeros, so that emulation prevention bytes are needed
            w.Bits(0, 32);
            w.Bits(0x3FFFFF, 24);
        }
        if (s.level) {
            w.Bits(0x5A, 8);
        }
    }
    w.ExpGolomb(0); // sps_seq_parameter_set_id
    w.ExpGolomb(static_cast<std::uint64_t>(chroma));
    // separate_colour_plane_flag exists only for 4:4:4; a reader that ignored this would read the
    // width one bit early.
    if (chroma == 3) {
        w.Bits(0, 1);
    }
    w.ExpGolomb(width);
    w.ExpGolomb(height);
    // Four window offsets of 3 follow, yet the test expects the full width and height: the size
    // read is the coded one, before cropping.
    w.Bits(1, 1); // conformance_window_flag
    for (int i = 0; i < 4; ++i) {
        w.ExpGolomb(3);
    }
    w.Bits(1, 1);
    // NAL unit header: type 33, an SPS, sits above the lowest bit of the first byte, and the
    // second byte stands for layer 0 and temporal ID 0.
    std::vector<std::uint8_t> nal{33 << 1, 1};
    int zeros = 0;
    for (const std::uint8_t byte : w.bytes) {
        // Two zeros followed by a byte of 0 to 3 could be taken for a start code, so a 3 goes in
        // between. The count restarts there and the byte itself is counted next: 00 00 00 00
        // becomes 00 00 03 00 00, and a fifth zero would need another 3.
        if (zeros >= 2 && byte <= 3) {
            nal.push_back(3);
            zeros = 0;
        }
        nal.push_back(byte);
        zeros = byte == 0 ? zeros + 1 : 0;
    }
    return nal;
}

TEST(HevcParameterSets, PictureSizeIsReadPastEverySubLayersProfileAndLevel) {
    const struct {
        std::vector<SubLayer> subLayers;
        int chroma;
        std::uint64_t width;
        std::uint64_t height;
    } cases[] = {
        {{}, 1, 4032, 3024},
        {{{true, true}}, 1, 12000, 12000},
        {{{false, true}, {true, false}}, 3, 64, 48},
        {{{true, true}, {false, false}, {true, true}}, 0, 8, 8},
        {{{true, false}, {true, true}, {false, true}, {true, true}, {false, false}, {true, true}},
         2,
         65535,
         1},
        {{{true, true}, {true, true}, {true, true}, {true, true}, {true, true}, {true, true}, {true, true}},
         1,
         4294967294ULL,
         3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.subLayers.size());
        const std::vector<std::uint8_t> nal = Sps(c.subLayers, c.chroma, c.width, c.height);
        ASSERT_TRUE(IsHevcSps(nal));
        // Takes the NAL unit as stored, header and emulation prevention bytes included.
        const std::optional<CodedPictureSize> size = HevcSpsPictureSize(nal);
        ASSERT_TRUE(size);
        EXPECT_EQ(size->width, c.width);
        EXPECT_EQ(size->height, c.height);
        // Cut within the sizes' codes, or before: no size.
        const std::vector<std::uint8_t> cut(nal.begin(), nal.begin() + 16);
        // The 16 bytes are 2 of NAL header, 1 of IDs and counts, 11 of general profile, 1 of level
        // and one more. Without sub-layers that last byte breaks off inside the width's code; with
        // them it holds only flags.
        EXPECT_FALSE(HevcSpsPictureSize(cut));
    }
    // Type 34 is a picture parameter set, which carries no picture size.
    const std::vector<std::uint8_t> pps{34 << 1, 1, 0xC0};
    EXPECT_FALSE(IsHevcSps(pps));
    EXPECT_FALSE(HevcSpsPictureSize(pps));
}

TEST(HevcParameterSets, EmulationPreventionBytesAreDroppedAfterTwoZerosOnly) {
    // The two header bytes go. The 3 in 00 00 03 01 and the first one in 00 00 03 03 are dropped;
    // the 3 after 01 and the one after a single zero are data and stay.
    const std::vector<std::uint8_t> nal{0x42, 0x01, 0x00, 0x00, 0x03, 0x01, 0x03,
                                        0x00, 0x00, 0x03, 0x03, 0x00, 0x03};
    EXPECT_EQ(HevcRbspOf(nal),
              (std::vector<std::uint8_t>{0x00, 0x00, 0x01, 0x03, 0x00, 0x00, 0x03, 0x00, 0x03}));
}

struct OperatingPoint {
    int level = 0;
    bool decoderModel = false;
    bool displayDelay = false;
    // The default has neither temporal layer 0 nor spatial layer 0 (0xABC & 0x101 is 0), so such a
    // point adds no removal time to the frame headers written here.
    std::uint32_t idc = 0xABC; // layers: temporal in the low byte, spatial above
};

// The choices both AV1 writers follow. Width and height must be at least 1 and fit their bit
// counts after subtracting one: 14 bits reach 16384, 16 bits reach 65536. A decoder model needs
// timing as well, since its parameters are written only inside the timing information.
struct Av1Header {
    bool reduced = false;
    bool timing = false;
    bool equalInterval = false;
    bool decoderModel = false;
    bool initialDisplayDelay = false;
    // Holds one default point. It must not be empty, because the header stores the number of
    // points minus one.
    std::vector<OperatingPoint> points{{}};
    int widthBits = 16;
    int heightBits = 16;
    std::uint64_t width = 0;
    std::uint64_t height = 0;
    // The tools after the sizes.
    bool frameIds = false;  // with 4 + 2 and 2 + 1 bits: 9-bit frame IDs
    bool orderHint = false; // with 7-bit order hints
    // While this is true the sequence leaves the choice to each frame and screenContent goes
    // unused; chooseIntegerMv and integerMv work the same way.
    bool chooseScreenContent = true;
    int screenContent = 0;
    bool chooseIntegerMv = true;
    int integerMv = 0;
};

// The sequence header announces these two lengths and the frame header writes fields of that
// width, so both must use the same constants.
constexpr int kPresentationTimeBits = 10;
constexpr int kRemovalTimeBits = 8;

std::vector<std::uint8_t> SequenceHeader(const Av1Header& h) {
    BitWriter w;
    w.Bits(0, 3);
    w.Bits(1, 1);
    w.Bits(h.reduced ? 1 : 0, 1);
    const int delayBits = 11;
    // A reduced header replaces the timing, the decoder model and the list of operating points
    // with a single five-bit level.
    if (h.reduced) {
        w.Bits(31, 5);
    } else {
        w.Bits(h.timing ? 1 : 0, 1);
        if (h.timing) {
            w.Bits(0xDEADBEEF, 32);
            w.Bits(0x12345678, 32);
            w.Bits(h.equalInterval ? 1 : 0, 1);
            // The variable-length tick count is there only for equal picture intervals, so it
            // moves what follows by a length the reader has to decode.
            if (h.equalInterval) {
                w.Uvlc(1000);
            }
            w.Bits(h.decoderModel ? 1 : 0, 1);
            if (h.decoderModel) {
                w.Bits(delayBits - 1, 5);
                w.Bits(0xFFFFFFFF, 32);
                w.Bits(kRemovalTimeBits - 1, 5);
                w.Bits(kPresentationTimeBits - 1, 5);
            }
        }
        w.Bits(h.initialDisplayDelay ? 1 : 0, 1);
        w.Bits(h.points.size() - 1, 5);
        for (const OperatingPoint& p : h.points) {
            w.Bits(p.idc, 12);
            w.Bits(static_cast<std::uint64_t>(p.level), 5);
            // Levels above 7 carry one more bit for the tier. The cases use 8, the lowest level
            // with it, and 3 and 0 without.
            if (p.level > 7) {
                w.Bits(1, 1);
            }
            if (h.decoderModel) {
                w.Bits(p.decoderModel ? 1 : 0, 1);
                if (p.decoderModel) {
                    w.Bits(0x7FF, delayBits);
                    w.Bits(0x555, delayBits);
                    w.Bits(1, 1);
                }
            }
            if (h.initialDisplayDelay) {
                w.Bits(p.displayDelay ? 1 : 0, 1);
                if (p.displayDelay) {
                    w.Bits(9, 4);
                }
            }
        }
    }
    // Lengths and sizes are all stored minus one: 16384 in 14 bits is 13 in the length field and
    // then fourteen ones.
    w.Bits(static_cast<std::uint64_t>(h.widthBits - 1), 4);
    w.Bits(static_cast<std::uint64_t>(h.heightBits - 1), 4);
    w.Bits(h.width - 1, h.widthBits);
    w.Bits(h.height - 1, h.heightBits);
    if (!h.reduced) {
        w.Bits(h.frameIds ? 1 : 0, 1);
        if (h.frameIds) {
            w.Bits(4, 4); // delta_frame_id_length_minus_2
            w.Bits(2, 3); // additional_frame_id_length_minus_1
        }
    }
    w.Bits(5, 3); // superblocks, filter intra, intra edge filter
    if (!h.reduced) {
        w.Bits(0xA, 4);
        w.Bits(h.orderHint ? 1 : 0, 1);
        if (h.orderHint) {
            w.Bits(2, 2);
        }
        w.Bits(h.chooseScreenContent ? 1 : 0, 1);
        if (!h.chooseScreenContent) {
            w.Bits(static_cast<std::uint64_t>(h.screenContent), 1);
        }
        // The integer motion vector choice is written only if screen content tools can be on, so a
        // sequence that forces them to 0 is shorter here.
        if (h.chooseScreenContent || h.screenContent > 0) {
            w.Bits(h.chooseIntegerMv ? 1 : 0, 1);
            if (!h.chooseIntegerMv) {
                w.Bits(static_cast<std::uint64_t>(h.integerMv), 1);
            }
        }
        if (h.orderHint) {
            // Stored minus one: 6 means the seven-bit order hints that the frame header writes.
            w.Bits(6, 3);
        }
    }
    w.Bits(0x3FF, 10); // what follows
    return w.bytes;
}

// A frame's own choices. Width and height are written only with override or for a switch frame,
// and refresh is ignored where all slots are refreshed anyway.
struct Av1Frame {
    bool showExisting = false;
    int type = 0; // 0 key, 1 inter, 2 intra-only, 3 switch
    bool show = true;
    bool errorResilient = false;
    int refresh = 0x0F;
    bool override = false;
    std::uint64_t width = 0;
    std::uint64_t height = 0;
    bool shortSignaling = false;
    int foundRef = -1; // the reference whose size an inter frame takes
};

// A frame header as its sequence's writer writes it, every field up to the size a pattern that
// shows a field read one bit off.
std::vector<std::uint8_t> FrameHeader(const Av1Header& h, const Av1Frame& f) {
    BitWriter w;
    if (!h.reduced) {
        w.Bits(f.showExisting ? 1 : 0, 1);
        // Showing a frame that is already decoded needs nothing but its slot, so the header ends
        // without a size.
        if (f.showExisting) {
            w.Bits(0x7F, 7);
            return w.bytes;
        }
        w.Bits(static_cast<std::uint64_t>(f.type), 2);
        w.Bits(f.show ? 1 : 0, 1);
        // Shown frames carry a presentation time only if the decoder model is there and the
        // intervals are not equal; with equal ones the time follows from the count.
        if (f.show && h.decoderModel && !h.equalInterval) {
            w.Bits(0x2AA, kPresentationTimeBits);
        }
        if (!f.show) {
            w.Bits(1, 1);
        }
        // Switch frames and shown key frames are error resilient by definition, so no bit is spent
        // on saying so; the variable below repeats that rule.
        if (f.type != 3 && (f.type != 0 || !f.show)) {
            w.Bits(f.errorResilient ? 1 : 0, 1);
        }
    }
    const bool intra = f.type == 0 || f.type == 2;
    const bool resilient = f.errorResilient || f.type == 3 || (f.type == 0 && f.show);
    w.Bits(1, 1); // disable_cdf_update
    const bool screenContent = h.reduced || h.chooseScreenContent ? true : h.screenContent != 0;
    // The frame has a bit of its own only where the sequence left the choice open. It is written
    // as 1, which in turn makes the integer motion vector bit appear.
    if (h.reduced || h.chooseScreenContent) {
        w.Bits(1, 1);
    }
    if (screenContent && (h.reduced || h.chooseIntegerMv)) {
        w.Bits(0, 1);
    }
    if (h.frameIds) {
        w.Bits(0x155, 9);
    }
    // Switch frames have a size of their own without this flag. Reduced sequences have no flag
    // either, so override must stay false with them.
    if (!h.reduced && f.type != 3) {
        w.Bits(f.override ? 1 : 0, 1);
    }
    if (h.orderHint) {
        w.Bits(0x55, 7);
    }
    if (!intra && !resilient) {
        w.Bits(5, 3); // primary_ref_frame
    }
    if (h.decoderModel) {
        w.Bits(1, 1); // buffer_removal_time_present_flag
        for (const OperatingPoint& p : h.points) {
            // The frame's layers are temporal 0 and spatial 0.
            if (p.decoderModel && (p.idc == 0 || (p.idc & 0x101) == 0x101)) {
                w.Bits(0xA5, kRemovalTimeBits);
            }
        }
    }
    // Shown key frames and switch frames refresh all eight slots, so the mask is implied and not
    // written.
    const bool refreshAll = f.type == 3 || (f.type == 0 && f.show);
    const int refresh = refreshAll ? 0xFF : f.refresh;
    if (!refreshAll) {
        w.Bits(static_cast<std::uint64_t>(refresh), 8);
    }
    // Eight order hints of seven bits, one for each slot. An intra-only frame with refresh 0xFF
    // leaves them out, which one of the cases covers.
    if ((!intra || refresh != 0xFF) && resilient && h.orderHint) {
        w.Bits(0, 56);
    }
    if (!intra) {
        if (h.orderHint) {
            w.Bits(f.shortSignaling ? 1 : 0, 1);
            if (f.shortSignaling) {
                w.Bits(0x2D, 6);
            }
        }
        for (int i = 0; i < 7; ++i) {
            // Short signaling has already named two slots in 6 bits, so the three-bit index of
            // each of the seven references is dropped; the frame ID differences stay.
            if (!f.shortSignaling) {
                w.Bits(static_cast<std::uint64_t>(i), 3);
            }
            if (h.frameIds) {
                w.Bits(0x2A, 6);
            }
        }
        // One bit for each reference, up to the first whose size is taken: foundRef 3 writes 0001
        // and ends, as no size of its own follows. With -1 seven zeros are written and then the
        // size. Resilient frames skip the question.
        if ((f.override || f.type == 3) && !resilient) {
            for (int i = 0; i < 7; ++i) {
                w.Bits(i == f.foundRef ? 1 : 0, 1);
                if (i == f.foundRef) {
                    return w.bytes;
                }
            }
        }
    }
    if (f.override || f.type == 3) {
        w.Bits(f.width - 1, h.widthBits);
        w.Bits(f.height - 1, h.heightBits);
    }
    w.Bits(0x3FF, 10);
    return w.bytes;
}

TEST(Av1SequenceHeader, LargestPictureIsReadPastTimingDecoderModelAndOperatingPoints) {
    const Av1Header cases[] = {
        {.reduced = true, .width = 64, .height = 48},
        {.width = 12000, .height = 12000},
        {.timing = true, .widthBits = 14, .heightBits = 9, .width = 16384, .height = 512},
        {.timing = true, .equalInterval = true, .width = 1, .height = 65536},
        {.timing = true,
         .decoderModel = true,
         .initialDisplayDelay = true,
         .points = {{8, true, true}, {3, false, true}, {12, true, false}, {0, false, false}},
         .width = 4032,
         .height = 3024},
        {.initialDisplayDelay = true,
         .points = {{9, true, true}, {9, false, false}},
         .width = 7,
         .height = 9},
    };
    for (const Av1Header& h : cases) {
        SCOPED_TRACE(h.width);
        const std::optional<CodedPictureSize> size = Av1SequenceHeaderSize(SequenceHeader(h));
        ASSERT_TRUE(size);
        EXPECT_EQ(size->width, h.width);
        EXPECT_EQ(size->height, h.height);
    }
    std::vector<std::uint8_t> cut = SequenceHeader({.width = 12000, .height = 12000});
    // The fields before the size lengths take 29 bits here, so 32 bits end one short of the first
    // length.
    cut.resize(4);
    EXPECT_FALSE(Av1SequenceHeaderSize(cut));
}

TEST(Av1SequenceHeader, FramesGiveTheSizeTheyOverrideTheSequencesWith) {
    const Av1Header reduced{.reduced = true, .widthBits = 12, .heightBits = 12, .width = 64, .height = 48};
    const Av1Header plain{.width = 64, .height = 48};
    // Turns on the parts that lengthen a frame header. Of the four points the first (0x101) and
    // the last (0) have a decoder model and contain layer 0, so a frame carries two removal times,
    // 16 bits; the third has a model but not the layer.
    const Av1Header every{
        .timing = true,
        .decoderModel = true,
        .points = {{8, true, false, 0x101}, {3, false, false, 0}, {12, true, false}, {1, true, true, 0}},
        .widthBits = 14,
        .heightBits = 15,
        .width = 64,
        .height = 48,
        .frameIds = true,
        .orderHint = true,
        .chooseScreenContent = false,
        .screenContent = 1,
        .chooseIntegerMv = false};
    // Neither the screen content bit nor the integer motion vector bit is written, so what follows
    // stands two bits earlier than in the plain sequence.
    const Av1Header noScreenContent{.width = 64, .height = 48, .chooseScreenContent = false};
    const struct {
        Av1Header sequence;
        Av1Frame frame;
        std::optional<std::uint64_t> width; // none: no size from this frame
        std::uint64_t height;
    } cases[] = {
        {reduced, {}, 64, 48},
        {plain, {}, 64, 48},
        {plain, {.override = true, .width = 12000, .height = 9000}, 12000, 9000},
        {plain, {.type = 2, .override = true, .width = 640, .height = 480}, 640, 480},
        {plain, {.show = false, .override = true, .width = 3, .height = 65536}, 3, 65536},
        {noScreenContent, {.override = true, .width = 100, .height = 200}, 100, 200},
        {every, {.override = true, .width = 16384, .height = 20000}, 16384, 20000},
        {every,
         {.show = false, .errorResilient = true, .refresh = 0x0F, .override = true, .width = 7, .height = 9},
         7,
         9},
        {every,
         {.type = 2, .errorResilient = true, .refresh = 0xFF, .override = true, .width = 5, .height = 6},
         5,
         6},
        {every, {.type = 2}, 64, 48},
        {plain, {.type = 1, .override = true, .width = 12000, .height = 9000}, 12000, 9000},
        {plain,
         {.type = 1, .override = true, .width = 12000, .height = 9000, .foundRef = 3},
         std::nullopt,
         0},
        {plain, {.type = 1}, 64, 48},
        {every, {.type = 1, .override = true, .width = 300, .height = 200, .shortSignaling = true}, 300, 200},
        {every, {.type = 1, .override = true, .width = 301, .height = 201}, 301, 201},
        {every, {.type = 1, .errorResilient = true, .override = true, .width = 302, .height = 202}, 302, 202},
        {every, {.type = 1, .override = true, .width = 8, .height = 8, .foundRef = 0}, std::nullopt, 0},
        {plain, {.type = 3, .width = 5000, .height = 4000}, 5000, 4000},
        {every, {.type = 3, .width = 5001, .height = 4001}, 5001, 4001},
        {plain, {.showExisting = true}, std::nullopt, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << c.frame.width << " x " << c.frame.height << ", type " << c.frame.type);
        // The sequence has to be parsed first: the frame's fields cannot be located without it.
        const std::optional<Av1Sequence> sequence = Av1SequenceOf(SequenceHeader(c.sequence));
        ASSERT_TRUE(sequence);
        const std::optional<CodedPictureSize> size =
            Av1FrameSize(*sequence, FrameHeader(c.sequence, c.frame), Av1ObuPlace{.type = kAv1FrameObu});
        ASSERT_EQ(size.has_value(), c.width.has_value());
        if (size) {
            EXPECT_EQ(size->width, *c.width);
            EXPECT_EQ(size->height, c.height);
        }
    }
}

TEST(Av1SequenceHeader, ObusAreFoundByTheirHeadersAndSizes) {
    // A temporal delimiter with its size, a sequence header with an extension byte and a two-byte
    // size, then one without a size, which runs to the end.
    const std::vector<std::uint8_t> headers[] = {{0x12, 0x00}, {0x0E, 0x00, 0x81, 0x01}, {0x30}};
    // The bytes passed are only the OBU's header; the position and the total are counted in the
    // whole data. 0x12 is type 2 with the size bit set, and size 0 puts the end at 2.
    auto first = Av1ObuAt(headers[0], 0, 1000);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->type, 2);
    EXPECT_EQ(first->end, 2U);
    // 0x0E is type 1 with the extension and size bits. The size is 0x81 0x01 = 1 + (1 << 7) = 129,
    // and four header bytes from position 2 put the payload at 6.
    auto second = Av1ObuAt(headers[1], 2, 1000);
    ASSERT_TRUE(second);
    EXPECT_EQ(second->type, kAv1SequenceHeaderObu);
    EXPECT_EQ(second->payloadAt, 6U);
    EXPECT_EQ(second->payloadBytes, 129U);
    // Position 135 is where the previous payload ends, 6 + 129. One header byte leaves 136 to 1000
    // as the payload.
    auto last = Av1ObuAt(headers[2], 135, 1000);
    ASSERT_TRUE(last);
    EXPECT_EQ(last->type, 6);
    EXPECT_EQ(last->payloadBytes, 1000U - 136U);
    // A size past the bytes there are, or a size that never ends.
    EXPECT_FALSE(Av1ObuAt(headers[1], 2, 100));
    EXPECT_FALSE(Av1ObuAt(std::vector<std::uint8_t>{0x0A, 0x80, 0x80}, 0, 1000));
}

} // namespace
} // namespace varnelio
