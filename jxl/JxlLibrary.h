#pragma once
// libjxl and its thread pool, opened once for the batch's JPEG XL reader (formats/) and writer
// (encoders/) by the first JPEG XL photo read or version written or read back, never at start-up,
// with the functions they call. The Butteraugli distance (metric/) is compiled from libjxl's
// source instead (butteraugli/).
//
//   const JxlThreads threads(4);                      // null runner for one thread
//   Libjxl().JxlDecoderSetParallelRunner(decoder, Libjxl().JxlThreadParallelRunner, threads.Runner());

#include "platform/core/LoadedLibrary.h"

#include <jxl/decode.h>
#include <jxl/encode.h>
#include <jxl/thread_parallel_runner.h>

#include <memory>

namespace varnelio {

struct JxlLibrary {
    JxlLibrary();

    LoadedLibrary library;
    LoadedLibrary threads;
    // Reading.
    VARNELIO_LOADED_FUNCTION(library, JxlDecoderCloseInput)
    VARNELIO_LOADED_FUNCTION(library, JxlDecoderCreate)
    VARNELIO_LOADED_FUNCTION(library, JxlDecoderDestroy)
    VARNELIO_LOADED_FUNCTION(library, JxlDecoderGetBasicInfo)
    VARNELIO_LOADED_FUNCTION(library, JxlDecoderGetBoxType)
    VARNELIO_LOADED_FUNCTION(library, JxlDecoderGetColorAsEncodedProfile)
    VARNELIO_LOADED_FUNCTION(library, JxlDecoderGetColorAsICCProfile)
    VARNELIO_LOADED_FUNCTION(library, JxlDecoderGetICCProfileSize)
    VARNELIO_LOADED_FUNCTION(library, JxlDecoderImageOutBufferSize)
    VARNELIO_LOADED_FUNCTION(library, JxlDecoderProcessInput)
    VARNELIO_LOADED_FUNCTION(library, JxlDecoderReleaseBoxBuffer)
    VARNELIO_LOADED_FUNCTION(library, JxlDecoderReleaseInput)
    VARNELIO_LOADED_FUNCTION(library, JxlDecoderSetBoxBuffer)
    VARNELIO_LOADED_FUNCTION(library, JxlDecoderSetDecompressBoxes)
    VARNELIO_LOADED_FUNCTION(library, JxlDecoderSetImageOutBuffer)
    VARNELIO_LOADED_FUNCTION(library, JxlDecoderSetInput)
    VARNELIO_LOADED_FUNCTION(library, JxlDecoderSetKeepOrientation)
    VARNELIO_LOADED_FUNCTION(library, JxlDecoderSetParallelRunner)
    VARNELIO_LOADED_FUNCTION(library, JxlDecoderSetUnpremultiplyAlpha)
    VARNELIO_LOADED_FUNCTION(library, JxlDecoderSubscribeEvents)
    // Writing.
    VARNELIO_LOADED_FUNCTION(library, JxlColorEncodingSetToSRGB)
    VARNELIO_LOADED_FUNCTION(library, JxlEncoderAddBox)
    VARNELIO_LOADED_FUNCTION(library, JxlEncoderAddImageFrame)
    VARNELIO_LOADED_FUNCTION(library, JxlEncoderCloseInput)
    VARNELIO_LOADED_FUNCTION(library, JxlEncoderCreate)
    VARNELIO_LOADED_FUNCTION(library, JxlEncoderDestroy)
    VARNELIO_LOADED_FUNCTION(library, JxlEncoderFrameSettingsCreate)
    VARNELIO_LOADED_FUNCTION(library, JxlEncoderFrameSettingsSetOption)
    VARNELIO_LOADED_FUNCTION(library, JxlEncoderInitBasicInfo)
    VARNELIO_LOADED_FUNCTION(library, JxlEncoderProcessOutput)
    VARNELIO_LOADED_FUNCTION(library, JxlEncoderSetBasicInfo)
    VARNELIO_LOADED_FUNCTION(library, JxlEncoderSetColorEncoding)
    VARNELIO_LOADED_FUNCTION(library, JxlEncoderSetFrameDistance)
    VARNELIO_LOADED_FUNCTION(library, JxlEncoderSetFrameLossless)
    VARNELIO_LOADED_FUNCTION(library, JxlEncoderSetParallelRunner)
    VARNELIO_LOADED_FUNCTION(library, JxlEncoderUseBoxes)
    // Threads.
    VARNELIO_LOADED_FUNCTION(threads, JxlThreadParallelRunner)
    VARNELIO_LOADED_FUNCTION(threads, JxlThreadParallelRunnerCreate)
    VARNELIO_LOADED_FUNCTION(threads, JxlThreadParallelRunnerDestroy)
};

const JxlLibrary& Libjxl();

// libjxl's thread pool for a coder's work, or none for a single thread.
class JxlThreads {
public:
    explicit JxlThreads(int threads);
    ~JxlThreads();
    JxlThreads(const JxlThreads&) = delete;
    JxlThreads& operator=(const JxlThreads&) = delete;

    // Null: run on the calling thread.
    void* Runner() const { return runner_; }

private:
    void* runner_ = nullptr;
};

} // namespace varnelio
