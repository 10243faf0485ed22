#pragma once
// The lines the batch prints, in French: one result per photo and the closing summary.
//
//   out << ResultText(job, result);   // "a.jpg -> a_web.jpg : 4032 x 3024, ... octets\nAVANT ..."
//   out << SummaryText(counts);       // "2 converties, 1 ignorée, 0 en échec"
//   out << ResultText(job, planned);  // a dry run: "a.jpg -> a_web.jpg : à convertir"
//   err << ProgressText(3, 12, 1.2);  // "[3/12] 2,5 photos/s, temps restant : 4 s"

#include "jobs/BatchJob.h"

#include <string>

namespace varnelio {

struct BatchCounts {
    int converted = 0;
    int skipped = 0;
    int failed = 0;
    int planned = 0; // a dry run's photos to convert
    // The converted photos' files, and the web versions written from them.
    std::int64_t bytesBefore = 0;
    std::int64_t bytesAfter = 0;

    // Counts one photo's result.
    void Add(const BatchResult& result);
};

std::string ResultText(const BatchJob& job, const BatchResult& result);

// What a web page's srcset needs of the photo's versions of a longer side made or already there
// (boxes are pictures of their own shape): each file's name (as a URL relative to the output
// folder) and its width, "plage_web-320.jpg 320w, ..."; empty when none has a known width.
std::string SrcsetValue(const BatchResult& result);
// The same as a line, `srcset="..."`, or nothing.
std::string SrcsetText(const BatchResult& result);
// A dry run's summary counts the photos to convert: "2 à convertir, 1 ignorée, 0 en échec".
std::string SummaryText(const BatchCounts& counts, bool dryRun = false);
// The progress line (no line feed) after `seconds` of work; the rate and the time left once a photo
// is done. While a list is still being read, `total` is the photos planned so far:
// "[1200/16384, liste en cours] 2,5 photos/s".
std::string ProgressText(int finished, int total, double seconds, bool totalKnown = true);

} // namespace varnelio
