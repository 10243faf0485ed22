/*
 * Reads and writes hdrgm XMP packets. On the way in, expat calls three handlers that fill one
 * Gathered with raw strings, and only after the whole packet has parsed does ReadValues turn them
 * into numbers through a ValueReader, so the order of the properties in the packet does not matter
 * to it. One unreadable value leaves the description with a problem and no values. On the way out,
 * packets are put together as text between a fixed start and end.
 */
#include "ultrahdr/HdrgmXmp.h"

#include "platform/core/RandomSeed.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <map>
#include <string_view>

#include <expat.h>

namespace varnelio {

namespace {

constexpr std::string_view kRdfNamespace = "http://www.w3.org/1999/02/22-rdf-syntax-ns#";
constexpr std::string_view kContainerNamespace = "http://ns.google.com/photos/1.0/container/";
constexpr std::string_view kItemNamespace = "http://ns.google.com/photos/1.0/container/item/";
// expat joins a name's namespace and local part with this.
constexpr char kSeparator = '|';

// Both parts are views into expat's string, so they hold only during the handler call; what must
// last is copied into Gathered.
struct Name {
    std::string_view space;
    std::string_view local;
};

Name Split(const XML_Char* name) {
    const std::string_view whole(name);
    // The last bar is the separator, since an XML local name cannot contain one. A name in no
    // namespace has no bar and gets an empty space.
    const std::size_t bar = whole.rfind(kSeparator);
    if (bar == std::string_view::npos) {
        return {{}, whole};
    }
    return {whole.substr(0, bar), whole.substr(bar + 1)};
}

// What the parse gathers: each hdrgm property's values (one, or the items of an array).
struct Gathered {
    // The transparent comparison lets find and count take a string_view without building a string.
    std::map<std::string, std::vector<std::string>, std::less<>> properties;
    std::vector<std::string> directory;
    std::string property; // the hdrgm property element open, if any
    std::vector<std::string> items;
    std::string text;
    // Counts the elements open inside the property, so that OnEnd can tell the end of an inner
    // element from the end of the property itself.
    int depthInProperty = 0;
};

// Attributes are looked at on every element, whether or not a property is open, so hdrgm values
// count wherever they stand. The element itself then either goes one level deeper into the open
// property or, if its namespace is hdrgm, opens a new one.
void OnStart(void* data, const XML_Char* element, const XML_Char** attributes) {
    auto& g = *static_cast<Gathered*>(data);
    const Name name = Split(element);
    for (const XML_Char** a = attributes; *a != nullptr; a += 2) {
        const Name attribute = Split(a[0]);
        if (attribute.space == kHdrgmNamespace) {
            // Assignment, not insertion: when a property is given twice, the one stored last wins.
            g.properties[std::string(attribute.local)] = {a[1]};
        } else if (name.space == kContainerNamespace && name.local == "Item" &&
                   attribute.space == kItemNamespace && attribute.local == "Semantic") {
            g.directory.emplace_back(a[1]);
        }
    }
    if (!g.property.empty()) {
        ++g.depthInProperty;
        // Drops the white space between an array's tags, which would otherwise be put in front of
        // the next item's text.
        g.text.clear();
    } else if (name.space == kHdrgmNamespace) {
        g.property = name.local;
        g.items.clear();
        g.text.clear();
        g.depthInProperty = 0;
    }
}

// Closes what OnStart opened. For a GainMapMax holding a Seq of three li, the depth goes to 1 for
// the Seq and 2 within each li; each li's end stores its text, the Seq's end brings the depth back
// to 0, and the next end stores the three items under the property's name.
void OnEnd(void* data, const XML_Char* element) {
    auto& g = *static_cast<Gathered*>(data);
    if (g.property.empty()) {
        return;
    }
    if (g.depthInProperty > 0) {
        const Name name = Split(element);
        if (name.space == kRdfNamespace && name.local == "li") {
            g.items.push_back(g.text);
        }
        g.text.clear();
        --g.depthInProperty;
        return;
    }
    // No li was met, so the property's own text is its single value. An empty array ends here too,
    // with text that will not read as a number.
    if (g.items.empty()) {
        g.items.push_back(g.text);
    }
    g.properties[g.property] = g.items;
    // An empty name is the sign that no property is open, so this must come after the name has
    // served as the key.
    g.property.clear();
}

void OnText(void* data, const XML_Char* text, int length) {
    auto& g = *static_cast<Gathered*>(data);
    if (!g.property.empty()) {
        // Appended, not assigned, because expat may hand over one run of text in several calls.
        g.text.append(text, static_cast<std::size_t>(length));
    }
}

std::string_view Trimmed(std::string_view text) {
    const auto space = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
    while (!text.empty() && space(text.front())) {
        text.remove_prefix(1);
    }
    while (!text.empty() && space(text.back())) {
        text.remove_suffix(1);
    }
    return text;
}

// Reads the whole text as one finite number, or gives null. Unlike the stream and strtod readers,
// from_chars ignores the locale, and it takes neither leading white space nor a plus sign, so both
// are removed first.
std::optional<double> Number(std::string_view text) {
    text = Trimmed(text);
    if (!text.empty() && text.front() == '+') {
        text.remove_prefix(1);
    }
    double value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The test on the end refuses a number with something after it, such as "1.5x"; isfinite
    // refuses "inf" and "nan", which from_chars accepts.
    if (error != std::errc() || end != text.data() + text.size() || text.empty() || !std::isfinite(value)) {
        return std::nullopt;
    }
    return value;
}

// Reads the values from the gathered properties; the problem in French when one does not read.
class ValueReader {
public:
    // Keeps a reference, so the gathered properties must outlive the reader.
    explicit ValueReader(const Gathered& gathered) : gathered_(gathered) {}

    // A property of one value or one per colour, or its default when absent.
    void Triple(std::string_view name, std::array<double, 3>& into) {
        const auto found = gathered_.properties.find(name);
        if (found == gathered_.properties.end()) {
            return;
        }
        const std::vector<std::string>& items = found->second;
        if (items.size() != 1 && items.size() != 3) {
            Fail(name);
            return;
        }
        for (std::size_t i = 0; i < 3; ++i) {
            // A single item is used for all three colours. With three items for GainMapMax and one
            // for Gamma, the channels become 3 and the gamma is repeated. A failure may leave the
            // triple partly filled, which does no harm as ReadValues then drops all the values.
            const std::optional<double> value = Number(items[items.size() == 1 ? 0 : i]);
            if (!value) {
                Fail(name);
                return;
            }
            into[i] = *value;
        }
        if (items.size() == 3) {
            channels_ = 3;
        }
    }

    void Scalar(std::string_view name, double& into) {
        const auto found = gathered_.properties.find(name);
        if (found == gathered_.properties.end()) {
            return;
        }
        const std::optional<double> value =
            found->second.size() == 1 ? Number(found->second[0]) : std::nullopt;
        if (!value) {
            Fail(name);
            return;
        }
        into = *value;
    }

    void Flag(std::string_view name, bool& into) {
        const auto found = gathered_.properties.find(name);
        if (found == gathered_.properties.end()) {
            return;
        }
        std::string text(found->second.size() == 1 ? Trimmed(found->second[0]) : "");
        // The comparison is made in lower case, so the "True" and "False" that GainMapXmp writes
        // read back. The lambda takes an unsigned char because tolower is undefined for negative
        // values other than EOF.
        std::transform(text.begin(), text.end(), text.begin(),
                       [](unsigned char c) { return std::tolower(c); });
        if (text == "true") {
            into = true;
        } else if (text == "false") {
            into = false;
        } else {
            Fail(name);
        }
    }

    int Channels() const { return channels_; }
    const std::string& Problem() const { return problem_; }

private:
    void Fail(std::string_view name) {
        // The first problem is kept, so the message follows the order in which ReadValues asks for
        // the properties.
        if (problem_.empty()) {
            problem_ = "valeur hdrgm:" + std::string(name) + " illisible";
        }
    }

    const Gathered& gathered_;
    int channels_ = 1;
    std::string problem_;
};

// Fills either the values or the problem, or neither when both required properties are absent, as
// in a primary image's packet, which has no map to describe.
void ReadValues(const Gathered& gathered, HdrgmDescription& description) {
    const auto has = [&](std::string_view name) { return gathered.properties.count(name) > 0; };
    if (!has("GainMapMax") && !has("HDRCapacityMax")) {
        return;
    }
    // Just one of the two is there, and the message names the other: with only GainMapMax given,
    // it is HDRCapacityMax that is reported absent.
    if (!has("GainMapMax") || !has("HDRCapacityMax")) {
        description.problem =
            std::string("valeur hdrgm:") + (has("GainMapMax") ? "HDRCapacityMax" : "GainMapMax") + " absente";
        return;
    }
    GainMapValues values;
    ValueReader reader(gathered);
    reader.Triple("GainMapMin", values.gainMapMin);
    reader.Triple("GainMapMax", values.gainMapMax);
    reader.Triple("Gamma", values.gamma);
    reader.Triple("OffsetSDR", values.offsetSdr);
    reader.Triple("OffsetHDR", values.offsetHdr);
    reader.Scalar("HDRCapacityMin", values.hdrCapacityMin);
    reader.Scalar("HDRCapacityMax", values.hdrCapacityMax);
    reader.Flag("BaseRenditionIsHDR", values.baseRenditionIsHdr);
    if (!reader.Problem().empty()) {
        description.problem = reader.Problem();
        return;
    }
    // Asked for only after every Triple call, since any of them can raise the count to 3.
    values.channels = reader.Channels();
    description.values = values;
}

// Without an exponent, which XMP's Real has not: the longest double so written has 309 digits
// before the point, or 17 after some 307 zeros.
std::string Shortest(double value) {
    std::array<char, 400> text{};
    // With a format but no precision, to_chars writes the fewest digits that read back to the same
    // double: 1.0 / 64 gives 0.015625.
    const auto [end, error] =
        std::to_chars(text.data(), text.data() + text.size(), value, std::chars_format::fixed);
    return error == std::errc() ? std::string(text.data(), end) : "0";
}

constexpr std::string_view kPacketStart = "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\"><rdf:RDF "
                                          "xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\">";
constexpr std::string_view kPacketEnd = "</rdf:RDF></x:xmpmeta>";

} // namespace

HdrgmDescription ReadHdrgmXmp(std::span<const std::uint8_t> packet) {
    // Writers pad the segment with zero bytes, which are no XML.
    std::size_t size = packet.size();
    while (size > 0 && packet[size - 1] == 0) {
        --size;
    }
    HdrgmDescription description;
    Gathered gathered;
    // The namespace-aware parser hands the handlers full namespace names, so the prefixes a packet
    // chooses do not matter.
    XML_Parser parser = XML_ParserCreateNS(nullptr, kSeparator);
    if (parser == nullptr) {
        return description;
    }
    // Our own salt, so that expat asks the system for none (a load of advapi32 on Windows).
    XML_SetHashSalt(parser, static_cast<unsigned long>(RandomSeed()));
    XML_SetUserData(parser, &gathered);
    XML_SetElementHandler(parser, OnStart, OnEnd);
    XML_SetCharacterDataHandler(parser, OnText);
    // The size is tested before it is narrowed to the int that XML_Parse takes. XML_TRUE marks
    // this as the last piece, so a packet cut short or with no element is an error. The handlers
    // run inside this call.
    description.wellFormed = size <= static_cast<std::size_t>(INT32_MAX) &&
                             XML_Parse(parser, reinterpret_cast<const char*>(packet.data()),
                                       static_cast<int>(size), XML_TRUE) == XML_STATUS_OK;
    // Freed before the first return that follows; Gathered holds copies and does not need the
    // parser any more.
    XML_ParserFree(parser);
    // Whatever was gathered before the error is dropped, so half a packet never gives a version, a
    // directory or values.
    if (!description.wellFormed) {
        return description;
    }
    if (const auto version = gathered.properties.find("Version"); version != gathered.properties.end()) {
        description.version = version->second.empty() ? "" : std::string(Trimmed(version->second[0]));
    }
    // Moving the directory out is harmless to the next call, which looks only at the properties.
    description.directory = std::move(gathered.directory);
    ReadValues(gathered, description);
    return description;
}

// The length is written in decimal, so the packet's own size depends on it: going from 99999 to
// 100000 bytes adds one character. Read back by ReadHdrgmXmp, this packet gives a directory of two
// images, no values and no problem.
std::string PrimaryXmp(std::size_t gainMapBytes) {
    std::string xmp(kPacketStart);
    xmp += "<rdf:Description xmlns:Container=\"http://ns.google.com/photos/1.0/container/\" "
           "xmlns:Item=\"http://ns.google.com/photos/1.0/container/item/\" "
           "xmlns:hdrgm=\"http://ns.adobe.com/hdr-gain-map/1.0/\" hdrgm:Version=\"1.0\">"
           "<Container:Directory><rdf:Seq>"
           "<rdf:li rdf:parseType=\"Resource\"><Container:Item Item:Semantic=\"Primary\" "
           "Item:Mime=\"image/jpeg\"/></rdf:li>"
           "<rdf:li rdf:parseType=\"Resource\"><Container:Item Item:Semantic=\"GainMap\" "
           "Item:Mime=\"image/jpeg\" Item:Length=\"" +
           std::to_string(gainMapBytes) +
           "\"/></rdf:li>"
           "</rdf:Seq></Container:Directory></rdf:Description>";
    return xmp + std::string(kPacketEnd);
}

// Scalars become attributes and triples child elements. They are gathered in two strings because
// the opening tag, with all its attributes, must be complete before the first child.
std::string GainMapXmp(const GainMapValues& values) {
    const bool perColour = values.channels == 3;
    std::string attributes = "hdrgm:Version=\"1.0\"";
    std::string elements;
    const auto triple = [&](std::string_view name, const std::array<double, 3>& value) {
        // Any channel count but 3 is written as one channel, from the first entry of each triple;
        // the other two entries are then ignored.
        if (!perColour) {
            attributes += " hdrgm:" + std::string(name) + "=\"" + Shortest(value[0]) + "\"";
            return;
        }
        elements += "<hdrgm:" + std::string(name) + "><rdf:Seq>";
        for (const double v : value) {
            elements += "<rdf:li>" + Shortest(v) + "</rdf:li>";
        }
        elements += "</rdf:Seq></hdrgm:" + std::string(name) + ">";
    };
    triple("GainMapMin", values.gainMapMin);
    triple("GainMapMax", values.gainMapMax);
    triple("Gamma", values.gamma);
    triple("OffsetSDR", values.offsetSdr);
    triple("OffsetHDR", values.offsetHdr);
    attributes += " hdrgm:HDRCapacityMin=\"" + Shortest(values.hdrCapacityMin) + "\"";
    attributes += " hdrgm:HDRCapacityMax=\"" + Shortest(values.hdrCapacityMax) + "\"";
    attributes +=
        std::string(" hdrgm:BaseRenditionIsHDR=\"") + (values.baseRenditionIsHdr ? "True" : "False") + "\"";
    std::string xmp(kPacketStart);
    xmp += "<rdf:Description xmlns:hdrgm=\"http://ns.adobe.com/hdr-gain-map/1.0/\" " + attributes;
    // Without child elements the Description closes itself; with them its tag is ended first, then
    // closed after the last one.
    xmp += elements.empty() ? "/>" : ">" + elements + "</rdf:Description>";
    return xmp + std::string(kPacketEnd);
}

} // namespace varnelio
