#pragma once
// Comparisons with one reference, several at once: each on a thread of its own with its own
// comparer (a comparer compares one picture at a time), the calling thread taking part. The
// threads stay for the calling thread's later photos, with the heap each made ready.
//
//   ComparisonPool& pool = ComparisonPool::OfThisThread();
//   pool.Prepare(4, {600, 450});      // at once: threads started, their heaps made ready meanwhile
//   ReadAndResample(...);
//   pool.CompareWith(resampled);      // each comparer made again by its next job
//   pool.Run(6, 4, [&](int job, const PerceptualDistance& distance) {
//       distances[job] = distance.To(Decode(Encode(qualities[job])));
//   });
//
// A thread's comparer is made in that thread, so that its planes come from the heap that thread
// reuses; a heap made ready beforehand spares the comparisons the system's first touch of fresh
// pages, which otherwise cost more than they do. The reference must outlive the runs.

#include "metric/PerceptualDistance.h"
#include "pipeline/WebExport.h"
#include "platform/core/TBitmap.h"

#include <condition_variable>
#include <exception>
#include <functional>
#include <list>
#include <mutex>
#include <optional>
#include <thread>

namespace varnelio {

class ComparisonPool {
public:
    using Work = std::function<void(int job, const PerceptualDistance& distance)>;

    // The calling thread's pool, ended with the thread.
    static ComparisonPool& OfThisThread();

    ComparisonPool() = default;
    ~ComparisonPool();
    ComparisonPool(const ComparisonPool&) = delete;
    ComparisonPool& operator=(const ComparisonPool&) = delete;

    // Starts threads until there are `comparers` in all (the calling thread is one) and has each
    // make its heap ready for comparisons of pictures of this size; returns at once.
    void Prepare(int comparers, TSize picture);

    // The reference of the next runs.
    void CompareWith(const TBitmap& reference);
    // Ends the comparers, whose planes go back to their threads' heaps, once a search is done.
    void Forget();

    // Jobs 0 to count - 1, at most `comparers` at a time (fewer where fewer threads could be
    // started); returns once all are done. An exception of a job is thrown here once the others
    // have ended.
    void Run(int count, int comparers, const Work& work);

    // The comparers that Run can use at most, the calling thread's included.
    int Size() const;

private:
    struct Comparer {
        std::optional<PerceptualDistance> distance;
        long reference = 0; // the reference it was made for
        TSize prepared{0, 0};
        int index = 0; // the calling thread's is 0
    };

    void Help(Comparer& comparer);
    void TakeJobs(Comparer& comparer);
    void MakeReady(Comparer& comparer, TSize picture);

    Comparer own_;
    std::list<Comparer> helping_;
    std::list<std::thread> helpers_;
    mutable std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable done_;
    const TBitmap* reference_ = nullptr;
    long referenceNumber_ = 0;
    TSize preparing_{0, 0};
    int preparingComparers_ = 0;
    long preparation_ = 0;
    const Work* work_ = nullptr;
    int count_ = 0;
    int next_ = 0;
    int running_ = 0;
    int workers_ = 0; // of the current round, the calling thread's included
    int joined_ = 0;
    long round_ = 0;
    bool stopping_ = false;
    std::exception_ptr failure_;
};

// How many comparers a search may run for pictures of this size with these threads, each beside
// an encoding and a decoded picture of `besideEach` bytes: no more than the threads, four, nor
// what 850 MiB holds (four at 600 x 450 in every format, one at 1600 x 1200); at least one.
int ComparersFor(TSize picture, int threads, std::int64_t besideEach);

} // namespace varnelio
