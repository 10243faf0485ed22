// Planning a batch before its first conversion: walking the folders and deciding every output,
// by the number of photos.

#include "cli/BatchOptions.h"
#include "jobs/BatchPlan.h"
#include "jobs/PhotoWalk.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace {

namespace fs = std::filesystem;

// A tree of empty photo files, a hundred to a folder, made once per size.
fs::path PhotoTree(int photos) {
    const fs::path root = fs::temp_directory_path() / ("varnelio-plan-bench-" + std::to_string(photos));
    if (!fs::exists(root / "done")) {
        fs::remove_all(root);
        for (int i = 0; i < photos; ++i) {
            const fs::path folder = root / ("dossier " + std::to_string(i / 100));
            fs::create_directories(folder);
            std::ofstream(folder / ("IMG_" + std::to_string(i) + (i % 2 ? ".JPG" : ".jpg")));
        }
        std::ofstream(root / "done");
    }
    return root;
}

varnelio::BatchOptions Options(const fs::path& root) {
    varnelio::BatchOptions options;
    options.kernel = varnelio::FindKernel("Mitchell");
    options.recursive = true;
    options.outputDir = (root / "web").string();
    options.photos = {root.string()};
    return options;
}

void PlanTree(benchmark::State& state) {
    const fs::path root = PhotoTree(static_cast<int>(state.range(0)));
    const varnelio::BatchOptions options = Options(root);
    for (auto _ : state) {
        const auto inputs = varnelio::CollectPhotos(options.photos, options.recursive, options);
        benchmark::DoNotOptimize(varnelio::PlanBatch(options, inputs));
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

// The same photos given one by one, as a shell expands them.
void PlanFiles(benchmark::State& state) {
    const fs::path root = PhotoTree(static_cast<int>(state.range(0)));
    const varnelio::BatchOptions options = Options(root);
    const auto inputs = varnelio::CollectPhotos(options.photos, options.recursive, options);
    std::vector<varnelio::BatchInput> files;
    for (const varnelio::BatchInput& input : inputs) {
        varnelio::BatchInput file;
        file.photo = input.photo;
        files.push_back(file);
    }
    for (auto _ : state) {
        benchmark::DoNotOptimize(varnelio::PlanBatch(options, files));
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

} // namespace

BENCHMARK(PlanTree)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(PlanFiles)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
