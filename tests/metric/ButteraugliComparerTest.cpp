/*
 * Checks that ButteraugliComparer returns exactly the distance that libjxl's public functions
 * compute. ApiDistance works out the expected value from scratch for each pair, while one comparer
 * is built on a reference and then used for several candidates. Candidates come from encoding the
 * reference and decoding it again, so they carry real compression errors.
 */
#include "metric/ButteraugliComparer.h"
#include "encoders/BatchOutputFormats.h"
#include "formats/BatchPhotoFormats.h"
#include "pipeline/PhotoConversion.h"
#include "tests/support/Corpus.h"
#include "tests/support/SyntheticImages.h"
#include "tests/support/WebPicture.h"

#include <gtest/gtest.h>
#include <jxl/butteraugli.h>

#include <memory>

namespace varnelio {
namespace {

// libjxl's public API, as the quality search called it before.
double ApiDistance(const TBitmap& reference, const TBitmap& candidate) {
    // Bitmap pixels are blue first and the API is given red first, hence the reversed order.
    // Fetching each row through ScanLine leaves any padding between rows out of the packed buffer.
    const auto rgb = [](const TBitmap& picture) {
        std::vector<std::uint8_t> out;
        for (int y = 0; y < picture.Height(); ++y) {
            const std::uint8_t* row = picture.ScanLine(y);
            for (int x = 0; x < picture.Width(); ++x, row += 3) {
                out.insert(out.end(), {row[2], row[1], row[0]});
            }
        }
        return out;
    };
    const std::vector<std::uint8_t> a = rgb(reference);
    const std::vector<std::uint8_t> b = rgb(candidate);
    const std::unique_ptr<JxlButteraugliApi, void (*)(JxlButteraugliApi*)> api(
        JxlButteraugliApiCreate(nullptr), JxlButteraugliApiDestroy);
    // Three 8-bit channels; the final 0 asks for no row alignment, which matches the packed
    // buffers.
    const JxlPixelFormat format{3, JXL_TYPE_UINT8, JXL_NATIVE_ENDIAN, 0};
    JxlButteraugliResult* result =
        JxlButteraugliCompute(api.get(), static_cast<std::uint32_t>(reference.Width()),
                              static_cast<std::uint32_t>(reference.Height()), &format, a.data(), a.size(),
                              &format, b.data(), b.size());
    // 3.0f is the norm that pools the local differences into one number; another norm would give
    // another distance.
    const double distance = JxlButteraugliResultGetDistance(result, 3.0f);
    JxlButteraugliResultDestroy(result);
    return distance;
}

// Every bit of the API's distance, for pictures of odd sizes, sizes below the 8 pixels Butteraugli
// needs, and each output format's encodings of a corpus photo at several qualities.
TEST(ButteraugliComparer, GivesThePublicApisDistanceToTheLastBit) {
    for (const TSize size : {TSize{1, 1}, TSize{7, 30}, TSize{8, 8}, TSize{37, 23}, TSize{301, 199}}) {
        const TBitmap reference = test::NoiseBitmap(size.Width, size.Height, 3);
        // Serves four comparisons, the last with the reference itself, so a call must not disturb
        // what the comparer holds.
        const ButteraugliComparer comparer(reference);
        for (const int quality : {10, 60, 95}) {
            const TBitmap candidate =
                JpegOutputFormat().decode(JpegOutputFormat().encode(reference, quality, {}));
            // Doubles are compared with EXPECT_EQ on purpose: a tolerance would hide the
            // differences in the last bits.
            EXPECT_EQ(comparer.To(candidate), ApiDistance(reference, candidate))
                << size.Width << " x " << size.Height << " at " << quality;
        }
        EXPECT_EQ(comparer.To(reference), 0.0);
    }
    const auto large = test::CorpusFiles("large", {".jpg"});
    if (large.empty()) {
        // Leaves the test here, after the synthetic sizes have been checked; only the part below
        // needs the corpus.
        GTEST_SKIP() << "photo corpus absent";
    }
    const TBitmap picture = test::WebPicture(large.front().string(), 600);
    const ButteraugliComparer comparer(picture);
    for (const OutputFormat* format : BatchOutputFormats()) {
        for (const int quality : {25, 70}) {
            const TBitmap candidate = format->decode(format->encode(picture, quality, {}));
            EXPECT_EQ(comparer.To(candidate), ApiDistance(picture, candidate))
                << format->name << " at " << quality;
        }
    }
}

TEST(ButteraugliComparer, RefusesPicturesOfAnotherSize) {
    const ButteraugliComparer comparer(test::NoiseBitmap(20, 10, 1));
    // Both pictures have 200 pixels, so comparing pixel counts alone would not catch the mismatch.
    EXPECT_THROW(comparer.To(test::NoiseBitmap(10, 20, 1)), Exception);
}

} // namespace
} // namespace varnelio
