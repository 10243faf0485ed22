/*
 * Turns the jobs and results passed between the batch and its workers into flat byte vectors, and
 * back. A message is one kind byte followed by fields carrying no names or types, so a Wire
 * function and its ReadWire counterpart agree only by handling the same fields, in the same order,
 * with the same types. Writer appends the fields; Reader walks them with a bounds check before
 * each read and throws EWireError when the bytes do not fit. The read functions finish with End,
 * so leftover bytes are refused too. The preparation list stands apart: plain lines of text with
 * no kind byte.
 */
#include "jobs/WorkerWire.h"

#include <cstring>
#include <type_traits>

namespace varnelio {

// Each field of the options value travels to the worker: one added there is to be added here.
// (its pointers and sizes are half as wide on 32-bit Windows)
static_assert(sizeof(ConversionOptions) == (sizeof(void*) == 8 ? 112 : 80),
              "a field of ConversionOptions not carried to the workers");
static_assert(sizeof(PhotoOptions) == 24, "a field of PhotoOptions not carried to the workers");

EWireError::EWireError() : Exception("le processus de conversion a rendu une réponse incorrecte") {}

namespace {

class Writer {
public:
    explicit Writer(WireKind kind) { bytes_.push_back(static_cast<std::uint8_t>(kind)); }

    // The argument's type decides how many bytes are written, so changing a field's type changes
    // the layout: the matching Get must name that same type.
    template <typename Number> void Put(Number value) {
        static_assert(std::is_arithmetic_v<Number> || std::is_enum_v<Number>);
        const auto* at = reinterpret_cast<const std::uint8_t*>(&value);
        bytes_.insert(bytes_.end(), at, at + sizeof value);
    }
    // The length goes first, always as 64 bits, so its width does not depend on size_t: five bytes
    // of data take 8 + 5 = 13 bytes.
    void Put(std::span<const std::uint8_t> bytes) {
        Put(static_cast<std::uint64_t>(bytes.size()));
        bytes_.insert(bytes_.end(), bytes.begin(), bytes.end());
    }
    // Callers wrap strings and literals in string_view themselves. Passed bare, they would match
    // the number template better than this overload, and its static_assert would stop the build.
    void Put(std::string_view text) {
        Put(std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
    }

    std::vector<std::uint8_t> Take() { return std::move(bytes_); }

private:
    std::vector<std::uint8_t> bytes_;
};

class Reader {
public:
    // Reading the kind moves past it, leaving the first field next. An empty message already fails
    // in Get.
    Reader(std::span<const std::uint8_t> bytes, WireKind kind) : bytes_(bytes) {
        if (Get<WireKind>() != kind) {
            throw EWireError();
        }
    }

    template <typename Number> Number Get() {
        if constexpr (std::is_same_v<Number, bool>) {
            // Any byte a message holds, never a bool's invalid value.
            return Get<std::uint8_t>() != 0;
        } else {
            Number value{};
            Need(sizeof value);
            // Fields are packed without padding, so a number may start at any offset; copying it
            // out avoids a misaligned read.
            std::memcpy(&value, bytes_.data() + at_, sizeof value);
            at_ += sizeof value;
            return value;
        }
    }
    // Returns a view into the message, not a copy: it is valid only as long as the message's own
    // bytes.
    std::span<const std::uint8_t> Bytes() {
        const auto size = Get<std::uint64_t>();
        Need(size);
        const std::span<const std::uint8_t> part = bytes_.subspan(at_, static_cast<std::size_t>(size));
        at_ += static_cast<std::size_t>(size);
        return part;
    }
    std::string Text() {
        const std::span<const std::uint8_t> part = Bytes();
        return {reinterpret_cast<const char*>(part.data()), part.size()};
    }
    // A count of things each at least `bytes` long, which the message must be able to hold.
    std::size_t Count(std::size_t bytes) {
        const auto count = Get<std::uint64_t>();
        // Checked before callers size a vector, so a corrupt count cannot ask for a huge
        // allocation. Dividing avoids the overflow that count * bytes could have: with 30 bytes
        // left and 12 per item, a count of 2 passes and 3 throws.
        if (bytes > 0 && count > (bytes_.size() - at_) / bytes) {
            throw EWireError();
        }
        return static_cast<std::size_t>(count);
    }
    void End() const {
        if (at_ != bytes_.size()) {
            throw EWireError();
        }
    }

private:
    void Need(std::uint64_t size) const {
        // at_ never goes past the end, so the subtraction cannot wrap; at_ + size could, with a
        // size taken from the message.
        if (size > bytes_.size() - at_) {
            throw EWireError();
        }
    }

    std::span<const std::uint8_t> bytes_;
    std::size_t at_ = 0;
};

// Gives back the table's own row, not a copy, so the pointer lasts as long as that row does. A
// name absent from the table makes the message malformed.
template <typename Row> const Row* Named(std::span<const Row* const> rows, std::string_view name) {
    for (const Row* row : rows) {
        if (row->name == name) {
            return row;
        }
    }
    throw EWireError();
}

// Must stay in step with GetOptions, line for line. The kernel and the format are dereferenced for
// their names, so both must be set.
void PutOptions(Writer& w, const ConversionOptions& o) {
    w.Put(static_cast<std::uint64_t>(o.sizes.size()));
    for (const WebSize& size : o.sizes) {
        w.Put(size.longSide);
        w.Put(size.width);
        w.Put(size.height);
    }
    w.Put(o.boxFit);
    w.Put(o.gravity);
    w.Put(o.quality);
    w.Put(o.qualityGiven);
    w.Put(std::string_view(o.kernel->Name));
    w.Put(o.shrinkOnly);
    w.Put(o.format->name);
    w.Put(o.lossless);
    const PhotoOptions& p = o.photo;
    w.Put(p.autoOrient);
    w.Put(p.srgb);
    w.Put(p.keepExif);
    w.Put(p.optimize);
    w.Put(p.progressive);
    w.Put(p.fast);
    w.Put(p.maxBytes);
    w.Put(p.maxDistance);
    w.Put(o.keepGainMap);
    // Only whether there is a finishing is sent: the pointer would mean nothing in another
    // process. GetOptions puts the worker's own in its place.
    w.Put(o.finishing != nullptr);
}

ConversionOptions GetOptions(Reader& r, const WireTables& tables) {
    ConversionOptions o;
    // A size is three ints, which gives Count the least number of bytes that each entry needs.
    o.sizes.resize(r.Count(3 * sizeof(int)));
    for (WebSize& size : o.sizes) {
        size.longSide = r.Get<int>();
        size.width = r.Get<int>();
        size.height = r.Get<int>();
    }
    o.boxFit = r.Get<BoxFit>();
    o.gravity = r.Get<Gravity>();
    o.quality = r.Get<int>();
    o.qualityGiven = r.Get<bool>();
    o.kernel = FindKernel(r.Text());
    o.shrinkOnly = r.Get<bool>();
    o.format = Named(tables.outputFormats, r.Text());
    o.lossless = r.Get<bool>();
    PhotoOptions& p = o.photo;
    p.autoOrient = r.Get<bool>();
    p.srgb = r.Get<bool>();
    p.keepExif = r.Get<bool>();
    p.optimize = r.Get<bool>();
    p.progressive = r.Get<bool>();
    p.fast = r.Get<bool>();
    p.maxBytes = r.Get<std::uint64_t>();
    p.maxDistance = r.Get<double>();
    o.keepGainMap = r.Get<bool>();
    o.finishing = r.Get<bool>() ? tables.finishing : nullptr;
    // FindKernel reports an unknown name with null, unlike Named, which throws; here both end as
    // the same error.
    if (o.kernel == nullptr) {
        throw EWireError();
    }
    return o;
}

} // namespace

// Only peeks at the first byte, for choosing which read function to call. The value is not checked
// against the known kinds.
WireKind KindOf(std::span<const std::uint8_t> message) {
    if (message.empty()) {
        throw EWireError();
    }
    return static_cast<WireKind>(message[0]);
}

std::vector<std::uint8_t> WireTask(const std::string& photo, const ConversionOptions& options,
                                   std::span<const PhotoFormat* const> formats, int threads,
                                   std::int64_t preAdmitted) {
    Writer w(WireKind::Task);
    w.Put(std::string_view(photo));
    PutOptions(w, options);
    w.Put(static_cast<std::uint64_t>(formats.size()));
    for (const PhotoFormat* format : formats) {
        w.Put(format->name);
    }
    w.Put(threads);
    w.Put(preAdmitted);
    return w.Take();
}

WorkerTask ReadWireTask(std::span<const std::uint8_t> message, const WireTables& tables) {
    Reader r(message, WireKind::Task);
    WorkerTask task;
    task.photo = r.Text();
    task.options = GetOptions(r, tables);
    // Each name takes at least its 8-byte length, even when empty.
    const std::size_t formats = r.Count(sizeof(std::uint64_t));
    for (std::size_t i = 0; i < formats; ++i) {
        task.formatRows.push_back(Named(tables.photoFormats, r.Text()));
    }
    // Set only once the rows are complete, since push_back may move them to a new buffer. Moving
    // the task keeps the view good, but a copy's view would still point at the rows of the task it
    // was copied from.
    task.formats = task.formatRows;
    task.threads = r.Get<int>();
    task.preAdmitted = r.Get<std::int64_t>();
    r.End();
    if (task.threads < 1) {
        throw EWireError();
    }
    return task;
}

std::vector<std::uint8_t> WireEstimate(std::int64_t bytes) {
    Writer w(WireKind::Estimate);
    w.Put(bytes);
    return w.Take();
}

std::int64_t ReadWireEstimate(std::span<const std::uint8_t> message) {
    Reader r(message, WireKind::Estimate);
    const auto bytes = r.Get<std::int64_t>();
    r.End();
    return bytes;
}

std::vector<std::uint8_t> WireAdmitted(const std::string& refusal) {
    Writer w(WireKind::Admitted);
    w.Put(std::string_view(refusal));
    return w.Take();
}

std::string ReadWireAdmitted(std::span<const std::uint8_t> message) {
    Reader r(message, WireKind::Admitted);
    std::string refusal = r.Text();
    r.End();
    return refusal;
}

namespace {

// Rethrows the stored exception to find its type, then writes exactly two texts, message and
// library reason, whichever branch is taken. ReadWireDone reads two, so a branch writing only one
// would shift every field after it.
void PutFailure(Writer& w, const std::exception_ptr& failure) {
    try {
        std::rethrow_exception(failure);
    } catch (const Exception& e) {
        w.Put(std::string_view(e.Message()));
        w.Put(std::string_view(e.LibraryReason()));
    } catch (const std::bad_alloc&) {
        w.Put(std::string_view(EOutOfMemory().Message()));
        w.Put(std::string_view());
    } catch (const std::exception& e) {
        w.Put(std::string_view(std::string("erreur inattendue (") + e.what() + ")"));
        w.Put(std::string_view());
    } catch (...) {
        w.Put(std::string_view("erreur inattendue"));
        w.Put(std::string_view());
    }
}

} // namespace

std::vector<std::uint8_t> WireDone(const ConvertedPhoto& photo) {
    Writer w(WireKind::Done);
    w.Put(photo.before.Width);
    w.Put(photo.before.Height);
    w.Put(photo.photoBytes);
    w.Put(static_cast<std::uint64_t>(photo.versions.size()));
    for (const ConvertedVersion& v : photo.versions) {
        // The flag tells the reader whether the two failure texts follow. The other fields are
        // written for a failed version as well, so the layout after them does not vary.
        w.Put(static_cast<bool>(v.failure));
        if (v.failure) {
            PutFailure(w, v.failure);
        }
        w.Put(std::span<const std::uint8_t>(v.bytes));
        w.Put(v.size.Width);
        w.Put(v.size.Height);
        w.Put(v.orientation);
        w.Put(v.quality);
        w.Put(std::string_view(v.note));
        w.Put(v.distance);
        w.Put(v.notEnlarged);
    }
    return w.Take();
}

ConvertedPhoto ReadWireDone(std::span<const std::uint8_t> message) {
    Reader r(message, WireKind::Done);
    ConvertedPhoto photo;
    photo.before.Width = r.Get<int>();
    photo.before.Height = r.Get<int>();
    photo.photoBytes = r.Get<std::int64_t>();
    // One byte per version is a loose lower bound, enough to keep the resize within the message's
    // length; the reads below check the real sizes.
    photo.versions.resize(r.Count(1));
    for (ConvertedVersion& v : photo.versions) {
        if (r.Get<bool>()) {
            std::string text = r.Text();
            std::string reason = r.Text();
            v.failure = std::make_exception_ptr(Exception(std::move(text), std::move(reason)));
        }
        const std::span<const std::uint8_t> bytes = r.Bytes();
        // Copied, because the view ends with the message while the photo outlives it.
        v.bytes.assign(bytes.begin(), bytes.end());
        v.size.Width = r.Get<int>();
        v.size.Height = r.Get<int>();
        v.orientation = r.Get<int>();
        v.quality = r.Get<int>();
        v.note = r.Text();
        v.distance = r.Get<double>();
        v.notEnlarged = r.Get<bool>();
    }
    r.End();
    return photo;
}

namespace {

// The one layout behind both WireFailed and WireLacking, so ReadWireFailed can read either: a
// non-empty last text marks a lacking format.
std::vector<std::uint8_t> Failed(const std::string& message, const std::string& libraryReason, bool ending,
                                 const std::string& lacking) {
    Writer w(WireKind::Failed);
    w.Put(std::string_view(message));
    w.Put(std::string_view(libraryReason));
    w.Put(ending);
    w.Put(std::string_view(lacking));
    return w.Take();
}

} // namespace

std::vector<std::uint8_t> WireFailed(const std::string& message, const std::string& libraryReason,
                                     bool ending) {
    return Failed(message, libraryReason, ending, "");
}

std::vector<std::uint8_t> WireLacking(const std::string& formatKey) {
    return Failed("", "", false, formatKey);
}

WireFailure ReadWireFailed(std::span<const std::uint8_t> message) {
    Reader r(message, WireKind::Failed);
    std::string text = r.Text();
    std::string reason = r.Text();
    const bool ending = r.Get<bool>();
    std::string lacking = r.Text();
    r.End();
    return {Exception(std::move(text), std::move(reason)), ending, std::move(lacking)};
}

std::string WireFormatKey(const PhotoFormat& format) {
    return "photo:" + std::string(format.name);
}

std::string WireFormatKey(const OutputFormat& format) {
    return "output:" + std::string(format.name);
}

// Each key is ended by a newline, the last one too: "photo:HEIF" and "output:avif" give 11 + 12 =
// 23 bytes. A key must therefore not contain a newline itself. An empty list gives no bytes.
std::vector<std::uint8_t> WirePreparation(const std::vector<std::string>& formatKeys) {
    std::vector<std::uint8_t> bytes;
    for (const std::string& key : formatKeys) {
        bytes.insert(bytes.end(), key.begin(), key.end());
        bytes.push_back('\n');
    }
    return bytes;
}

// A key is added only when its newline is met, so text after the last newline is not returned.
std::vector<std::string> ReadWirePreparation(std::span<const std::uint8_t> preparation) {
    std::vector<std::string> keys;
    std::string key;
    for (const std::uint8_t byte : preparation) {
        if (byte == '\n') {
            keys.push_back(std::move(key));
            // A moved-from string has no guaranteed content, so it is emptied before the next key
            // is gathered.
            key.clear();
        } else {
            key.push_back(static_cast<char>(byte));
        }
    }
    return keys;
}

} // namespace varnelio
