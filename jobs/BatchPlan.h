#pragma once
// What a batch will do with each photo, decided before any conversion: where its web version
// goes, and which photos are skipped or share an output.
//
//   BatchPlan plan = PlanBatch(settings, CollectPhotos(photos, recursive, settings));
//   for (const std::vector<int>& group : plan.groups) { ... }   // jobs of one output, in order
//
// Names are compared by one key each (the folder made absolute and canonical, once per folder,
// then the name), so planning takes O(n log n) and "a.jpg" and "./a.JPG" meet on "a_web.jpg".

#include "BatchJob.h"
#include "JobSettings.h"
#include "PhotoWalk.h"

#include <string>
#include <vector>

namespace varnelio {

struct BatchPlan {
    std::vector<BatchJob> jobs; // in the order given, folders expanded
    // Indices of the jobs that write one output, in order: the first that is converted takes the
    // output and the others are skipped. Most groups hold one job.
    std::vector<std::vector<int>> groups;
};

// "<photo without extension><suffix><extension>", in the output folder when one is given.
std::string WebOutputPath(const std::string& photo, const std::string& outputDir,
                          const std::string& suffix = "_web", std::string_view extension = ".jpg");

// Why a photo whose output exists is skipped without --overwrite.
std::string OutputExistsReason(const std::string& output);

// Skips a photo whose outputs all exist (unless overwriting) or one of whose output names is one of
// the batch's photos; of several versions, those whose output exists are marked present and not
// made again. Under an output folder, a photo found in a walked folder keeps its place in the
// tree. The inputs' paths move into the jobs.
BatchPlan PlanBatch(const JobSettings& settings, std::vector<BatchInput> inputs);

} // namespace varnelio
