/*
 * Turns a set of dropped paths into web versions, then into one closing message. The constructor
 * leaves out items already covered by another and fixes the settings; Run collects the photos,
 * plans the jobs and has RunPlan convert them, each outcome landing in the slot of its job's
 * index. Once RunPlan returns, Summarise folds the slots into a DropSummary, which DropSummaryText
 * words. The work and the dialog share the stop flag, and the summary is read only after the
 * dialog's Run has returned.
 */
#include "app/DropConversion.h"

#include "app/DropProgressDialog.h"
#include "app/DropWorker.h"
#include "formats/BatchPhotoFormats.h"
#include "jobs/BatchPlan.h"
#include "jobs/ConversionWorkers.h"
#include "jobs/FailureText.h"
#include "jobs/JobConversion.h"
#include "jobs/JobRunner.h"
#include "jobs/Leftovers.h"
#include "jobs/PhotoWalk.h"
#include "photo-options/PhotoOptions.h"
#include "pipeline/SizeReport.h"
#include "platform/core/FilePaths.h"

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <optional>
#include <set>

namespace varnelio {

namespace {

class JobConverterOfTheBatch : public TDropConverter {
public:
    BatchResult Convert(const BatchJob& job, const JobSettings& settings, int threads) override {
        return ConvertJob(job, settings, threads);
    }
};

// plan.jobs and results run in step: slot i is the outcome of job i, and a slot still empty is a
// job that never reported, counted as notDone. Walking by index puts the failures in the plan's
// order, whichever photo finished first.
DropSummary Summarise(const BatchPlan& plan, const std::vector<std::optional<BatchResult>>& results,
                      bool cancelled) {
    DropSummary summary;
    summary.cancelled = cancelled;
    for (std::size_t i = 0; i < results.size(); ++i) {
        if (!results[i]) {
            ++summary.notDone;
            continue;
        }
        const BatchResult& result = *results[i];
        switch (result.status) {
        case BatchStatus::Converted:
            ++summary.converted;
            summary.bytesBefore += result.beforeBytes;
            // A drop's settings hold one size, so the front version is the one to weigh. front()
            // needs a Converted result to have at least one.
            summary.bytesAfter += result.versions.front().afterBytes;
            break;
        case BatchStatus::Skipped:
            ++summary.passedOver;
            break;
        case BatchStatus::Failed:
            ++summary.failed;
            // Worded as the window's error box words a failure.
            summary.failures.push_back(plan.jobs[i].photo + " : " + ErrorBoxText(result.message));
            break;
        case BatchStatus::Planned: // only a dry run plans without converting
            break;
        }
    }
    return summary;
}

// "0 photo", "1 photo", "2 photos".
std::string PhotoCount(int count) {
    return std::to_string(count) + (count > 1 ? " photos" : " photo");
}

// "JPEG, BMP ou PNG": the names of the formats a drop looks for.
std::string FormatNames(std::span<const PhotoFormat* const> formats) {
    std::string names;
    for (std::size_t i = 0; i < formats.size(); ++i) {
        // Three names give "JPEG", then ", BMP", then " ou PNG". The i == 0 test comes first so
        // that a single name gets no " ou ".
        names += (i == 0 ? "" : i + 1 == formats.size() ? " ou " : ", ") + std::string(formats[i]->name);
    }
    return names;
}

// "1 photo enregistrée", "2 photos enregistrées": the participle agrees.
std::string Photos(int count, const std::string& participle) {
    return PhotoCount(count) + " " + participle + (count > 1 ? "s" : "");
}

// A photo or folder inside a dropped folder is found by its walk, and a path given twice is one
// item: either would count its photos twice.
std::vector<std::string> OutermostItems(const std::vector<std::string>& items) {
    std::vector<std::filesystem::path> canonical;
    std::vector<std::filesystem::path> folders;
    for (const std::string& item : items) {
        std::error_code error;
        const std::filesystem::path path = std::filesystem::weakly_canonical(PathOf(item), error);
        // On an error the path is only normalised as text, so that canonical keeps one entry per
        // item and its indexes still match those of items.
        canonical.push_back(error ? PathOf(item).lexically_normal() : path);
        if (DirectoryExists(item)) {
            folders.push_back(canonical.back());
        }
    }
    // Compares whole path components: /p/2019b/a.jpg is not within /p/2019, as "2019b" differs
    // from "2019". The test on rest excludes equal paths; without it a dropped folder would count
    // as inside itself and be left out.
    const auto strictlyWithin = [](const std::filesystem::path& inner, const std::filesystem::path& outer) {
        const auto [end, rest] = std::mismatch(outer.begin(), outer.end(), inner.begin(), inner.end());
        return end == outer.end() && rest != inner.end();
    };
    std::set<std::filesystem::path> seen;
    std::vector<std::string> outermost;
    for (std::size_t i = 0; i < items.size(); ++i) {
        const bool inFolder = std::ranges::any_of(folders, [&](const std::filesystem::path& folder) {
            return strictlyWithin(canonical[i], folder);
        });
        // Of /p/2019, /p/2019/a.jpg, /p/b.jpg and /p/b.jpg again, the first and third stay.
        // insert().second is false for a repeat, and the path is kept as it was given, not in
        // canonical form.
        if (!inFolder && seen.insert(canonical[i]).second) {
            outermost.push_back(items[i]);
        }
    }
    return outermost;
}

} // namespace

template <> TDropConverter& DefaultPresenter<TDropConverter>() {
    static JobConverterOfTheBatch batch;
    return batch;
}

DropConversion::DropConversion(std::vector<std::string> items, int longSide, int quality)
    : items_(OutermostItems(items)) {
    settings_.sizes = {longSide};
    settings_.quality = quality;
    settings_.formats = BatchPhotoFormats();
    settings_.finishing = &PhotoOptionsFinishing();
    // What "Enregistrer..." saves: the picture alone.
    settings_.keepGainMap = false;
}

DropSummary DropConversion::Run(TForm& window) {
    std::atomic<bool> stop{false};
    DropProgress progress(window, stop);
    TDropConverter& converter = Presenter<TDropConverter>();
    const JobSettings* running = &settings_;
    // Reads running at each call, so conversions get the settings it is pointed at below, workers
    // included, rather than settings_.
    const JobConverter convert = [&](const BatchJob& job, int threads) {
        return converter.Convert(job, *running, threads);
    };

    // What the work tells the window goes through its event queue, in order.
    DropSummary summary;
    progress.Dialog().Run([&] {
        try {
            // Each photo read and converted in a sealed worker process, where the program has them.
            std::optional<ConversionWorkers> workers;
            // A copy, so that settings_ never keeps a pointer to workers that end with this block.
            JobSettings settings = settings_;
            if (!DropWorkersProgram().empty() && ConversionWorkers::Available()) {
                settings.workers = &workers.emplace(DropWorkersProgram());
            }
            running = &settings;
            WalkTally tally;
            const BatchPlan plan = PlanBatch(settings, CollectPhotos(items_, true, settings, &tally));
            RemoveLeftovers(plan.jobs, settings);
            progress.SetTotal(static_cast<int>(plan.jobs.size()));
            std::vector<std::optional<BatchResult>> results(plan.jobs.size());
            int done = 0;
            // done is a plain int: this relies on RunPlan handing over results one at a time.
            const auto record = [&](std::size_t job, BatchResult result) {
                results[job] = std::move(result);
                progress.SetDone(++done);
            };
            RunPlan(plan, settings, 0, record, stop, convert);
            summary = Summarise(plan, results, stop);
            summary.otherFiles = tally.otherFiles;
        } catch (...) {
            // An exception from a step of the work, the walk and the plan included, becomes one
            // failure entry. Thrown before Summarise's result is assigned, it leaves the other
            // counts at 0.
            summary.failures.push_back(CurrentFailureText());
            ++summary.failed;
        }
    });
    return summary;
}

std::string DropSummaryText(const DropSummary& summary, std::string_view decimalSeparator) {
    std::vector<std::string> lines;
    const int found = summary.converted + summary.passedOver + summary.failed + summary.notDone;
    const std::string others = summary.otherFiles == 0  ? ""
                               : summary.otherFiles > 1 ? std::to_string(summary.otherFiles) +
                                                              " fichiers passés : ce ne sont pas des photos."
                                                        : "1 fichier passé : ce n'est pas une photo.";
    // A failure added by Run's catch makes failed, and so found, 1: its reason is shown instead of
    // "Aucune photo".
    if (found == 0 && summary.failures.empty()) {
        const std::string none = "Aucune photo " + FormatNames(BatchPhotoFormats()) + " n'a été trouvée.";
        return others.empty() ? none : none + "\r" + others;
    }
    // A cancel that came when every photo was already done leaves notDone at 0, and this line is
    // left out.
    if (summary.cancelled && summary.notDone > 0) {
        lines.push_back("Enregistrement annulé : " + Photos(summary.notDone, "non traitée") + ".");
    }
    lines.push_back(Photos(summary.converted, "enregistrée") + " pour le web.");
    if (summary.passedOver > 0) {
        lines.push_back(Photos(summary.passedOver, "passée") + (summary.passedOver > 1
                                                                    ? " : leur version web existe déjà."
                                                                    : " : sa version web existe déjà."));
    }
    if (!others.empty()) {
        lines.push_back(others);
    }
    if (summary.converted > 0) {
        lines.push_back("AVANT : Poids total = " +
                        FormatByteSize(static_cast<double>(summary.bytesBefore), decimalSeparator));
        lines.push_back("APRES : Poids total = " +
                        FormatByteSize(static_cast<double>(summary.bytesAfter), decimalSeparator));
    }
    // Every failure and its reason: the box scrolls when they are many.
    if (summary.failed > 0) {
        lines.push_back(PhotoCount(summary.failed) + " en échec :");
        lines.insert(lines.end(), summary.failures.begin(), summary.failures.end());
    }
    std::string text;
    for (const std::string& line : lines) {
        // The first line is never empty, so text is empty only at the first step and "\r" stands
        // only between lines.
        text += (text.empty() ? "" : "\r") + line;
    }
    return text;
}

} // namespace varnelio
