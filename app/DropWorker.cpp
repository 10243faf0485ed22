/*
 * Runs the worker side of a drop's conversion, and keeps the program path that DropConversion::Run
 * reads to decide whether to use workers.
 */
#include "app/DropWorker.h"

#include "formats/BatchPhotoFormats.h"
#include "jobs/ConversionWorker.h"
#include "photo-options/PhotoOptions.h"

namespace varnelio {

namespace {

// Built at first use; the setter and the getter below share this one string.
std::string& Program() {
    static std::string program;
    return program;
}

} // namespace

int RunDropConversionWorker() {
    static const OutputFormat* const kJpeg[] = {&JpegOutputFormat()};
    return RunConversionWorker({{BatchPhotoFormats(), kJpeg, &PhotoOptionsFinishing()}});
}

void ConvertDropsInWorkersOf(std::string program) {
    Program() = std::move(program);
}

const std::string& DropWorkersProgram() {
    return Program();
}

} // namespace varnelio
