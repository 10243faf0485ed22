#pragma once
// The lines the batch prints, in French: one result per photo and the closing summary.
//
//   out << ResultText(job, result);   // "a.jpg -> a_web.jpg : 4032 x 3024, ... octets\nAVANT ..."
//   out << SummaryText(counts);       // "2 converties, 1 ignorée, 0 en échec"
//   err << ProgressText(3, 12, 1.2);  // "[3/12] 2,5 photos/s, temps restant : 4 s"

#include "BatchJob.h"

#include <string>

namespace varnelio {

struct BatchCounts {
    int converted = 0;
    int skipped = 0;
    int failed = 0;
};

std::string ResultText(const BatchJob& job, const BatchResult& result);
std::string SummaryText(const BatchCounts& counts);
// The progress line (no line feed) after `seconds` of work; the rate and the time left once a photo
// is done.
std::string ProgressText(int finished, int total, double seconds);

} // namespace varnelio
