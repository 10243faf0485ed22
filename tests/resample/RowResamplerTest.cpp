#include "resample/RowResampler.h"
#include "resample/Resample.h"
#include "resample/ResampleReference.h"
#include "resample/WorkerThreads.h"
#include "tests/resample/Resamplers.h"
#include "tests/support/SyntheticImages.h"

#include <gtest/gtest.h>

#include <cfenv>
#include <cstring>
#include <new>
#include <stdexcept>

namespace varnelio {
namespace {

// Rows of `source` handed out a batch at a time; throws `failure` when asked for row `failAt`.
class RowFeeder {
public:
    explicit RowFeeder(const TBitmap& source, int failAt = -1) : source_(source), failAt_(failAt) {}
    void operator()(std::uint8_t* const* rows, int count) {
        for (int i = 0; i < count; ++i, ++next_) {
            if (next_ == failAt_) {
                throw std::runtime_error("decoding failed");
            }
            std::memcpy(rows[i], source_.ScanLine(next_), static_cast<std::size_t>(source_.Width()) * 3);
        }
    }

private:
    const TBitmap& source_;
    int failAt_;
    int next_ = 0;
};

TBitmap Streamed(const TBitmap& source, int width, int height, int threads, int failAt = -1) {
    RowFeeder feeder(source, failAt);
    return ResampleRows({source.Width(), source.Height()}, {width, height}, *FindKernel("Mitchell"), threads,
                        [&](std::uint8_t* const* rows, int count) { feeder(rows, count); });
}

TBitmap Whole(const TBitmap& source, int width, int height) {
    TBitmap copy = source;
    TBitmap out;
    out.SetSize(width, height);
    ResampleBitmap(copy, out, MitchellKernel, 2.0f, ResampleOptions{1});
    return out;
}

void ExpectSamePixels(const TBitmap& have, const TBitmap& expected, const std::string& what) {
    ASSERT_EQ(have.Width(), expected.Width()) << what;
    ASSERT_EQ(have.Height(), expected.Height()) << what;
    for (int y = 0; y < have.Height(); ++y) {
        ASSERT_EQ(
            std::memcmp(have.ScanLine(y), expected.ScanLine(y), static_cast<std::size_t>(have.Width()) * 3),
            0)
            << what << " row " << y << "\n have     " << test::RowText(have, y) << "\n expected "
            << test::RowText(expected, y);
    }
}

// Tall pictures wrap the ring of intermediate rows many times; a height that is no multiple of the
// batch leaves a short last batch.
TEST(ResampleRows, GivesTheWholePicturesBytesOnOneThreadOrTwo) {
    const struct {
        int sw, sh, dw, dh;
    } cases[] = {
        {301, 907, 60, 181}, {64, 1500, 20, 470}, {40, 30, 80, 60}, {17, 5, 3, 1}, {900, 17, 600, 11}};
    for (const auto& c : cases) {
        const TBitmap source = test::NoiseBitmap(c.sw, c.sh, static_cast<std::uint32_t>(c.sw * c.sh));
        const TBitmap expected = Whole(source, c.dw, c.dh);
        for (int threads : {1, 2}) {
            ExpectSamePixels(Streamed(source, c.dw, c.dh, threads), expected,
                             std::to_string(c.sw) + "x" + std::to_string(c.sh) + " on " +
                                 std::to_string(threads));
        }
    }
}

// One reading feeds every size, enlarging and reducing, each with its own ring of rows; the
// smallest size's ring frees rows long before the largest one's does.
TEST(ResampleRows, SeveralSizesFromOneReadingGiveEachSizesOwnBytes) {
    const TBitmap source = test::NoiseBitmap(301, 977, 11);
    const RowsSize sizes[] = {{31, 100}, {301, 977}, {150, 488}, {600, 1947}, {1, 3}};
    for (int threads : {1, 2}) {
        RowFeeder feeder(source);
        int reads = 0;
        const std::vector<TBitmap> all =
            ResampleRowsToSizes({source.Width(), source.Height()}, sizes, *FindKernel("Mitchell"), threads,
                                [&](std::uint8_t* const* rows, int count) {
                                    feeder(rows, count);
                                    reads += count;
                                });
        EXPECT_EQ(reads, source.Height());
        ASSERT_EQ(all.size(), std::size(sizes));
        for (std::size_t i = 0; i < all.size(); ++i) {
            ExpectSamePixels(all[i], Streamed(source, sizes[i].width, sizes[i].height, 1),
                             std::to_string(sizes[i].width) + " wide, " + std::to_string(threads) +
                                 " threads");
        }
    }
}

// Rows handed to a taker as they are made come in order, a batch at most at a time, with the
// bytes the bitmap would hold; a size without a taker still gets its bitmap, and a taken size an
// empty one. Heights under a batch, and a last batch cut short, included.
TEST(ResampleRows, RowsHandedOutAsTheyAreMadeAreTheBitmapsRows) {
    const TBitmap source = test::NoiseBitmap(301, 977, 12);
    const RowsSize sizes[] = {{150, 488}, {31, 100}, {600, 1947}, {5, 3}};
    const RowsTarget targets[] = {{sizes[0], {}}, {sizes[1], {}}, {sizes[2], {}}, {sizes[3], {}}};
    for (int threads : {1, 2}) {
        std::vector<TBitmap> taken(std::size(sizes));
        std::vector<TakeRows> takers(std::size(sizes));
        for (std::size_t i : {0, 2, 3}) {
            taken[i].SetSize(sizes[i].width, sizes[i].height);
            takers[i] = [&picture = taken[i], next = 0](const std::uint8_t* const* rows, int count) mutable {
                ASSERT_LE(count, kRowBatch);
                for (int r = 0; r < count; ++r, ++next) {
                    ASSERT_LT(next, picture.Height());
                    std::memcpy(picture.ScanLine(next), rows[r],
                                static_cast<std::size_t>(picture.Width()) * 3);
                }
            };
        }
        RowFeeder feeder(source);
        std::vector<TBitmap> kept =
            ResampleRowsToSizes({source.Width(), source.Height()}, targets, takers, *FindKernel("Mitchell"),
                                threads, [&](std::uint8_t* const* rows, int count) { feeder(rows, count); });
        ASSERT_EQ(kept.size(), std::size(sizes));
        for (std::size_t i = 0; i < kept.size(); ++i) {
            const std::string what =
                std::to_string(sizes[i].width) + " wide, " + std::to_string(threads) + " threads";
            const TBitmap expected = Streamed(source, sizes[i].width, sizes[i].height, 1);
            if (takers[i]) {
                EXPECT_EQ(kept[i].Width() * kept[i].Height(), 0) << what;
                ExpectSamePixels(taken[i], expected, what);
            } else {
                ExpectSamePixels(kept[i], expected, what);
            }
        }
    }
}

// The window of the source cut out pixel by pixel, as a picture of its own.
TBitmap Cropped(const TBitmap& source, const SourceWindow& window) {
    TBitmap crop;
    crop.SetSize(window.width, window.height);
    for (int y = 0; y < window.height; ++y) {
        std::memcpy(crop.ScanLine(y), source.ScanLine(window.y + y) + 3 * window.x,
                    static_cast<std::size_t>(window.width) * 3);
    }
    return crop;
}

// Each size made from its own window of one reading has the bytes the exact reference gives for
// that window cut out alone: windows at every edge, one row or column wide, the whole source, and
// windows that start and end inside a batch of rows, enlarged and reduced, with and without a
// taker.
TEST(ResampleRows, AWindowOfTheSourceIsResampledAsThePictureOfItsOwnSize) {
    const TBitmap source = test::NoiseBitmap(211, 157, 21);
    const RowsTarget targets[] = {
        {{60, 60}, {54, 0, 157, 157}},
        {{120, 40}, {0, 20, 211, 70}},
        {{33, 90}, {0, 0, 1, 157}},
        {{50, 1}, {0, 156, 211, 1}},
        {{40, 30}, {}},
        {{300, 17}, {200, 3, 11, 30}},
        {{16, 16}, {17, 33, 100, 100}},
        {{7, 200}, {210, 17, 1, 140}},
    };
    const TKernelEntry& kernel = *FindKernel("Mitchell");
    for (const SimdLevel level : test::kEveryLevel) {
        if (!test::LackedLevel(level).empty()) {
            continue;
        }
        for (int threads : {1, 2}) {
            std::vector<TBitmap> taken(std::size(targets));
            std::vector<TakeRows> takers(std::size(targets));
            for (std::size_t i : {1, 5}) {
                taken[i].SetSize(targets[i].size.width, targets[i].size.height);
                takers[i] = [&picture = taken[i], next = 0](const std::uint8_t* const* rows,
                                                            int count) mutable {
                    for (int r = 0; r < count; ++r, ++next) {
                        std::memcpy(picture.ScanLine(next), rows[r],
                                    static_cast<std::size_t>(picture.Width()) * 3);
                    }
                };
            }
            RowFeeder feeder(source);
            const std::vector<TBitmap> made = ResampleRowsToSizes(
                {source.Width(), source.Height()}, targets, takers, kernel, threads,
                [&](std::uint8_t* const* rows, int count) { feeder(rows, count); }, level);
            for (std::size_t i = 0; i < std::size(targets); ++i) {
                const SourceWindow window = targets[i].window.width == 0
                                                ? SourceWindow{0, 0, source.Width(), source.Height()}
                                                : targets[i].window;
                TBitmap crop = Cropped(source, window);
                TBitmap expected;
                expected.SetSize(targets[i].size.width, targets[i].size.height);
                ResampleBitmapReference(crop, expected, kernel.Kernel, kernel.Radius);
                ExpectSamePixels(takers[i] ? taken[i] : made[i], expected,
                                 "window " + std::to_string(i) + " on " + std::to_string(threads) +
                                     " threads, " + test::LevelName(level));
            }
        }
    }
}

TEST(ResampleRows, AWindowOutsideTheSourceIsRefusedBeforeAnyRowIsRead) {
    const TBitmap source = test::NoiseBitmap(40, 30, 3);
    const SourceWindow outside[] = {{-1, 0, 10, 10}, {0, 25, 10, 6}, {31, 0, 10, 10}, {0, 0, -5, 10}};
    for (const SourceWindow& window : outside) {
        for (int threads : {1, 2}) {
            const RowsTarget target{{10, 10}, window};
            int reads = 0;
            EXPECT_THROW(ResampleRowsToSizes({40, 30}, std::span(&target, 1), {}, *FindKernel("Mitchell"),
                                             threads,
                                             [&](std::uint8_t* const*, int count) { reads += count; }),
                         std::invalid_argument);
            EXPECT_EQ(reads, 0);
        }
    }
}

// Plans are kept from one picture to the next: a picture of the same sizes with another kernel (of
// the same radius too), or with its sides swapped, must not be given a plan made for the other;
// and a plan already made does not let the resampler run under modes its arithmetic cannot take.
TEST(ResampleRows, PicturesOfTheSameSizesInTurnEachGetTheirOwnKernelsBytes) {
    const TBitmap wide = test::NoiseBitmap(97, 41, 7);
    const TBitmap tall = test::NoiseBitmap(41, 97, 8);
    for (int round = 0; round < 2; ++round) {
        for (const char* name : {"Mitchell", "B-Spline", "Lanczos3", "Triangle", "Hermite"}) {
            const TKernelEntry& kernel = *FindKernel(name);
            for (const TBitmap* source : {&wide, &tall}) {
                const int width = source->Width() / 3;
                const int height = source->Height() / 3;
                RowFeeder feeder(*source);
                const TBitmap streamed =
                    ResampleRows({source->Width(), source->Height()}, {width, height}, kernel, 1,
                                 [&](std::uint8_t* const* rows, int count) { feeder(rows, count); });
                TBitmap copy = *source;
                TBitmap expected;
                expected.SetSize(width, height);
                ResampleBitmap(copy, expected, kernel.Kernel, kernel.Radius, ResampleOptions{1});
                ExpectSamePixels(streamed, expected,
                                 std::string(name) + " " + std::to_string(source->Width()) + " wide, round " +
                                     std::to_string(round));
            }
        }
    }
    ASSERT_EQ(std::fesetround(FE_UPWARD), 0);
    volatile bool refused = false;
    try {
        Streamed(wide, 32, 13, 1);
    } catch (const std::runtime_error&) {
        refused = true;
    }
    std::fesetround(FE_TONEAREST);
    EXPECT_TRUE(refused);
}

TEST(ResampleRows, AReadingFailureReachesTheCaller) {
    const TBitmap source = test::NoiseBitmap(200, 400, 7);
    for (int threads : {1, 2}) {
        for (int failAt : {0, 100, 399}) {
            EXPECT_THROW(Streamed(source, 50, 100, threads, failAt), std::runtime_error)
                << threads << " threads, row " << failAt;
        }
    }
}

TEST(ResampleRows, AFailureOnTheSecondThreadReachesTheCaller) {
    const TBitmap source = test::NoiseBitmap(200, 400, 7);
    FailWorkersForTest(1);
    EXPECT_THROW(Streamed(source, 50, 100, 2), std::bad_alloc);
    FailWorkersForTest(0);
}

TEST(ResampleRows, ResamplesOnOneThreadWhenNoSecondOneCanStart) {
    const TBitmap source = test::NoiseBitmap(200, 400, 7);
    FailWorkerStartsForTest(1);
    const TBitmap streamed = Streamed(source, 50, 100, 2);
    FailWorkerStartsForTest(0);
    ExpectSamePixels(streamed, Whole(source, 50, 100), "one thread left");
}

// The in-memory resampler splits large pictures in bands, one thread each.
TEST(ResampleBitmapThreads, AFailureOnABandsThreadReachesTheCallerAndAFailedStartCostsNothing) {
    const TBitmap source = test::NoiseBitmap(1000, 800, 3);
    const TBitmap expected = Whole(source, 500, 400);
    TBitmap copy = source;
    TBitmap out;
    out.SetSize(500, 400);
    FailWorkersForTest(1);
    EXPECT_THROW(ResampleBitmap(copy, out, MitchellKernel, 2.0f, ResampleOptions{2}), std::bad_alloc);
    FailWorkersForTest(0);
    FailWorkerStartsForTest(2);
    ResampleBitmap(copy, out, MitchellKernel, 2.0f, ResampleOptions{2});
    FailWorkerStartsForTest(0);
    ExpectSamePixels(out, expected, "bands on the caller's thread");
}

} // namespace
} // namespace varnelio
