/*
 * Reads a TIFF photo through libtiff and hands out its rows from top to bottom as blue, green, red
 * bytes. OpenTiff connects libtiff to the caller's stream through callbacks, checks the size and
 * format, and sets the band height; FrameOf estimates the memory needed. The reader then takes one
 * of two paths: TiffSampleBands for layouts it can read as stored, or libtiff's RGBA interface,
 * decoded one band at a time into a raster. The callbacks record errors and short reads in State,
 * from which ThrowFailure chooses the exception.
 */
#include "formats/TiffReader.h"

#include "formats/FormatErrors.h"
#include "formats/SampleRows.h"
#include "formats/TiffCameraData.h"
#include "formats/TiffLibrary.h"
#include "formats/TiffSampleBands.h"
#include "pipeline/ConversionMemory.h"
#include "platform/core/FileStreams.h"

#include <tiffio.h>

#include <algorithm>
#include <cstdarg>
#include <optional>
#include <string>
#include <vector>

namespace varnelio {

namespace {

// No single allocation of libtiff's (a strip, a tile, a tag's values) may pass this.
constexpr tmsize_t kMaxLibraryAllocation = kConversionMemoryLimit / 2;

// The decompressors' own state (a JPEG-compressed TIFF's decoder, LZW and Deflate tables).
constexpr std::int64_t kLibraryBytes = 4 << 20;

} // namespace

// libtiff's callbacks receive this object's address, so it lives on the heap and must not move
// while the file is open.
struct TiffReader::State {
    std::FILE* file = nullptr;
    std::string message;    // libtiff's last error
    bool truncated = false; // a read came to the file's end short of what was asked
    TIFF* tiff = nullptr;
    TIFFRGBAImage image{};
    bool begun = false;

    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::uint32_t band = 1; // rows decoded at a time: a strip, or a row of tiles
    std::vector<std::uint32_t> raster;
    // Grey and RGB are read as stored, at their full depth (TiffSampleBands.h).
    std::optional<TiffSampleBands> direct;
    // The raster holds rows bandStart to bandStart + bandRows - 1; zero rows at the start make the
    // first request decode a band. The direct path leaves both untouched.
    std::uint32_t bandStart = 0;
    std::uint32_t bandRows = 0;
    std::uint32_t next = 0;

    // The RGBA image refers to the open TIFF, so it is ended before the file is closed.
    ~State() {
        if (begun) {
            Libtiff().TIFFRGBAImageEnd(&image);
        }
        if (tiff != nullptr) {
            Libtiff().TIFFClose(tiff);
        }
    }
};

namespace {

using State = TiffReader::State;

tmsize_t ReadProc(thandle_t handle, void* buffer, tmsize_t size) {
    auto* state = static_cast<State*>(handle);
    const std::size_t read = std::fread(buffer, 1, static_cast<std::size_t>(size), state->file);
    // Once set, the flag stays set, so a later complete read does not hide that the file was cut
    // short.
    state->truncated = state->truncated || (read < static_cast<std::size_t>(size) && std::feof(state->file));
    return static_cast<tmsize_t>(read);
}

// The file is opened for reading only, so any write is reported as failed.
tmsize_t WriteProc(thandle_t, void*, tmsize_t) {
    return -1;
}

toff_t SeekProc(thandle_t handle, toff_t offset, int whence) {
    auto* state = static_cast<State*>(handle);
    if (fseeko(state->file, static_cast<off_t>(offset), whence) != 0) {
        return static_cast<toff_t>(-1);
    }
    return static_cast<toff_t>(ftello(state->file));
}

// The stream belongs to the caller and stays open after TIFFClose.
int CloseProc(thandle_t) {
    return 0;
}

toff_t SizeProc(thandle_t handle) {
    return static_cast<toff_t>(StreamSize(static_cast<State*>(handle)->file));
}

// Zero means the file cannot be mapped, so libtiff goes through ReadProc and SeekProc.
int MapProc(thandle_t, void**, toff_t*) {
    return 0;
}

void UnmapProc(thandle_t, void*, toff_t) {}

int OnError(TIFF*, void* user, const char*, const char* format, va_list arguments) {
    char text[256];
    // Longer messages are cut to 255 characters, and each new one replaces the last. Returning 1
    // tells libtiff the error is handled, so its global handler is not called as well.
    std::vsnprintf(text, sizeof text, format, arguments);
    static_cast<State*>(user)->message = text;
    return 1;
}

int OnWarning(TIFF*, void*, const char*, const char*, va_list) {
    return 1;
}

[[noreturn]] void ThrowFailure(const State& s) {
    // The order matters: a failed or short read also makes libtiff complain about the data, so the
    // stream's own state is examined before the message, and damage is what remains when nothing
    // else explains the failure.
    if (std::ferror(s.file) != 0) {
        throw EReadError();
    }
    if (s.truncated) {
        throw ETruncatedPicture("TIFF", s.message);
    }
    if (SaysOutOfMemory(s.message)) {
        throw EOutOfMemory(s.message);
    }
    // The allocation cap set below.
    if (s.message.find("byte limit") != std::string::npos) {
        throw ELibraryLimit("TIFF", s.message);
    }
    throw EDamagedPicture("TIFF", s.message);
}

// What libtiff's RGBA interface refuses, in our words; its own beside them.
[[noreturn]] void ThrowUnsupported(TIFF* tiff, const char* reason) {
    std::uint16_t compression = COMPRESSION_NONE;
    Libtiff().TIFFGetFieldDefaulted(tiff, TIFFTAG_COMPRESSION, &compression);
    if (Libtiff().TIFFIsCODECConfigured(compression) == 0) {
        throw EUnsupportedPicture("TIFF", "compression n° " + std::to_string(compression), reason);
    }
    throw EUnsupportedPicture("TIFF", "variante du format", reason);
}

// Whether the header sends the reader past the file's end for the first directory: a file cut
// short, as writers put the directory after the pixels.
bool FirstDirectoryBeyondEnd(std::FILE* file) {
    const FileHead head = ReadStreamHead(file, 16);
    const std::vector<std::uint8_t>& b = head.bytes;
    if (b.size() < 8 || (b[0] != b[1]) || (b[0] != 'I' && b[0] != 'M')) {
        return false;
    }
    const bool little = b[0] == 'I';
    const auto number = [&](std::size_t at, int bytes) {
        std::uint64_t value = 0;
        for (int i = 0; i < bytes; ++i) {
            // Takes the most significant byte first in either order. In a little-endian file the
            // bytes 10 27 00 00 (hexadecimal) give 0x2710, or 10000, which lies past the end of a
            // file of 8000 bytes.
            const std::uint64_t byte = b[at + static_cast<std::size_t>(little ? bytes - 1 - i : i)];
            value = value << 8 | byte;
        }
        return value;
    };
    const std::uint64_t version = number(2, 2);
    if (version == 42) {
        return number(4, 4) >= static_cast<std::uint64_t>(head.size);
    }
    // BigTIFF keeps its first directory's offset as eight bytes at position 8, hence the 16 bytes
    // needed.
    return version == 43 && b.size() >= 16 && number(8, 8) >= static_cast<std::uint64_t>(head.size);
}

struct OptionsFreer {
    void operator()(TIFFOpenOptions* options) const noexcept { Libtiff().TIFFOpenOptionsFree(options); }
};

std::unique_ptr<State> OpenTiff(std::FILE* file) {
    auto state = std::make_unique<State>();
    State& s = *state;
    s.file = file;
    ReadStreamHead(file, 0); // libtiff reads its header from where the file is
    const std::unique_ptr<TIFFOpenOptions, OptionsFreer> options(Libtiff().TIFFOpenOptionsAlloc());
    Libtiff().TIFFOpenOptionsSetMaxSingleMemAlloc(options.get(), kMaxLibraryAllocation);
    Libtiff().TIFFOpenOptionsSetErrorHandlerExtR(options.get(), OnError, &s);
    Libtiff().TIFFOpenOptionsSetWarningHandlerExtR(options.get(), OnWarning, &s);
    s.tiff = Libtiff().TIFFClientOpenExt("photo", "rm", &s, ReadProc, WriteProc, SeekProc, CloseProc,
                                         SizeProc, MapProc, UnmapProc, options.get());
    if (s.tiff == nullptr) {
        // libtiff checks the first directory's place against the file's size without reading it.
        s.truncated = s.truncated || FirstDirectoryBeyondEnd(file);
        ThrowFailure(s);
    }
    // A missing tag leaves its field at 0, and that is what the size check then sees.
    Libtiff().TIFFGetField(s.tiff, TIFFTAG_IMAGEWIDTH, &s.width);
    Libtiff().TIFFGetField(s.tiff, TIFFTAG_IMAGELENGTH, &s.height);
    RequirePictureSize(s.width, s.height);
    char reason[1024] = {};
    if (Libtiff().TIFFRGBAImageOK(s.tiff, reason) == 0) {
        ThrowUnsupported(s.tiff, reason);
    }
    std::uint32_t rows = 0;
    if (Libtiff().TIFFIsTiled(s.tiff) != 0) {
        Libtiff().TIFFGetField(s.tiff, TIFFTAG_TILELENGTH, &rows);
    } else {
        Libtiff().TIFFGetFieldDefaulted(s.tiff, TIFFTAG_ROWSPERSTRIP, &rows);
    }
    // Without a RowsPerStrip tag libtiff gives 4294967295, meaning one strip for the whole
    // picture: at a height of 3000 the band becomes 3000. A stored 0 becomes 1, since ReadRows
    // divides by the band.
    s.band = std::clamp<std::uint32_t>(rows, 1, std::max<std::uint32_t>(s.height, 1));
    return state;
}

// A band of 32-bit pixels, and libtiff's buffer for the strip or tile it decodes from (one per
// sample for separate planes); the colour profile.
PhotoFrame FrameOf(const State& s) {
    std::uint16_t planar = PLANARCONFIG_CONTIG;
    std::uint16_t samples = 1;
    Libtiff().TIFFGetFieldDefaulted(s.tiff, TIFFTAG_PLANARCONFIG, &planar);
    Libtiff().TIFFGetFieldDefaulted(s.tiff, TIFFTAG_SAMPLESPERPIXEL, &samples);
    // Separate planes are counted up to four, as the RGBA interface uses no more than three
    // colours and alpha.
    const std::int64_t planes = planar == PLANARCONFIG_SEPARATE ? std::min<std::uint16_t>(samples, 4) : 1;
    const std::int64_t buffer = Libtiff().TIFFIsTiled(s.tiff) != 0
                                    ? static_cast<std::int64_t>(Libtiff().TIFFTileSize64(s.tiff))
                                    : static_cast<std::int64_t>(Libtiff().TIFFStripSize64(s.tiff));
    std::uint32_t profileBytes = 0;
    void* profile = nullptr;
    Libtiff().TIFFGetField(s.tiff, TIFFTAG_ICCPROFILE, &profileBytes, &profile);
    const std::optional<TiffSampleLayout> direct = DirectTiffLayout(s.tiff);
    const std::int64_t band = direct ? TiffSampleBands::Bytes(s.tiff, *direct, s.width, s.band)
                                     : std::int64_t{s.width} * s.band * 4;
    // For an uncompressed 8-bit palette picture 4000 wide in strips of 16 rows, without a profile
    // or a direct layout: 256000 for the band, 2 * 64000 for the buffer, 4194304 and 65536, in all
    // 4643840 bytes.
    return {static_cast<int>(s.width), static_cast<int>(s.height),
            band + 2 * planes * buffer + kLibraryBytes + profileBytes + 65536};
}

// Laid on white: libtiff's pixels carry their alpha multiplied in.
void ToBgr(const std::uint32_t* pixels, std::uint32_t width, std::uint8_t* bgr) {
    for (std::uint32_t x = 0; x < width; ++x, bgr += 3) {
        const std::uint32_t p = pixels[x];
        // A blue of 64 at alpha 128 gives 64 + 127 = 191; the cap holds colours stored above their
        // alpha.
        const std::uint32_t white = 255 - TIFFGetA(p);
        bgr[0] = static_cast<std::uint8_t>(std::min<std::uint32_t>(TIFFGetB(p) + white, 255));
        bgr[1] = static_cast<std::uint8_t>(std::min<std::uint32_t>(TIFFGetG(p) + white, 255));
        bgr[2] = static_cast<std::uint8_t>(std::min<std::uint32_t>(TIFFGetR(p) + white, 255));
    }
}

} // namespace

TiffReader::TiffReader(std::FILE* file, const PhotoReadOptions& options) {
    if (options.keepMetadata) {
        // This moves the stream's position, so it is done before libtiff starts on the file.
        metadata_.exif = TiffCameraData(file);
    }
    state_ = OpenTiff(file);
    State& s = *state_;
    // Runs before the band buffers are allocated, so a picture the caller refuses costs little
    // memory.
    if (options.check) {
        options.check(FrameOf(s));
    }
    if (options.keepMetadata) {
        std::uint32_t profileBytes = 0;
        const std::uint8_t* profile = nullptr;
        if (Libtiff().TIFFGetField(s.tiff, TIFFTAG_ICCPROFILE, &profileBytes, &profile) != 0 &&
            profile != nullptr) {
            // Copied because the profile's bytes belong to libtiff and go when the file is closed.
            metadata_.iccProfile.assign(profile, profile + profileBytes);
        }
    }
    if (std::optional<TiffSampleLayout> direct = DirectTiffLayout(s.tiff)) {
        // The failure callback keeps a reference to the State, which stays valid because state_
        // owns it on the heap. With this path taken, neither the RGBA image nor the raster is set
        // up.
        s.direct.emplace(s.tiff, std::move(*direct), s.width, s.height, s.band, [&s] { ThrowFailure(s); });
        return;
    }
    char reason[1024] = {};
    // The 1 asks libtiff to stop at the first decoding error instead of carrying on with a partly
    // filled raster.
    if (Libtiff().TIFFRGBAImageBegin(&s.image, s.tiff, 1, reason) == 0) {
        ThrowUnsupported(s.tiff, reason);
    }
    // Set only after success, so that the destructor does not end an image that was never begun.
    s.begun = true;
    // Rows as stored, top first: the orientation is the camera data's to apply.
    s.image.req_orientation = s.image.orientation;
    s.raster.resize(static_cast<std::size_t>(s.width) * s.band);
}

TiffReader::~TiffReader() = default;

TSize TiffReader::StoredSize() const {
    return {static_cast<int>(state_->width), static_cast<int>(state_->height)};
}

// Carries on from the row where the previous call stopped; the counts of all calls together must
// not exceed the height.
void TiffReader::ReadRows(std::uint8_t* const* rows, int count) {
    State& s = *state_;
    if (s.direct) {
        for (int i = 0; i < count; ++i, ++s.next) {
            ToBgrRow(s.direct->Row(s.next), s.direct->Layout().rows, static_cast<int>(s.width), rows[i]);
        }
        return;
    }
    for (int i = 0; i < count; ++i, ++s.next) {
        if (s.next >= s.bandStart + s.bandRows) {
            // Rounds down to a band's first row, so decoding starts on a strip or tile boundary.
            // With bands of 16 and a height of 40, row 32 starts a band at 32 that has min(16, 8)
            // = 8 rows.
            s.bandStart = s.next / s.band * s.band;
            s.bandRows = std::min(s.band, s.height - s.bandStart);
            s.image.row_offset = static_cast<int>(s.bandStart);
            s.image.col_offset = 0;
            if (Libtiff().TIFFRGBAImageGet(&s.image, s.raster.data(), s.width, s.bandRows) == 0) {
                ThrowFailure(s);
            }
        }
        ToBgr(s.raster.data() + static_cast<std::size_t>(s.next - s.bandStart) * s.width, s.width, rows[i]);
    }
}

PhotoFrame ReadTiffFrame(std::FILE* file) {
    // The temporary State lasts until FrameOf has returned its values, then closes the TIFF but
    // not the stream.
    return FrameOf(*OpenTiff(file));
}

} // namespace varnelio
