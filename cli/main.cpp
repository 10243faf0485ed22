#include "BatchOptions.h"
#include "BatchRunner.h"
#include "PhotoImport.h"

#include <clocale>
#include <iostream>
#include <unistd.h>

int main(int argc, char** argv) {
    std::setlocale(LC_ALL, "");
    using namespace varnelio;
    BatchOptions options;
    try {
        options = ParseBatchOptions(argc, argv);
    } catch (const UsageError& e) {
        std::cerr << "varnelio-batch: " << e.what()
                  << "\nTry 'varnelio-batch --help' for more information.\n";
        return 2;
    }
    if (options.help) {
        std::cout << BatchHelpText();
        return 0;
    }
    RegisterPhotoFormats();
    const bool progress = isatty(STDERR_FILENO) != 0 && options.photos.size() > 1;
    const BatchCounts counts = RunBatch(options, std::cout, std::cerr, progress);
    return counts.failed > 0 ? 1 : 0;
}
