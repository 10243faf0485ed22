#include "metric/ComparisonPool.h"

#include "platform/core/FreedMemory.h"
#include "platform/core/HugePages.h"
#include "platform/core/ThreadOwned.h"

#include <algorithm>
#include <system_error>
#include <vector>

namespace varnelio {

namespace {

// Measured on this 15-core machine: four comparisons at once took as long as one (52 to 54 ms each
// at 600 x 450), eight twice as long (91 ms), the memory they stream through being the limit.
constexpr int kMostComparers = 4;
constexpr std::int64_t kComparersMemory = std::int64_t{850} << 20;
constexpr std::size_t kPage = 4096;
// No more than the heap keeps at its top (KeepFreedMemoryForReuse).
constexpr std::size_t kMostTouched = 768 << 20;

// What a comparison touches, taken from the thread's heap in pieces, touched in huge pages where
// the system gives them, and handed back for the comparer to find.
void TouchHeap(TSize picture) {
    const std::size_t bytes =
        std::min(static_cast<std::size_t>(PerceptualDistanceTouchedBytes(picture)), kMostTouched);
    std::vector<void*> pieces = TakeHeapPieces(bytes);
    for (void* piece : pieces) {
        AskForHugePages(piece, kHeapPieceBytes);
        auto* first = static_cast<volatile unsigned char*>(piece);
        for (std::size_t offset = 0; offset < kHeapPieceBytes; offset += kPage) {
            first[offset] = 0;
        }
    }
    GiveBackHeapPieces(pieces);
}

} // namespace

int ComparersFor(TSize picture, int threads, std::int64_t besideEach) {
    const std::int64_t fitting = kComparersMemory / (PerceptualDistanceBytes(picture) + besideEach);
    return static_cast<int>(
        std::max<std::int64_t>(1, std::min<std::int64_t>({threads, kMostComparers, fitting})));
}

ComparisonPool& ComparisonPool::OfThisThread() {
    return ThreadOwned<ComparisonPool>();
}

ComparisonPool::~ComparisonPool() {
    {
        const std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    for (std::thread& helper : helpers_) {
        helper.join();
    }
}

int ComparisonPool::Size() const {
    const std::lock_guard lock(mutex_);
    return static_cast<int>(helpers_.size()) + 1;
}

void ComparisonPool::Prepare(int comparers, TSize picture) {
    {
        const std::lock_guard lock(mutex_);
        preparing_ = picture;
        preparingComparers_ = comparers;
        ++preparation_;
        while (static_cast<int>(helpers_.size()) + 1 < comparers) {
            Comparer& comparer = helping_.emplace_back();
            comparer.index = static_cast<int>(helping_.size());
            try {
                helpers_.emplace_back([this, &comparer] { Help(comparer); });
            } catch (const std::system_error&) {
                helping_.pop_back(); // no thread to spare: fewer comparisons at once
                break;
            }
        }
    }
    wake_.notify_all();
}

void ComparisonPool::CompareWith(const TBitmap& reference) {
    const std::lock_guard lock(mutex_);
    reference_ = &reference;
    ++referenceNumber_;
}

void ComparisonPool::Forget() {
    // Between runs no comparer is in use.
    const std::lock_guard lock(mutex_);
    reference_ = nullptr;
    own_.distance.reset();
    for (Comparer& comparer : helping_) {
        comparer.distance.reset();
    }
}

void ComparisonPool::Run(int count, int comparers, const Work& work) {
    {
        const std::lock_guard lock(mutex_);
        work_ = &work;
        count_ = count;
        next_ = 0;
        workers_ = std::max(1, std::min(comparers, static_cast<int>(helpers_.size()) + 1));
        joined_ = 1;
        failure_ = nullptr;
        ++round_;
    }
    wake_.notify_all();
    TakeJobs(own_);
    std::unique_lock lock(mutex_);
    done_.wait(lock, [this] { return next_ >= count_ && running_ == 0; });
    work_ = nullptr;
    if (failure_) {
        std::rethrow_exception(failure_);
    }
}

void ComparisonPool::MakeReady(Comparer& comparer, TSize picture) {
    const std::int64_t pixels = std::int64_t{picture.Width} * picture.Height;
    if (pixels > std::int64_t{comparer.prepared.Width} * comparer.prepared.Height) {
        TouchHeap(picture);
        KeepHeapReady(static_cast<std::size_t>(PerceptualDistanceBytes(picture)));
        comparer.prepared = picture;
    }
}

// Jobs until none is left, each with this thread's comparer, made again for a new reference.
void ComparisonPool::TakeJobs(Comparer& comparer) {
    std::unique_lock lock(mutex_);
    while (next_ < count_) {
        const int job = next_++;
        ++running_;
        const Work& work = *work_;
        const TBitmap& reference = *reference_;
        const long number = referenceNumber_;
        lock.unlock();
        try {
            if (comparer.reference != number || !comparer.distance) {
                comparer.distance.reset();
                comparer.distance.emplace(reference);
                comparer.reference = number;
            }
            work(job, *comparer.distance);
        } catch (...) {
            lock.lock();
            if (!failure_) {
                failure_ = std::current_exception();
            }
            next_ = count_; // the jobs not started are not worth starting
            lock.unlock();
        }
        lock.lock();
        --running_;
    }
    if (next_ >= count_ && running_ == 0) {
        done_.notify_all();
    }
}

void ComparisonPool::Help(Comparer& comparer) {
    long round = 0;
    long preparation = 0;
    for (;;) {
        TSize picture{0, 0};
        {
            std::unique_lock lock(mutex_);
            wake_.wait(lock, [&] {
                return stopping_ || preparation_ != preparation || (round_ != round && joined_ < workers_);
            });
            if (stopping_) {
                return;
            }
            if (preparation_ != preparation) {
                // Only the comparers the search will use take memory for it.
                preparation = preparation_;
                if (comparer.index < preparingComparers_) {
                    picture = preparing_;
                }
            } else {
                round = round_;
                ++joined_;
            }
        }
        if (picture.Width > 0) {
            MakeReady(comparer, picture);
        } else {
            TakeJobs(comparer);
        }
    }
}

} // namespace varnelio
