#pragma once
// A view's picture: holds one picture object, chosen by file extension from the format table.
//
//   TPicture::RegisterFileFormat("bmp", loader);   // once, at start (RegisterPhotoFormats does it)
//   TPicture picture;
//   picture.LoadFromFile("/photos/plage.JPG");  // throws; on failure the former object stays
//   picture.Graphic()->Draw(canvas);
//
// Lookups lower-case the extension and search the table from its last entry to its first.

#include "platform/core/TBitmap.h"
#include "platform/core/TGraphic.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace varnelio {

// Builds a picture object from a whole file's bytes; throws when they cannot be read.
using TGraphicLoader = std::function<std::unique_ptr<TGraphic>(std::vector<std::uint8_t> bytes)>;

// Looks at a file's first bytes (at most kFileAdmissionHeadBytes, fewer for a shorter file) and its
// size before it is read whole; throws to refuse it (a wrong signature, a claim too large).
inline constexpr std::size_t kFileAdmissionHeadBytes = 64;
using TFileAdmission = std::function<void(std::span<const std::uint8_t> head, std::int64_t size)>;

class TPicture {
public:
    // Adds an entry at the end of the table; the extension is stored in lower case, without dot.
    static void RegisterFileFormat(std::string_view extension, TGraphicLoader loader,
                                   TFileAdmission admission = nullptr);
    // The loader for an extension (without dot, any case), or null.
    static const TGraphicLoader* FindFileFormat(std::string_view extension);
    static std::vector<std::string> RegisteredExtensions();
    // Whether the table has the path's extension (any case).
    static bool HasFormatFor(const std::string& path);
    // Whether the file would be taken for loading: its extension is in the table and its first
    // bytes pass the entry's admission (the signature a format checks before reading a file whole).
    static bool Admits(const std::string& path);

    void LoadFromFile(const std::string& path);

    TGraphic* Graphic() const { return graphic_.get(); }
    void SetGraphic(std::unique_ptr<TGraphic> graphic) { graphic_ = std::move(graphic); }
    void Clear() { graphic_.reset(); }
    int Width() const { return graphic_ ? graphic_->Width() : 0; }
    int Height() const { return graphic_ ? graphic_->Height() : 0; }

    // The picture as a bitmap, made empty the first time it is asked for when the picture holds
    // no bitmap.
    TBitmap& Bitmap();

private:
    std::unique_ptr<TGraphic> graphic_;
};

} // namespace varnelio
