#include "jxl/JxlLibrary.h"

namespace varnelio {

JxlLibrary::JxlLibrary() : library(VARNELIO_LIBJXL), threads(VARNELIO_LIBJXL_THREADS) {}

const JxlLibrary& Libjxl() {
    static const JxlLibrary libjxl;
    return libjxl;
}

JxlThreads::JxlThreads(int threads) {
    if (threads > 1) {
        // Without a pool the work runs on the calling thread, as it would on one.
        runner_ = Libjxl().JxlThreadParallelRunnerCreate(nullptr, static_cast<std::size_t>(threads));
    }
}

JxlThreads::~JxlThreads() {
    if (runner_ != nullptr) {
        Libjxl().JxlThreadParallelRunnerDestroy(runner_);
    }
}

} // namespace varnelio
