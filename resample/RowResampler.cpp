#include "resample/RowResampler.h"

#include "platform/core/HandoverLock.h"
#include "resample/RowSink.h"
#include "resample/WorkerThreads.h"

#include <algorithm>
#include <exception>
#include <memory>
#include <mutex>
#include <span>
#include <stdexcept>

namespace varnelio {

namespace {

// Batches of read rows that may wait for their horizontal pass: the resampling side keeps up with
// reading, and each batch's memory is touched first on the reading thread's path.
constexpr int kBatches = 3;

struct RowBatch {
    std::vector<std::uint8_t> storage;
    std::uint8_t* rows[kRowBatch];
    int first = 0;
    int count = 0;
};

void AllocateBatch(RowBatch& batch, int width) {
    batch.storage.resize(static_cast<std::size_t>(kRowBatch) * width * 3);
    for (int i = 0; i < kRowBatch; ++i) {
        batch.rows[i] = batch.storage.data() + static_cast<std::size_t>(i) * width * 3;
    }
}

using Sinks = std::vector<std::unique_ptr<RowSink>>;

Sinks MakeSinks(RowsSize source, std::span<const RowsTarget> targets, std::span<const TakeRows> takers,
                const TKernelEntry& kernel, SimdLevel level) {
    Sinks sinks;
    for (std::size_t i = 0; i < targets.size(); ++i) {
        sinks.push_back(std::make_unique<RowSink>(source, targets[i], kernel, kBatches, level,
                                                  i < takers.size() ? takers[i] : TakeRows()));
    }
    return sinks;
}

std::vector<TBitmap> TakeDestinations(Sinks& sinks) {
    std::vector<TBitmap> destinations;
    for (const std::unique_ptr<RowSink>& sink : sinks) {
        destinations.push_back(sink->TakeDestination());
    }
    return destinations;
}

void ReadAndResampleOnOneThread(RowsSize source, const ReadRows& read, Sinks& sinks) {
    RowBatch batch;
    AllocateBatch(batch, source.width);
    std::vector<HorizontalPass> passes;
    for (const std::unique_ptr<RowSink>& sink : sinks) {
        passes.push_back(sink->MakePass());
    }
    for (int first = 0; first < source.height; first += kRowBatch) {
        const int count = std::min(kRowBatch, source.height - first);
        read(batch.rows, count);
        for (std::size_t i = 0; i < sinks.size(); ++i) {
            if (!sinks[i]->SlotsFree(first, count)) {
                throw std::logic_error("intermediate ring too small");
            }
            sinks[i]->Horizontal(passes[i], batch.rows, first, count);
            sinks[i]->Vertical(first + count);
        }
    }
}

// Two threads: one reads batches of rows into a ring; both take read batches through the
// horizontal pass (the reading one when it would otherwise wait, and once reading is over); the
// caller's also runs the vertical pass as rows complete. Batch n lives in slot n % kBatches.
// Reading starts first: the caller makes the passes' plans meanwhile.
class TwoThreadRun {
public:
    TwoThreadRun(RowsSize source, std::span<const RowsTarget> targets, std::span<const TakeRows> takers,
                 const TKernelEntry& kernel, const ReadRows& read, SimdLevel level)
        : source_(source), targets_(targets), takers_(takers), kernel_(kernel), level_(level), read_(read),
          total_((source.height + kRowBatch - 1) / kRowBatch) {
        done_.assign(static_cast<std::size_t>(total_), false);
    }

    // False when no second thread could be started (nothing was done then).
    bool Run() {
        std::thread reader;
        try {
            reader = StartWorker([this] { Read(); }, [this](std::exception_ptr e) { Fail(std::move(e)); });
        } catch (...) {
            return false;
        }
        try {
            Sinks sinks = MakeSinks(source_, targets_, takers_, kernel_, level_);
            {
                const std::lock_guard lock(mutex_);
                sinks_ = std::move(sinks);
                for (const std::unique_ptr<RowSink>& sink : sinks_) {
                    firstNeeded_.push_back(sink->FirstNeeded());
                }
                sinkReady_ = true;
                Changed();
            }
            Resample();
        } catch (...) {
            Fail(std::current_exception());
        }
        reader.join();
        if (failure_) {
            std::rethrow_exception(failure_);
        }
        for (const std::unique_ptr<RowSink>& sink : sinks_) {
            sink->Vertical(source_.height);
        }
        return true;
    }

    std::vector<TBitmap> TakeDestinations() { return varnelio::TakeDestinations(sinks_); }

private:
    int RowsComplete() const { return std::min(source_.height, contiguous_ * kRowBatch); }
    // With the mutex held: the reading ring's slot for batch n can be filled.
    bool SlotFree(int n) const { return n < kBatches || done_[static_cast<std::size_t>(n - kBatches)]; }
    // With the mutex held: the next batch is read and its ring rows are no longer needed by any
    // size.
    bool CanTake() const {
        if (!sinkReady_ || taken_ >= readBatches_) {
            return false;
        }
        const int first = taken_ * kRowBatch;
        const int count = std::min(kRowBatch, source_.height - first);
        for (std::size_t i = 0; i < sinks_.size(); ++i) {
            if (!sinks_[i]->SlotsFreeWhile(first, count, firstNeeded_[i])) {
                return false;
            }
        }
        return true;
    }

    // The caller's thread: horizontal passes of read batches, vertical passes as rows complete.
    void Resample() {
        std::vector<HorizontalPass> passes;
        int filteredUpTo = 0;
        while (true) {
            int n = -1;
            int complete = 0;
            bool finished = false;
            {
                std::unique_lock lock(mutex_);
                changed_.wait(lock, [&] {
                    return failure_ || RowsComplete() > filteredUpTo || CanTake() || contiguous_ == total_;
                });
                if (failure_) {
                    return;
                }
                complete = RowsComplete();
                finished = contiguous_ == total_;
                if (CanTake()) {
                    n = taken_++;
                }
            }
            if (complete > filteredUpTo) {
                for (const std::unique_ptr<RowSink>& sink : sinks_) {
                    sink->Vertical(complete);
                }
                filteredUpTo = complete;
                const std::lock_guard lock(mutex_);
                for (std::size_t i = 0; i < sinks_.size(); ++i) {
                    firstNeeded_[i] = sinks_[i]->FirstNeeded();
                }
                Changed();
            }
            if (n >= 0) {
                Process(passes, n);
            } else if (finished) {
                return;
            }
        }
    }

    // The batch through every size's horizontal pass; each thread has its own passes.
    void Process(std::vector<HorizontalPass>& passes, int n) {
        if (passes.empty()) {
            for (const std::unique_ptr<RowSink>& sink : sinks_) {
                passes.push_back(sink->MakePass());
            }
        }
        RowBatch& batch = ring_[static_cast<std::size_t>(n % kBatches)];
        for (std::size_t i = 0; i < sinks_.size(); ++i) {
            sinks_[i]->Horizontal(passes[i], batch.rows, batch.first, batch.count);
        }
        const std::lock_guard lock(mutex_);
        done_[static_cast<std::size_t>(n)] = true;
        while (contiguous_ < total_ && done_[static_cast<std::size_t>(contiguous_)]) {
            ++contiguous_;
        }
        Changed();
    }

    // The reading thread; helps with the horizontal pass rather than wait for a free slot, and once
    // reading is over. Otherwise it only reads: it is the one that sets the pace.
    void Read() {
        std::vector<HorizontalPass> passes;
        for (int n = 0; n < total_; ++n) {
            // Slot n % kBatches is free once batch n - kBatches went through its pass; until then,
            // rather than wait, take a batch through the pass when one is ready.
            while (true) {
                int help = -1;
                {
                    std::unique_lock lock(mutex_);
                    changed_.wait(lock, [&] { return failure_ || SlotFree(n) || CanTake(); });
                    if (failure_) {
                        return;
                    }
                    if (SlotFree(n)) {
                        break;
                    }
                    help = taken_++;
                }
                Process(passes, help);
            }
            RowBatch& batch = ring_[static_cast<std::size_t>(n % kBatches)];
            if (n < kBatches) {
                AllocateBatch(batch, source_.width);
            }
            batch.first = n * kRowBatch;
            batch.count = std::min(kRowBatch, source_.height - batch.first);
            read_(batch.rows, batch.count);
            const std::lock_guard lock(mutex_);
            readBatches_ = n + 1;
            Changed();
        }
        while (true) {
            int n = -1;
            {
                const std::lock_guard lock(mutex_);
                if (!failure_ && CanTake()) {
                    n = taken_++;
                }
            }
            if (n < 0) {
                return;
            }
            Process(passes, n);
        }
    }

    void Fail(std::exception_ptr failure) {
        const std::lock_guard lock(mutex_);
        if (!failure_) {
            failure_ = std::move(failure);
        }
        Changed();
    }

    // With the mutex held, after any change the other thread may wait for.
    void Changed() { changed_.notify_all(); }

    const RowsSize source_;
    const std::span<const RowsTarget> targets_;
    const std::span<const TakeRows> takers_;
    const TKernelEntry& kernel_;
    const SimdLevel level_;
    const ReadRows& read_;
    Sinks sinks_;
    bool sinkReady_ = false;
    const int total_;
    RowBatch ring_[kBatches];
    HandoverMutex mutex_;
    HandoverCondition changed_;
    std::vector<bool> done_;
    int readBatches_ = 0;
    int taken_ = 0;
    int contiguous_ = 0;
    std::vector<int> firstNeeded_; // per size
    std::exception_ptr failure_;
};

} // namespace

std::vector<TBitmap> ResampleRowsToSizes(RowsSize source, std::span<const RowsTarget> targets,
                                         std::span<const TakeRows> takers, const TKernelEntry& kernel,
                                         int threads, const ReadRows& read, SimdLevel level) {
    for (const RowsTarget& target : targets) {
        WindowWithin(source, target.window);
    }
    if (threads >= 2) {
        TwoThreadRun run(source, targets, takers, kernel, read, level);
        if (run.Run()) {
            return run.TakeDestinations();
        }
    }
    Sinks sinks = MakeSinks(source, targets, takers, kernel, level);
    ReadAndResampleOnOneThread(source, read, sinks);
    return TakeDestinations(sinks);
}

std::vector<TBitmap> ResampleRowsToSizes(RowsSize source, std::span<const RowsSize> destinations,
                                         const TKernelEntry& kernel, int threads, const ReadRows& read,
                                         SimdLevel level) {
    std::vector<RowsTarget> targets;
    for (const RowsSize destination : destinations) {
        targets.push_back({destination, {}});
    }
    return ResampleRowsToSizes(source, targets, {}, kernel, threads, read, level);
}

TBitmap ResampleRows(RowsSize source, RowsSize destination, const TKernelEntry& kernel, int threads,
                     const ReadRows& read, SimdLevel level) {
    return std::move(
        ResampleRowsToSizes(source, std::span(&destination, 1), kernel, threads, read, level)[0]);
}

} // namespace varnelio
