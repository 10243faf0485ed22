#pragma once
// One photo of a batch: where its web version goes, and converting it.
//
//   BatchPlan plan = PlanBatch(settings, inputs);           // BatchPlan.h: outputs decided
//   BatchResult r = ConvertJob(plan.jobs[0], settings);     // JobConversion.h: never throws

#include "jobs/JobSettings.h"
#include "jobs/WalkedFolder.h"
#include "pipeline/PhotoConversion.h"
#include "platform/core/TSize.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace varnelio {

// One web version of a photo: one per size of the settings, in their order.
struct PlannedVersion {
    WebSize size;
    std::string output;
    bool present = false; // its output is there already and is kept (not overwriting)
};

struct BatchJob {
    std::string photo;
    std::vector<PlannedVersion> versions; // at least one
    std::string skipReason;               // not empty: the photo is not converted
    bool outputIsAPhoto = false;          // skipped as an output name leads to one of the photos
    std::string failure;         // not empty: the photo fails with this (a folder that could not be read)
    bool unreadFolder = false;   // the failure is a folder's that could not be read: no photo of its own
    std::int64_t photoBytes = 0; // its size when planned
    // The folder a walk found the photo in and its name there (PhotoSource.h); null for an
    // argument.
    std::shared_ptr<const WalkedFolder> folder;
    std::string name;
    // Under an output folder, the folders its web versions go in, below it ("2019/été").
    std::string subfolder;
    // The photo's identity as the plan found it (its folder's and its name's), 0 when unknown:
    // two jobs of one identity are one photo given twice.
    std::uint64_t identity = 0;

    // The first version's output, which names the photo's outputs in lists and messages.
    const std::string& Output() const { return versions.front().output; }
};

// Planned: what a dry run says of a photo it would convert.
enum class BatchStatus { Converted, Skipped, Failed, Planned };

// What became of one version of a converted photo.
struct VersionResult {
    WebSize size; // as asked
    std::string output;
    // Converted; Skipped when its output was there already (or appeared meanwhile); Failed.
    BatchStatus status = BatchStatus::Failed;
    std::string message;        // the error or the reason for skipping
    std::string libraryMessage; // a failure's words in the library that failed, where it gave some
    TSize after;
    std::int64_t afterBytes = 0;
    int quality = -1;         // the quality chosen within a size budget or a distance; -1 without one
    double distance = -1;     // how different the version looks from the picture; -1: not measured
    std::string note;         // what the photo options left out and why; empty for nothing
    bool notEnlarged = false; // kept at the photo's own size rather than enlarged
    std::string report;       // the size report, its two lines ended by line feeds
};

// A photo is Converted when a version was made and none failed, Failed when one failed (the
// others may still have been made), Skipped when every version was there already. With one size,
// the photo's status and message are its version's.
struct BatchResult {
    BatchStatus status = BatchStatus::Failed;
    std::string message;        // the error or the reason for skipping the photo as a whole
    std::string libraryMessage; // a failure's words in the library that failed, where it gave some
    TSize before;               // upright when the photo was turned
    std::int64_t beforeBytes = 0;
    std::string format;                  // the output format as the result line names it; empty for JPEG
    double milliseconds = 0;             // the conversion's wall time, measured by the runner
    std::vector<VersionResult> versions; // one per planned version once the photo was read
};

// Why a version whose output exists already is not made again.
std::string OutputExistsReason(const std::string& output);

// Why a version cannot be written where something that is no file (a folder, a pipe, a device)
// has its output's name, or, following links, leads from it; empty when there is no such thing.
std::string InTheWayReason(const std::string& output);

} // namespace varnelio
