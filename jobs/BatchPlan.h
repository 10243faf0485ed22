#pragma once
// What a batch will do with each photo, decided before any conversion: where its web version
// goes, and which photos are skipped or share an output. A run over a list of any length plans a
// window of photos at a time, remembering across windows only what it must (SeenIds.h): the photos
// met, the output names taken and the files of the photos.
//
//   BatchPlan plan = PlanBatch(settings, CollectPhotos(photos, recursive, settings));
//   for (const std::vector<int>& group : plan.groups) { ... }   // jobs of one output, in order
//
//   BatchPlanner planner(settings, share);
//   while (...) {
//       const BatchPlan window = planner.Plan(std::move(inputs));   // this share's jobs only
//       ... run it ...
//       planner.Settle(taken);   // which of its groups' output names a photo took
//   }
//
// Names are compared by one 64-bit key each (the folder made absolute and canonical, once per
// folder and window, then the name), so planning takes linear time and "a.jpg" and "./a.JPG" meet
// on "a_web.jpg".

#include "jobs/BatchJob.h"
#include "jobs/JobSettings.h"
#include "jobs/PhotoWalk.h"
#include "jobs/SeenIds.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace varnelio {

struct BatchPlan {
    std::vector<BatchJob> jobs; // in the order given, folders expanded
    // Indices of the jobs that write one output, in order: the first that does not fail takes the
    // output name, as JobRunner.h says. Most groups hold one job.
    std::vector<std::vector<int>> groups;
};

// The photo's name without its folder and extension ("/photos/plage.JPG" gives "plage").
std::string_view PhotoStem(std::string_view photo);

// A web version's path: its name and the extension, in the output folder when one is given, else
// beside the photo.
std::string WebOutputPath(std::string_view photo, const std::string& outputDir, std::string_view name,
                          std::string_view extension = ".jpg");

// The share of the photos a run converts: the groups whose first photo `of` puts in share `index`
// (from 1 to `count`). A folder that could not be read is in every share.
struct PlanShare {
    int index = 1;
    int count = 1;
    std::function<int(const BatchJob&)> of;
};

// Skips a photo whose outputs all exist (unless overwriting) or one of whose output names is one of
// the batch's photos; of several versions, those whose output exists are marked present and not
// made again. Under an output folder, a photo keeps its subfolder (its place in the walked tree,
// or what the list gave it). The inputs' paths move into the jobs.
class BatchPlanner {
public:
    // `threads`: how many may look up a window's files.
    explicit BatchPlanner(const JobSettings& settings, PlanShare share = {}, int threads = 1);

    // The next window: its jobs of this share, in order. A photo met in an earlier window is
    // skipped; a photo whose output name an earlier window's photo took fails; one whose name an
    // earlier window's photos all failed to take may take it, and goes to their share.
    BatchPlan Plan(std::vector<BatchInput> inputs);

    // Which of the last plan's groups had a photo take its output name (converted, planned, or
    // skipped as the output was there).
    void Settle(const std::vector<bool>& taken);

private:
    const JobSettings& settings_;
    PlanShare share_;
    int threads_;
    SeenIds photos_;                      // identities -> the share of their group
    SeenIds outputs_;                     // output names -> their group's share, and whether a photo took it
    SeenIds photoFiles_;                  // the files of the photos, by device and inode
    std::vector<std::uint64_t> lastKeys_; // the output name of each group of the last plan
};

// The whole batch as one window, every share.
BatchPlan PlanBatch(const JobSettings& settings, std::vector<BatchInput> inputs);

} // namespace varnelio
