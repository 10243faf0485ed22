#include "tests/support/WebPicture.h"

#include "pipeline/Finishing.h"
#include "pipeline/PhotoConversion.h"

namespace varnelio::test {

namespace {

class KeepPicture : public Finishing {
public:
    explicit KeepPicture(TBitmap& kept) : kept_(kept) {}
    bool NeedsMetadata(const PhotoOptions&) const override { return false; }
    std::int64_t ExtraBytes(const PhotoOptions&, TSize, const EncodeRequest&) const override { return 0; }
    FinishedVersion Finish(const PhotoOptions&, TBitmap picture, const PhotoMetadata&,
                           const EncodeRequest&) const override {
        kept_ = std::move(picture);
        return {};
    }

private:
    TBitmap& kept_;
};

} // namespace

TBitmap WebPicture(const std::string& jpegPhoto, int longSide) {
    TBitmap picture;
    const KeepPicture keep(picture);
    ConversionOptions options;
    options.sizes = {longSide};
    options.finishing = &keep;
    ConvertPhotoFile(jpegPhoto, JpegPhotoFormat(), options);
    return picture;
}

} // namespace varnelio::test
