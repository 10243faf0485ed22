// The floor of a folder's conversion: every file decoded by libjpeg-turbo in this one process, as
// the batch decodes it (rows as blue, green, red, a few at a time, from the file in the batch's
// 64 KB blocks), on N threads taking the files in turn, and the pixels thrown away. bench/compare
// times it beside varnelio-batch -j N on the same files. Like the batch, it offers huge pages for
// the coefficients of a photo of several scans (the library clears them all), unless
// --plain-memory is given.
//
//   varnelio_decode_floor [-j N] [--plain-memory] FILE...
//
// A file that fails to decode is passed over (the batch reports it and goes on too).

#include <algorithm>
#include <atomic>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include <jpeglib.h>

#include "pipeline/JpegCoefficients.h"
#include "pipeline/JpegSources.h"

namespace {

struct ErrorManager {
    jpeg_error_mgr base;
    std::jmp_buf escape;
};

void Escape(j_common_ptr cinfo) {
    std::longjmp(reinterpret_cast<ErrorManager*>(cinfo->err)->escape, 1);
}

void Silent(j_common_ptr) {}

constexpr int kRowBatch = 16;

bool plainMemory = false;

// As the batch's reader does.
void OfferHugePages(j_decompress_ptr cinfo) {
    if (!plainMemory) {
        varnelio::OfferHugePagesToCoefficients(varnelio::DecoderCoefficientBytes(cinfo));
    }
}

// No object with a destructor lives below setjmp.
void DecodeInto(jpeg_decompress_struct* cinfo, std::FILE* file, JSAMPLE* buffer, std::size_t capacity) {
    varnelio::SetJpegFileSource(cinfo, file);
    jpeg_read_header(cinfo, TRUE);
    if (cinfo->out_color_space == JCS_RGB) {
        cinfo->out_color_space = JCS_EXT_BGR;
    }
    OfferHugePages(cinfo);
    jpeg_start_decompress(cinfo);
    const std::size_t stride = static_cast<std::size_t>(cinfo->output_width) * cinfo->output_components;
    const int rows = stride * kRowBatch <= capacity ? kRowBatch : 0;
    JSAMPROW pointers[kRowBatch];
    for (int i = 0; i < rows; ++i) {
        pointers[i] = buffer + static_cast<std::size_t>(i) * stride;
    }
    while (rows > 0 && cinfo->output_scanline < cinfo->output_height) {
        jpeg_read_scanlines(cinfo, pointers, kRowBatch);
    }
    jpeg_finish_decompress(cinfo);
}

bool Decode(const char* path, std::vector<JSAMPLE>& buffer) {
    std::FILE* file = std::fopen(path, "rb");
    if (file == nullptr) {
        return false;
    }
    jpeg_decompress_struct cinfo;
    ErrorManager errors;
    cinfo.err = jpeg_std_error(&errors.base);
    errors.base.error_exit = Escape;
    errors.base.output_message = Silent;
    bool decoded = false;
    if (setjmp(errors.escape) == 0) {
        jpeg_create_decompress(&cinfo);
        DecodeInto(&cinfo, file, buffer.data(), buffer.size());
        decoded = true;
    }
    jpeg_destroy_decompress(&cinfo);
    std::fclose(file);
    return decoded;
}

} // namespace

int main(int argc, char** argv) {
    int threads = 1;
    int first = 1;
    if (argc > 2 && std::string(argv[1]) == "-j") {
        threads = std::max(1, std::atoi(argv[2]));
        first = 3;
    }
    if (first < argc && std::string(argv[first]) == "--plain-memory") {
        plainMemory = true;
        ++first;
    }
    std::atomic<int> next{first};
    std::atomic<int> failed{0};
    const auto work = [&] {
        // Rows of up to 65535 pixels of four components.
        std::vector<JSAMPLE> buffer(static_cast<std::size_t>(65535) * 4 * kRowBatch);
        for (int i = next++; i < argc; i = next++) {
            if (!Decode(argv[i], buffer)) {
                ++failed;
            }
        }
    };
    std::vector<std::thread> others;
    for (int t = 1; t < threads; ++t) {
        others.emplace_back(work);
    }
    work();
    for (std::thread& other : others) {
        other.join();
    }
    std::printf("%d files, %d not decoded\n", argc - first, failed.load());
    return 0;
}
