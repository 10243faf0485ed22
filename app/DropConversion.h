#pragma once
// Photos and folders dropped on the window together, converted as "Enregistrer..." would save each
// one: at the window's size and quality, upright and in sRGB (PhotoOptionsFinishing), as
// "<photo>_web.jpg" beside it, through the batch's own walk, plan, conversion and writer (jobs/),
// with the batch's photo formats: a folder's photos are found by their names, and each is read by
// what its content is. Folders are walked with their subfolders. An existing web version is never
// written over: the photo is passed over.
//
//   DropConversion conversion({"/photos/a.jpg", "/photos/2019"}, 600, 25);
//   const DropSummary summary = conversion.Run(*Form1);     // a progress dialog meanwhile
//   MessageDlg(DropSummaryText(summary, ","), mtInformation, {mbOK}, 0);

#include "jobs/BatchJob.h"
#include "jobs/JobSettings.h"
#include "platform/Framework.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace varnelio {

struct DropSummary {
    int converted = 0;
    int passedOver = 0; // its web version exists already (or is one of the photos)
    int failed = 0;
    int notDone = 0;    // left when cancelled
    int otherFiles = 0; // files in the dropped folders that are not photos
    bool cancelled = false;
    std::int64_t bytesBefore = 0;      // of the photos converted
    std::int64_t bytesAfter = 0;       // of their web versions
    std::vector<std::string> failures; // "<photo> : <message>", in the order given
};

// How each photo of a drop becomes its web version: ConvertJob (BatchJob.h), unless a test puts
// another in place (Seams.h).
class TDropConverter {
public:
    virtual ~TDropConverter() = default;
    virtual BatchResult Convert(const BatchJob& job, const JobSettings& settings, int threads) = 0;
};

class DropConversion {
public:
    DropConversion(std::vector<std::string> items, int longSide, int quality);

    // Converts on threads of its own while a window-modal progress dialog over `window` shows how
    // far it is and offers "Annuler", the window's events going on meanwhile; returns when every
    // photo is done or, after "Annuler", when the photos under way are. Cancelling keeps what is
    // done; no file is ever left half written.
    DropSummary Run(TForm& window);

private:
    std::vector<std::string> items_;
    JobSettings settings_;
};

// The box that closes a drop: the counts, then the total size before and after in the size
// report's words (its size texts, with the decimal separator given), then the failures. Without a
// photo, which formats were looked for.
std::string DropSummaryText(const DropSummary& summary, std::string_view decimalSeparator);

} // namespace varnelio
