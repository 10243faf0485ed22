// The hdrgm XMP in its spellings, the packets written, and ISO 21496-1 metadata.

#include "ultrahdr/HdrgmXmp.h"
#include "ultrahdr/IsoGainMapMetadata.h"

#include <gtest/gtest.h>

#include <string>

namespace varnelio {
namespace {

// Views the string's bytes without copying them. The length comes from size(), so zero bytes
// inside or after the packet reach the reader too.
HdrgmDescription Read(const std::string& xmp) {
    return ReadHdrgmXmp(std::span(reinterpret_cast<const std::uint8_t*>(xmp.data()), xmp.size()));
}

// Declares the x and rdf prefixes, which descriptions may therefore use freely; the gain map
// namespace is left for each description to declare.
std::string Packet(const std::string& description) {
    return "<x:xmpmeta xmlns:x='adobe:ns:meta/'><rdf:RDF "
           "xmlns:rdf='http://www.w3.org/1999/02/22-rdf-syntax-ns#'>" +
           description + "</rdf:RDF></x:xmpmeta>";
}

// One set of values is written as attributes, as child elements, and as attributes inside a padded
// packet; all three must give equal structures. A single number stands for the three colours.
TEST(HdrgmXmp, EverySpellingOfTheValuesReadsAlike) {
    GainMapValues expected;
    expected.gainMapMin = {-0.5, -0.5, -0.5};
    expected.gainMapMax = {2.5, 2.5, 2.5};
    expected.gamma = {1, 1, 1};
    expected.hdrCapacityMax = 2.5;
    expected.baseRenditionIsHdr = false;
    const std::string attributes =
        Packet("<rdf:Description xmlns:hdrgm='http://ns.adobe.com/hdr-gain-map/1.0/' hdrgm:Version='1.0' "
               "hdrgm:GainMapMin='-0.5' hdrgm:GainMapMax='2.5' hdrgm:HDRCapacityMax='2.5' "
               "hdrgm:BaseRenditionIsHDR='False'/>");
    // The prefix is g here, so names must be matched by namespace and not by the letters hdrgm.
    // Spaces around a number and a leading plus sign are accepted, and the absent
    // BaseRenditionIsHDR reads as false.
    const std::string elements =
        Packet("<rdf:Description xmlns:g='http://ns.adobe.com/hdr-gain-map/1.0/'><g:Version>1.0</g:Version>"
               "<g:GainMapMin> -0.5 </g:GainMapMin><g:GainMapMax>+2.5</g:GainMapMax>"
               "<g:HDRCapacityMax>2.5</g:HDRCapacityMax></rdf:Description>");
    // Photo files may pad a packet, so processing instructions around it and 40 zero bytes after
    // it must not make it malformed.
    const std::string padded = "<?xpacket begin='' id='W5M0MpCehiHzreSzNTczkc9d'?>" + attributes +
                               "<?xpacket end='w'?>" + std::string(40, '\0');
    for (const std::string& xmp : {attributes, elements, padded}) {
        const HdrgmDescription d = Read(xmp);
        EXPECT_TRUE(d.wellFormed);
        EXPECT_EQ(d.version, "1.0");
        ASSERT_TRUE(d.values) << xmp;
        EXPECT_EQ(*d.values, expected);
    }
    // Defaults of the description: offsets of 1/64, a capacity from 0, a gamma of 1.
    EXPECT_DOUBLE_EQ(Read(elements).values->offsetSdr[2], 1.0 / 64);
}

TEST(HdrgmXmp, ValuesPerColourComeAsSequences) {
    const std::string xmp =
        Packet("<rdf:Description xmlns:hdrgm='http://ns.adobe.com/hdr-gain-map/1.0/' hdrgm:Version='1.0' "
               "hdrgm:HDRCapacityMax='3'><hdrgm:GainMapMax><rdf:Seq><rdf:li>1</rdf:li><rdf:li>2</rdf:li>"
               "<rdf:li>3</rdf:li></rdf:Seq></hdrgm:GainMapMax></rdf:Description>");
    const HdrgmDescription d = Read(xmp);
    ASSERT_TRUE(d.values);
    // One sequence is enough to make the values per colour, even though the capacity stays a plain
    // attribute.
    EXPECT_EQ(d.values->channels, 3);
    EXPECT_EQ(d.values->gainMapMax, (std::array<double, 3>{1, 2, 3}));
}

TEST(HdrgmXmp, MissingOrUnreadableValuesAreNamed) {
    // Builds a self-closed description around the given attributes, so each case below differs
    // only in what it states or omits.
    const auto with = [](const std::string& attributes) {
        return Read(Packet("<rdf:Description xmlns:hdrgm='http://ns.adobe.com/hdr-gain-map/1.0/' " +
                           attributes + "/>"));
    };
    EXPECT_EQ(with("hdrgm:GainMapMax='2'").problem, "valeur hdrgm:HDRCapacityMax absente");
    EXPECT_EQ(with("hdrgm:HDRCapacityMax='2'").problem, "valeur hdrgm:GainMapMax absente");
    // Gamma may be left out, but once present it must be a number: an unreadable value is
    // reported, not replaced by the default.
    EXPECT_EQ(with("hdrgm:GainMapMax='2' hdrgm:HDRCapacityMax='2' hdrgm:Gamma='x'").problem,
              "valeur hdrgm:Gamma illisible");
    // Many number parsers accept "inf", so this pins down that a gain must be finite.
    EXPECT_EQ(with("hdrgm:GainMapMax='inf' hdrgm:HDRCapacityMax='2'").problem,
              "valeur hdrgm:GainMapMax illisible");
    EXPECT_EQ(with("hdrgm:GainMapMax='2' hdrgm:HDRCapacityMax='2' hdrgm:BaseRenditionIsHDR='maybe'").problem,
              "valeur hdrgm:BaseRenditionIsHDR illisible");
    // A packet that says nothing of gain maps, and one that is no XML.
    const HdrgmDescription plain = with("");
    // Having nothing to say is not an error: the problem stays empty, which sets this packet apart
    // from the incomplete ones above.
    EXPECT_TRUE(plain.wellFormed);
    EXPECT_TRUE(plain.version.empty());
    EXPECT_FALSE(plain.values);
    EXPECT_TRUE(plain.problem.empty());
    EXPECT_FALSE(Read("<x:xmpmeta><unclosed").wellFormed);
}

TEST(HdrgmXmp, WrittenPacketsReadBack) {
    GainMapValues one;
    one.gainMapMax = {6.64386, 6.64386, 6.64386};
    one.hdrCapacityMax = 6.64386;
    one.offsetHdr = {0.1, 0.1, 0.1};
    // Numbers that are hard to print exactly: 1.0 / 3 has no finite binary or decimal form, 5e-324
    // is the smallest positive double and 1e300 needs hundreds of digits without an exponent. The
    // comparison below is exact, so one lost digit fails it.
    GainMapValues three = one;
    three.channels = 3;
    three.gainMapMin = {0.1, -0.2, 0.3};
    three.gamma = {1, 2.2, 1.0 / 3};
    three.offsetSdr = {1e-5, 5e-324, 1e300};
    three.baseRenditionIsHdr = true;
    for (const GainMapValues& values : {one, three}) {
        const std::string packet = GainMapXmp(values);
        const HdrgmDescription d = Read(packet);
        EXPECT_EQ(d.version, "1.0");
        ASSERT_TRUE(d.values) << packet;
        EXPECT_EQ(*d.values, values) << packet;
    }
    // Numbers as short as they read back exactly, without an exponent.
    EXPECT_NE(GainMapXmp(one).find("hdrgm:GainMapMax=\"6.64386\""), std::string::npos);
    EXPECT_NE(GainMapXmp(three).find("<rdf:li>0.00001</rdf:li>"), std::string::npos);

    // The primary's packet announces the gain map and its byte length, 31738 here, but carries no
    // values; those belong to the map's own packet. Hence a version and a directory without
    // values.
    const HdrgmDescription primary = Read(PrimaryXmp(31738));
    EXPECT_EQ(primary.version, "1.0");
    EXPECT_EQ(primary.directory, (std::vector<std::string>{"Primary", "GainMap"}));
    EXPECT_FALSE(primary.values);
    EXPECT_NE(PrimaryXmp(31738).find("Item:Length=\"31738\""), std::string::npos);
}

// Appends the low bytes of the value, most significant first: 224 on 4 bytes becomes 00 00 00 E0.
void Put(std::vector<std::uint8_t>& out, std::uint32_t value, int bytes) {
    for (int i = bytes - 1; i >= 0; --i) {
        out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
    }
}

TEST(IsoGainMap, BothFormsOfFractionsGiveTheHdrgmValues) {
    // Base headroom 0, alternate 3.5, min -0.25, max 3.5, gamma 1, offsets 1/64.
    std::vector<std::uint8_t> common;
    // Two version fields, then a flag byte whose 0x08 says that one denominator, 64, serves all
    // the numerators after it: 224 / 64 is 3.5, -16 / 64 is -0.25 and 1 / 64 is each offset.
    Put(common, 0, 2);
    Put(common, 0, 2);
    Put(common, 0x08, 1);
    Put(common, 64, 4);
    Put(common, 0, 4);
    Put(common, 224, 4);
    Put(common, static_cast<std::uint32_t>(-16), 4);
    Put(common, 224, 4);
    Put(common, 64, 4);
    Put(common, 1, 4);
    Put(common, 1, 4);
    std::vector<std::uint8_t> own;
    Put(own, 0, 2);
    Put(own, 0, 2);
    Put(own, 0, 1);
    // Without the flag each numerator brings its own denominator. The minimum is -1 / 4, stored in
    // two's complement, and 2 / 128 is left unreduced to show that only the quotient counts.
    for (const auto& [n, d] : {std::pair<std::uint32_t, std::uint32_t>{0, 1},
                               {7, 2},
                               {static_cast<std::uint32_t>(-1), 4},
                               {7, 2},
                               {1, 1},
                               {1, 64},
                               {2, 128}}) {
        Put(own, n, 4);
        Put(own, d, 4);
    }
    // Gamma 1 and the offsets of 1/64 are not set here, because the structure's defaults already
    // hold them.
    GainMapValues expected;
    expected.gainMapMin = {-0.25, -0.25, -0.25};
    expected.gainMapMax = {3.5, 3.5, 3.5};
    expected.hdrCapacityMin = 0;
    expected.hdrCapacityMax = 3.5;
    for (const auto& bytes : {common, own}) {
        const IsoGainMap iso = ReadIsoGainMap(bytes);
        ASSERT_TRUE(iso.values) << iso.problem;
        EXPECT_EQ(*iso.values, expected);
    }

    // The versions alone, as a primary image carries them; cut short; a base brighter than its
    // alternate; a newer minimum version.
    EXPECT_TRUE(ReadIsoGainMap(std::span(common).first(4)).versionOnly);
    // The shared-denominator form takes 37 bytes: 5 of versions and flags, then eight 4-byte
    // numbers. Cutting at 30 therefore stops inside the fractions.
    EXPECT_EQ(ReadIsoGainMap(std::span(common).first(30)).problem, "métadonnées ISO 21496-1 tronquées");
    std::vector<std::uint8_t> backwards = common;
    // Byte 12 is the low byte of the base headroom's numerator, which follows 5 bytes of head and
    // the 4-byte denominator. 255 / 64 is about 3.98, above the alternate's 3.5.
    backwards[12] = 0xFF; // base headroom numerator 255 / 64
    EXPECT_EQ(ReadIsoGainMap(backwards).problem, "image de base HDR (ISO 21496-1) non prise en charge");
    std::vector<std::uint8_t> newer = common;
    // The low byte of the first 16-bit field, the minimum version a reader must support.
    newer[1] = 1;
    EXPECT_EQ(ReadIsoGainMap(newer).problem, "métadonnées ISO 21496-1 de version 1 non prises en charge");
}

} // namespace
} // namespace varnelio
