#include "cli/BatchWorker.h"

#include "encoders/BatchOutputFormats.h"
#include "encoders/EncoderLibraries.h"
#include "formats/BatchPhotoFormats.h"
#include "formats/FormatLibraries.h"
#include "jobs/ConversionWorker.h"
#include "photo-options/PhotoOptions.h"
#include "photo-options/PhotoOptionsLibraries.h"

namespace varnelio {

int RunBatchConversionWorker() {
    return RunConversionWorker({{BatchPhotoFormats(), BatchOutputFormats(), &PhotoOptionsFinishing()}, [] {
                                    OpenPhotoFormatLibraries();
                                    OpenEncoderLibraries();
                                    OpenPhotoOptionsLibraries();
                                }});
}

} // namespace varnelio
