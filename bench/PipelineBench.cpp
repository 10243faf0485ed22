// Decoding, encoding, BMP reading and the whole export, on the large photos of the shared corpus
// when it is present (skipped otherwise) and on a synthetic picture.

#include "pipeline/JpegDecoder.h"
#include "pipeline/JpegEncoder.h"
#include "pipeline/PhotoImport.h"
#include "pipeline/WebExport.h"
#include "platform/core/FileBytes.h"
#include "platform/core/TPicture.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <random>
#include <string>

namespace varnelio {
namespace {

std::string Corpus(const std::string& name) {
    return std::string(VARNELIO_CORPUS_DIR) + "/large/" + name;
}

// SkipWithError marks the run but does not leave the benchmark function, so each caller has to
// return when this gives false, before its timing loop.
bool Present(benchmark::State& state, const std::string& path) {
    if (!std::filesystem::exists(path)) {
        state.SkipWithError("corpus photo absent");
        return false;
    }
    return true;
}

void Decode(benchmark::State& state, std::string path) {
    if (!Present(state, path)) {
        return;
    }
    // The file is read and its header parsed outside the loop, so the time is that of decoding
    // from memory; the header serves for the label.
    const auto bytes = ReadWholeFile(path);
    const JpegHeader header = ReadJpegHeader(bytes);
    for (auto _ : state) {
        TBitmap bitmap = DecodeJpeg(bytes);
        benchmark::DoNotOptimize(bitmap.ScanLine(0));
    }
    state.SetLabel(std::to_string(header.width) + "x" + std::to_string(header.height));
}

void Encode(benchmark::State& state, int width, int height) {
    TBitmap bitmap;
    bitmap.SetSize(width, height);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < 3 * width; ++x) {
            // A fixed pattern, the same on each run, over the three bytes of each pixel. The cast
            // keeps the low eight bits: at x = 16, y = 2 the sum 58 XOR 1 gives 59.
            bitmap.ScanLine(y)[x] = static_cast<std::uint8_t>((x * 3 + y * 5) ^ (x >> 4));
        }
    }
    for (auto _ : state) {
        auto jpeg = EncodeJpeg(bitmap, 25);
        benchmark::DoNotOptimize(jpeg.data());
    }
    state.SetLabel(std::to_string(width) + "x" + std::to_string(height) + " q25");
}

void ReadBmpPhoto(benchmark::State& state, std::string path) {
    if (!Present(state, path)) {
        return;
    }
    RegisterPhotoFormats();
    for (auto _ : state) {
        // A new picture on each turn makes the time include reading the file, building the picture
        // and releasing it.
        TPicture picture;
        picture.LoadFromFile(path);
        benchmark::DoNotOptimize(picture.Graphic());
    }
    state.SetLabel(std::filesystem::path(path).filename().string());
}

// What the window does after a slider move: the photo is in memory; resample, encode, write,
// reload the preview file.
void Preview(benchmark::State& state, std::string path) {
    if (!Present(state, path)) {
        return;
    }
    RegisterPhotoFormats();
    TPicture photo;
    photo.LoadFromFile(path);
    TBitmap work;
    // Loading and flattening the photo happen once, before the loop, because the window already
    // holds the working copy when a slider moves.
    FlattenPhoto(photo, work);
    const std::string preview =
        (std::filesystem::temp_directory_path() / "varnelio-bench-preview.jpg").string();
    for (auto _ : state) {
        // Each turn overwrites the same file and then reads it back, so the export must finish
        // before the load. The name is fixed, so two benchmark processes running at once would
        // share the file.
        ExportWebJpeg(work, 600, 25, preview);
        TPicture view;
        view.LoadFromFile(preview);
        TBitmap shown;
        FlattenPhoto(view, shown);
        benchmark::DoNotOptimize(shown.ScanLine(0));
    }
    std::remove(preview.c_str());
    state.SetLabel(std::to_string(work.Width()) + "x" + std::to_string(work.Height()) + " -> 600 q25");
}

// Load, flatten, export: the whole conversion of one photo.
void Convert(benchmark::State& state, std::string path) {
    if (!Present(state, path)) {
        return;
    }
    RegisterPhotoFormats();
    const std::string out = (std::filesystem::temp_directory_path() / "varnelio-bench-out.jpg").string();
    // The working bitmap lives inside the loop, so its size is copied out here for the label,
    // which is set after the loop has ended.
    int width = 0;
    int height = 0;
    for (auto _ : state) {
        TPicture photo;
        photo.LoadFromFile(path);
        TBitmap work;
        FlattenPhoto(photo, work);
        width = work.Width();
        height = work.Height();
        // Writing the file is an effect the compiler cannot drop, so this loop needs no
        // DoNotOptimize.
        ExportWebJpeg(work, 600, 25, out);
    }
    // Removed after the timing, so the clean-up is not counted.
    std::remove(out.c_str());
    state.SetLabel(std::to_string(width) + "x" + std::to_string(height) + " -> 600 q25");
}

BENCHMARK_CAPTURE(Decode, olympus12MP, Corpus("olympus-ep3_4032x3024.jpg"))->Unit(benchmark::kMillisecond);
// A progressive photo is decoded in several scans with its coefficients held in memory, a
// different path from that of a baseline file, so it has its own entry.
BENCHMARK_CAPTURE(Decode, elephants18MPprogressive, Corpus("elephants_5640x3172.jpg"))
    ->Unit(benchmark::kMillisecond);
// The two sizes have long sides of 600 and 800, both within the window's size slider, which runs
// from 50 to 800.
BENCHMARK_CAPTURE(Encode, web600, 600, 450)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Encode, web800, 800, 600)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(ReadBmpPhoto, jolla8MP, Corpus("jolla_3264x2448.bmp"))->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Preview, olympus12MP, Corpus("olympus-ep3_4032x3024.jpg"))->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Convert, olympus12MP, Corpus("olympus-ep3_4032x3024.jpg"))->Unit(benchmark::kMillisecond);

} // namespace
} // namespace varnelio
