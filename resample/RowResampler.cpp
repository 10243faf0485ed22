#include "RowResampler.h"

#include "RowSink.h"
#include "WorkerThreads.h"

#include <algorithm>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <optional>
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

void ReadAndResampleOnOneThread(RowsSize source, const ReadRows& read, RowSink& sink) {
    RowBatch batch;
    AllocateBatch(batch, source.width);
    HorizontalPass pass = sink.MakePass();
    for (int first = 0; first < source.height; first += kRowBatch) {
        const int count = std::min(kRowBatch, source.height - first);
        read(batch.rows, count);
        if (!sink.SlotsFree(first, count)) {
            throw std::logic_error("intermediate ring too small");
        }
        sink.Horizontal(pass, batch.rows, first, count);
        sink.Vertical(first + count);
    }
}

// Two threads: one reads batches of rows into a ring; both take read batches through the
// horizontal pass (the reading one when it would otherwise wait, and once reading is over); the
// caller's also runs the vertical pass as rows complete. Batch n lives in slot n % kBatches.
// Reading starts first: the caller makes the passes' plans meanwhile.
class TwoThreadRun {
public:
    TwoThreadRun(RowsSize source, RowsSize destination, const TKernelEntry& kernel, const ReadRows& read,
                 SimdLevel level)
        : source_(source), destination_(destination), kernel_(kernel), level_(level), read_(read),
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
            sink_.emplace(source_, destination_, kernel_, kBatches, level_);
            {
                const std::lock_guard lock(mutex_);
                firstNeeded_ = sink_->FirstNeeded();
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
        sink_->Vertical(source_.height);
        return true;
    }

    TBitmap TakeDestination() { return sink_->TakeDestination(); }

private:
    int RowsComplete() const { return std::min(source_.height, contiguous_ * kRowBatch); }
    // With the mutex held: the reading ring's slot for batch n can be filled.
    bool SlotFree(int n) const { return n < kBatches || done_[static_cast<std::size_t>(n - kBatches)]; }
    // With the mutex held: the next batch is read and its ring rows are no longer needed.
    bool CanTake() const {
        if (!sinkReady_ || taken_ >= readBatches_) {
            return false;
        }
        const int first = taken_ * kRowBatch;
        const int count = std::min(kRowBatch, source_.height - first);
        return first + count - sink_->RingRows() <= firstNeeded_;
    }

    // The caller's thread: horizontal passes of read batches, vertical passes as rows complete.
    void Resample() {
        std::optional<HorizontalPass> pass;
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
                sink_->Vertical(complete);
                filteredUpTo = complete;
                const std::lock_guard lock(mutex_);
                firstNeeded_ = sink_->FirstNeeded();
                Changed();
            }
            if (n >= 0) {
                Process(pass, n);
            } else if (finished) {
                return;
            }
        }
    }

    void Process(std::optional<HorizontalPass>& pass, int n) {
        if (!pass) {
            pass.emplace(sink_->MakePass());
        }
        RowBatch& batch = ring_[static_cast<std::size_t>(n % kBatches)];
        sink_->Horizontal(*pass, batch.rows, batch.first, batch.count);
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
        std::optional<HorizontalPass> pass;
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
                Process(pass, help);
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
            Process(pass, n);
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
    const RowsSize destination_;
    const TKernelEntry& kernel_;
    const SimdLevel level_;
    const ReadRows& read_;
    std::optional<RowSink> sink_;
    bool sinkReady_ = false;
    const int total_;
    RowBatch ring_[kBatches];
    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<bool> done_;
    int readBatches_ = 0;
    int taken_ = 0;
    int contiguous_ = 0;
    int firstNeeded_ = 0;
    std::exception_ptr failure_;
};

} // namespace

TBitmap ResampleRows(RowsSize source, RowsSize destination, const TKernelEntry& kernel, int threads,
                     const ReadRows& read, SimdLevel level) {
    if (threads >= 2) {
        TwoThreadRun run(source, destination, kernel, read, level);
        if (run.Run()) {
            return run.TakeDestination();
        }
    }
    RowSink sink(source, destination, kernel, kBatches, level);
    ReadAndResampleOnOneThread(source, read, sink);
    return sink.TakeDestination();
}

} // namespace varnelio
