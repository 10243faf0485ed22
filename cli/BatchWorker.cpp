/*
 * Runs the conversion worker with the batch's photo formats, output formats and photo option
 * finishing, and returns its result.
 */
#include "cli/BatchWorker.h"

#include "encoders/BatchOutputFormats.h"
#include "formats/BatchPhotoFormats.h"
#include "jobs/ConversionWorker.h"
#include "photo-options/PhotoOptions.h"

namespace varnelio {

int RunBatchConversionWorker() {
    return RunConversionWorker({{BatchPhotoFormats(), BatchOutputFormats(), &PhotoOptionsFinishing()}});
}

} // namespace varnelio
