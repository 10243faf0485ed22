// Ultra HDR files written and read back, hand-laid MPF indexes, and the corpus's HDR photo.

#include "pipeline/JpegEncoder.h"
#include "pipeline/JpegRowReader.h"
#include "tests/support/Corpus.h"
#include "tests/support/SyntheticImages.h"
#include "ultrahdr/JpegSegments.h"
#include "ultrahdr/MpfDirectory.h"
#include "ultrahdr/UltraHdrReader.h"
#include "ultrahdr/UltraHdrWriter.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

namespace varnelio {
namespace {

std::vector<std::uint8_t> Jpeg(int width, int height, std::span<const std::uint8_t> exif = {}) {
    EncodeOptions options;
    options.exif = exif;
    return EncodeJpeg(test::GradientBitmap(width, height), 80, options);
}

// The offsets, gamma and lower capacity differ from the defaults of 1/64, 1 and 0, so a value lost
// in writing or reading cannot be hidden by a default that happens to match.
GainMapValues SomeValues() {
    GainMapValues values;
    values.gainMapMin = {0.25, 0.25, 0.25};
    values.gainMapMax = {3.5, 3.5, 3.5};
    values.gamma = {1.2, 1.2, 1.2};
    values.offsetSdr = {0, 0, 0};
    values.offsetHdr = {0.001, 0.001, 0.001};
    values.hdrCapacityMin = 0.5;
    values.hdrCapacityMax = 3.5;
    return values;
}

// The file with every segment of the given markers and identifier taken out of its first image.
std::vector<std::uint8_t> Without(std::vector<std::uint8_t> file, std::size_t end, std::uint8_t marker,
                                  std::string_view identifier) {
    // Only the bytes before `end` are searched, so a second image stored after the first is left
    // alone.
    const SpanSource source(std::span<const std::uint8_t>(file).first(end));
    const std::optional<std::vector<JpegSegment>> segments = ReadApplicationSegments(source);
    for (const JpegSegment& segment : *segments) {
        if (segment.marker == marker && HasIdentifier(source, segment, identifier)) {
            // A segment's offset points at its payload. The 4 bytes before it are 0xFF, the marker
            // and the two-byte length, and they must go with the payload for the rest to stay a
            // valid JPEG.
            const auto from = file.begin() + static_cast<std::ptrdiff_t>(segment.offset - 4);
            file.erase(from, from + 4 + segment.size);
            // Returns straight after the erase, since the segment offsets listed earlier no longer
            // match the shortened file.
            return file;
        }
    }
    // Marks the test as failed without stopping it; the caller gets the file back unchanged.
    ADD_FAILURE() << "no such segment";
    return file;
}

TEST(UltraHdrContainer, WrittenFileReadsBackWithItsPartsUnchanged) {
    // The smallest useful camera data: the six-byte header, then a big-endian TIFF whose directory
    // at 8 has no entries and no successor, 20 bytes in all.
    const std::uint8_t exif[] = {'E', 'x', 'i', 'f', 0, 0, 'M', 'M', 0, 42, 0, 0, 0, 8, 0, 0, 0, 0, 0, 0};
    for (const bool withExif : {false, true}) {
        SCOPED_TRACE(withExif ? "with camera data" : "without");
        const std::vector<std::uint8_t> primary =
            Jpeg(64, 48, withExif ? std::span<const std::uint8_t>(exif) : std::span<const std::uint8_t>());
        const std::vector<std::uint8_t> map = Jpeg(16, 12);
        const std::vector<std::uint8_t> file = WriteUltraHdr(primary, map, SomeValues());

        const UltraHdrReading read = ReadUltraHdr(SpanSource(file));
        ASSERT_EQ(read.outcome, UltraHdrOutcome::GainMap) << read.problem;
        // The gain map is the last thing in the file, so taking its length from the total gives
        // the place where the primary ends.
        EXPECT_EQ(read.gainMap.values, SomeValues());
        // Each image is its encoder's bytes but for the segments added to it.
        const std::size_t primaryEnd = file.size() - read.gainMap.jpeg.size();
        EXPECT_EQ(Without(read.gainMap.jpeg, read.gainMap.jpeg.size(), kApp1, kXmpIdentifier), map);
        const std::vector<std::uint8_t> bare =
            Without(Without(std::vector(file.begin(), file.begin() + static_cast<std::ptrdiff_t>(primaryEnd)),
                            primaryEnd, kApp1, kXmpIdentifier),
                    primaryEnd, kApp2, kMpfIdentifier);
        EXPECT_EQ(bare, primary);
        // The JFIF segment, then the camera data, stay first; the XMP follows them.
        const std::size_t head = SegmentInsertionPoint(primary);
        // The start marker takes 2 bytes and the JFIF segment 18, hence 20. Camera data adds a
        // 4-byte segment head and its own 20 bytes, giving 44.
        EXPECT_EQ(head, withExif ? 20u + 4 + sizeof(exif) : 20u);
        EXPECT_TRUE(
            std::equal(primary.begin(), primary.begin() + static_cast<std::ptrdiff_t>(head), file.begin()));
        // At `head` stands 0xFF, then the marker, then two length bytes, so head + 4 is the first
        // letter of the XMP identifier.
        EXPECT_EQ(file[head + 1], kApp1);
        EXPECT_EQ(file[head + 4], 'h');
    }
}

// Reads the index straight from its segment instead of through ReadUltraHdr, so that the numbers
// stored in the file are checked against the real positions of the images.
TEST(UltraHdrContainer, IndexGivesBothImagesTheirLengthsAndOffsets) {
    const std::vector<std::uint8_t> primary = Jpeg(40, 30);
    const std::vector<std::uint8_t> map = Jpeg(10, 8);
    const std::vector<std::uint8_t> file = WriteUltraHdr(primary, map, SomeValues());
    const SpanSource source(file);
    std::optional<std::vector<MpfImage>> images;
    std::uint64_t tiffHeader = 0;
    const std::optional<std::vector<JpegSegment>> segments = ReadApplicationSegments(source);
    for (const JpegSegment& segment : *segments) {
        if (segment.marker == kApp2 && HasIdentifier(source, segment, kMpfIdentifier)) {
            images = ReadMpfDirectory(*ReadPayload(source, segment));
            // MPF offsets count from the TIFF header inside the payload, not from the start of the
            // file. Its absolute position is kept so that the second image's offset can be turned
            // into a file position.
            tiffHeader = segment.offset + kMpfTiffHeaderStart;
        }
    }
    ASSERT_TRUE(images);
    ASSERT_EQ(images->size(), 2u);
    const std::uint32_t primarySize = (*images)[0].size;
    // The primary's offset is 0 by convention, whatever the place of the TIFF header.
    EXPECT_EQ((*images)[0], (MpfImage{kMpfPrimaryImage, primarySize, 0}));
    // The two lengths add up to the whole file, so nothing lies between the images or after them.
    EXPECT_EQ(std::uint64_t{primarySize} + (*images)[1].size, file.size());
    EXPECT_EQ(tiffHeader + (*images)[1].offset, primarySize);
    // The primary ends with its end-of-image marker and the gain map starts with its start.
    EXPECT_EQ(file[primarySize - 2], 0xFF);
    EXPECT_EQ(file[primarySize - 1], 0xD9);
    EXPECT_EQ(file[primarySize], 0xFF);
    EXPECT_EQ(file[primarySize + 1], 0xD8);
}

TEST(UltraHdrContainer, HandLaidIndexesReadInEitherByteOrder) {
    // The corpus photo's index, big-endian, and the same numbers little-endian with the entries
    // before the directory.
    const std::vector<std::uint8_t> big = {
        'M', 'P', 'F', 0,   'M',  'M',  0, 42, 0, 0, 0,    8,    0, 3,    0xB0, 0x00, 0,    7,    0, 0, 0, 4,
        '0', '1', '0', '0', 0xB0, 0x01, 0, 4,  0, 0, 0,    1,    0, 0,    0,    2,    0xB0, 0x02, 0, 7, 0, 0,
        0,   32,  0,   0,   0,    0x32, 0, 0,  0, 0, 0,    3,    0, 0,    0,    0x11, 0xAF, 0x13, 0, 0, 0, 0,
        0,   0,   0,   0,   0,    0,    0, 0,  0, 0, 0x7B, 0xFA, 0, 0x11, 0xAB, 0x4D, 0,    0,    0, 0};
    // The directory sits at 40, after two 16-byte entries that start at 8. It has no version tag
    // and no link to a next directory, so the reader must follow the offsets and cannot count on a
    // fixed layout or on those fields.
    const std::vector<std::uint8_t> little = {
        'M',  'P',  'F',  0, 'I',  'I',  42, 0, 40, 0, 0,    0,    0, 0, 3,    0,    0x13, 0xAF,
        0x11, 0,    0,    0, 0,    0,    0,  0, 0,  0, 0,    0,    0, 0, 0xFA, 0x7B, 0,    0,
        0x4D, 0xAB, 0x11, 0, 0,    0,    0,  0, 2,  0, 0x01, 0xB0, 4, 0, 1,    0,    0,    0,
        2,    0,    0,    0, 0x02, 0xB0, 7,  0, 32, 0, 0,    0,    8, 0, 0,    0};
    // Both tables spell these numbers: bytes 00 11 AF 13 are 1158931, 7B FA is 31738 and 00 11 AB
    // 4D is 1157965.
    const std::vector<MpfImage> expected = {{0x030000, 1158931, 0}, {0, 31738, 1157965}};
    EXPECT_EQ(ReadMpfDirectory(big), expected);
    EXPECT_EQ(ReadMpfDirectory(little), expected);
    // Ours lays out the same numbers as the corpus photo's writer.
    EXPECT_EQ(MpfPayload(expected), big);

    struct Broken {
        const char* what;
        std::size_t at;
        std::uint8_t value;
    };
    for (const Broken& broken :
         {Broken{"byte order", 4, 'X'}, Broken{"magic number", 7, 43},
          Broken{"directory past the end", 11, 0xF0}, Broken{"two entries claimed for three", 35, 3},
          Broken{"entries past the end", 49, 0x60}}) {
        SCOPED_TRACE(broken.what);
        // Every case starts from a fresh copy of the valid index and changes one byte. The payload
        // has 86 bytes, 82 of them after the "MPF" identifier: a directory at 0xF0, 240, or
        // entries at 0x60, 96, both start beyond that.
        std::vector<std::uint8_t> bytes = big;
        bytes[broken.at] = broken.value;
        EXPECT_FALSE(ReadMpfDirectory(bytes));
    }
}

// A primary with these segments before its picture, and whatever follows.
std::vector<std::uint8_t> Tagged(const std::vector<std::uint8_t>& primary, const std::string& xmp,
                                 const std::vector<std::uint8_t>& mpf) {
    // The XMP is given without its identifier, which is put in front here; the index comes from
    // MpfPayload with its own already in place. An empty argument leaves its segment out.
    const std::string whole = std::string(kXmpIdentifier) + xmp;
    const std::vector<std::uint8_t> xmpPayload(whole.begin(), whole.end());
    std::vector<NewSegment> segments;
    if (!xmp.empty()) {
        segments.push_back({kApp1, xmpPayload});
    }
    if (!mpf.empty()) {
        segments.push_back({kApp2, mpf});
    }
    return AddSegments(primary, segments);
}

TEST(UltraHdrContainer, AnnouncedGainMapsThatCannotBeUsedSayWhy) {
    const std::vector<std::uint8_t> primary = Jpeg(32, 32);
    const std::string announced =
        "<x:xmpmeta xmlns:x='adobe:ns:meta/'><rdf:RDF "
        "xmlns:rdf='http://www.w3.org/1999/02/22-rdf-syntax-ns#'>"
        "<rdf:Description xmlns:hdrgm='http://ns.adobe.com/hdr-gain-map/1.0/' hdrgm:Version='1.0'/>"
        "</rdf:RDF></x:xmpmeta>";
    std::string version2 = announced;
    // Searching with the quotes matters: the namespace address also contains 1.0, and it has to
    // stay intact for the packet to be recognised.
    version2.replace(version2.find("'1.0'"), 5, "'2.0'");
    // The second entry claims 5000 bytes starting 90 past the TIFF header, more than a 32 x 32
    // picture with its segments holds.
    const std::vector<MpfImage> pastTheEnd = {{kMpfPrimaryImage, 100, 0}, {0, 5000, 90}};
    const std::vector<MpfImage> alone = {{kMpfPrimaryImage, 100, 0}};
    struct Case {
        const char* what;
        std::vector<std::uint8_t> file;
        UltraHdrOutcome outcome;
        std::string problem;
    };
    // Only the hdrgm version announces a gain map, so an index alone gives None and no message.
    // The last case also has an index past the end, yet the version is what gets reported: it is
    // checked first.
    const Case cases[] = {
        {"an ordinary JPEG", primary, UltraHdrOutcome::None, ""},
        {"an index without hdrgm", Tagged(primary, "", MpfPayload(pastTheEnd)), UltraHdrOutcome::None, ""},
        {"no index", Tagged(primary, announced, {}), UltraHdrOutcome::Unusable,
         "répertoire MPF absent ou illisible"},
        {"one image listed", Tagged(primary, announced, MpfPayload(alone)), UltraHdrOutcome::Unusable,
         "le répertoire MPF ne liste pas de carte de gain"},
        {"gain map past the end", Tagged(primary, announced, MpfPayload(pastTheEnd)),
         UltraHdrOutcome::Unusable, "carte de gain hors du fichier"},
        {"another version", Tagged(primary, version2, MpfPayload(pastTheEnd)), UltraHdrOutcome::Unusable,
         "version hdrgm « 2.0 » non prise en charge"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const UltraHdrReading read = ReadUltraHdr(SpanSource(c.file));
        EXPECT_EQ(read.outcome, c.outcome);
        EXPECT_EQ(read.problem, c.problem);
    }
}

// Breaks a good file in two ways while its primary and index stay as written, so the reader gets
// as far as the gain map before it gives up.
TEST(UltraHdrContainer, GainMapWithoutValuesOrNotAJpegIsUnusable) {
    const std::vector<std::uint8_t> primary = Jpeg(32, 32);
    std::vector<std::uint8_t> file = WriteUltraHdr(primary, Jpeg(8, 8), SomeValues());
    const std::size_t mapStart = file.size() - ReadUltraHdr(SpanSource(file)).gainMap.jpeg.size();
    std::vector<std::uint8_t> noValues(file.begin(), file.begin() + static_cast<std::ptrdiff_t>(mapStart));
    const std::vector<std::uint8_t> plainMap = Jpeg(8, 8);
    // The same length as the tagged map, so that the index still points at it.
    noValues.insert(noValues.end(), plainMap.begin(), plainMap.end());
    // The untagged map is shorter than the one it replaces. Zeros after its end-of-image marker
    // restore the length, without which the index would point past the end and another problem
    // would be reported.
    noValues.resize(file.size(), 0);
    EXPECT_EQ(ReadUltraHdr(SpanSource(noValues)).problem, "valeurs de la carte de gain absentes");
    // The second byte of the start-of-image marker: FF D8 becomes FF 00, and the map no longer
    // opens as a JPEG. `noValues` was copied earlier and is not affected.
    file[mapStart + 1] = 0;
    EXPECT_EQ(ReadUltraHdr(SpanSource(file)).problem, "la carte de gain n'est pas une image JPEG");
}

// Stream buffer iterators take every byte as it is, white space included. A file that cannot be
// opened gives an empty vector rather than an exception.
std::vector<std::uint8_t> ReadWhole(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(UltraHdrContainer, CorpusPhotoGivesItsQuarterSizeGainMap) {
    const auto dir = test::CorpusDir("gainmap");
    // The corpus is optional, so its absence skips the test instead of failing it.
    if (!dir) {
        GTEST_SKIP() << "corpus absent";
    }
    const std::vector<std::uint8_t> file = ReadWhole(*dir / "ultra-hdr.jpg");
    const UltraHdrReading read = ReadUltraHdr(SpanSource(file));
    ASSERT_EQ(read.outcome, UltraHdrOutcome::GainMap) << read.problem;
    // The same length as the second entry of the index laid out by hand above.
    EXPECT_EQ(read.gainMap.jpeg.size(), 31738u);
    GainMapValues expected;
    expected.gainMapMin = {0, 0, 0};
    // Gains are in stops: 6.64386 is the base-2 logarithm of 100, a picture up to a hundred times
    // brighter.
    expected.gainMapMax = {6.64386, 6.64386, 6.64386};
    expected.gamma = {1, 1, 1};
    expected.offsetSdr = {0, 0, 0};
    expected.offsetHdr = {0, 0, 0};
    expected.hdrCapacityMin = 0;
    expected.hdrCapacityMax = 6.64386;
    EXPECT_EQ(read.gainMap.values, expected);
    // The extracted bytes must open as a JPEG by themselves. The single component is a grey map,
    // one gain shared by the three colours, which agrees with the equal values above.
    const JpegHeader header = ReadJpegHeader(read.gainMap.jpeg);
    EXPECT_EQ(header.width, 960);
    EXPECT_EQ(header.height, 540);
    EXPECT_EQ(header.components, 1);
}

} // namespace
} // namespace varnelio
