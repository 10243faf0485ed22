#pragma once
// The --json lines: one object per photo, in the order of the French lines, then one summary.
//
//   out << PhotoJson(job, result, options);
//   out << SummaryJson(counts, options, milliseconds);
//
// Keys are English, values as they are (the French message of a skip or a failure). Paths are
// bytes on Linux: one that is not valid UTF-8 keeps its key, readable with U+FFFD in place of each
// byte that is not UTF-8, and gains "<key>_hex", its exact bytes in hexadecimal.

#include "cli/BatchOptions.h"
#include "cli/BatchReport.h"
#include "cli/JsonObject.h"
#include "jobs/BatchJob.h"

#include <string>
#include <string_view>

namespace varnelio {

// {"type":"photo","input":...,"output":...,"status":"converted"|"skipped"|"failed"|"planned",...}
// and a line feed. The format and quality of a converted photo are those of the options, unless a
// size budget or a distance chose another quality ("distance": the Butteraugli distance measured). With
// several sizes, "output" is the first version's and "versions" lists each version
// ({"size":N,"output":...,"status":...,"after":{...}}); with
// --srcset, "srcset" is the value the photo's line gives.
std::string PhotoJson(const BatchJob& job, const BatchResult& result, const BatchOptions& options);

// {"type":"summary","converted":N,"skipped":N,"failed":N,...,"before":{"bytes":N},"after":{"bytes":N},
// "jobs":N,"seconds":S,"milliseconds":M} and a line feed: the bytes of the photos converted and of
// the web versions written from them, the threads the conversions had, the wall time.
std::string SummaryJson(const BatchCounts& counts, const BatchOptions& options, int jobs,
                        double milliseconds);

} // namespace varnelio
