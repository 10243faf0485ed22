#include "StreamingExport.h"

#include "AxisPlan.h"
#include "Exceptions.h"
#include "HorizontalPass.h"
#include "JpegEncoder.h"
#include "JpegRowReader.h"
#include "TapLists.h"
#include "VerticalPass.h"

#include <algorithm>
#include <condition_variable>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <thread>

namespace varnelio {

namespace {

constexpr int kBatchRows = 16;
constexpr int kBatches = 6;

// The resampling side: the horizontal pass of each batch of rows into a ring of intermediate rows,
// and, once the rows it reads are all in, each destination row's vertical pass. The ring holds
// only the rows some destination row still needs, plus room for the batches in flight.
class RowSink {
public:
    RowSink(int sourceWidth, int sourceHeight, TSize size, const TKernelEntry& kernel)
        : columns_(BuildTapLists(size.Width, sourceWidth, AxisScale(size.Width, sourceWidth), kernel.Kernel,
                                 kernel.Radius)),
          rows_(BuildTapLists(size.Height, sourceHeight, AxisScale(size.Height, sourceHeight), kernel.Kernel,
                              kernel.Radius)),
          sourceWidth_(sourceWidth) {
        // Destination row i may be filtered once source rows below needed_[i] are in; rows below
        // firstNeeded_[i] are of no use to it or to any row after it.
        const std::size_t height = static_cast<std::size_t>(size.Height);
        needed_.resize(height);
        firstNeeded_.assign(height + 1, sourceHeight);
        int most = 0;
        for (int i = 0; i < size.Height; ++i) {
            const TTapList& list = rows_.List(i);
            for (int t = 0; t < list.Count; ++t) {
                most = std::max(most, list.Taps[static_cast<std::size_t>(t)].SourceIndex + 1);
            }
            needed_[static_cast<std::size_t>(i)] = most;
        }
        for (int i = size.Height - 1; i >= 0; --i) {
            int least = firstNeeded_[static_cast<std::size_t>(i) + 1];
            const TTapList& list = rows_.List(i);
            for (int t = 0; t < list.Count; ++t) {
                least = std::min(least, list.Taps[static_cast<std::size_t>(t)].SourceIndex);
            }
            firstNeeded_[static_cast<std::size_t>(i)] = least;
        }
        int window = 0;
        for (std::size_t i = 0; i < height; ++i) {
            window = std::max(window, needed_[i] - firstNeeded_[i]);
        }
        ringRows_ = std::min(sourceHeight, window + (kBatches + 2) * kBatchRows);
        ring_.SetSize(size.Width, ringRows_);
        table_.assign(static_cast<std::size_t>(sourceHeight), nullptr);
        destination_.SetSize(size.Width, size.Height);
        for (int y = 0; y < destination_.Height(); ++y) {
            out_.push_back(destination_.ScanLine(y));
        }
    }

    // Any thread, each with its own pass object; rows [first, first + count) of the source, once
    // SlotsFree says their ring rows are no longer needed.
    HorizontalPass MakePass() const { return HorizontalPass(columns_, sourceWidth_); }
    void Horizontal(HorizontalPass& pass, const std::uint8_t* const* rows, int first, int count) {
        std::uint8_t* targets[kBatchRows];
        for (int i = 0; i < count; ++i) {
            targets[i] = ring_.ScanLine((first + i) % ringRows_);
            table_[static_cast<std::size_t>(first + i)] = targets[i];
        }
        pass.Run(rows, targets, count);
    }
    bool SlotsFree(int first, int count) const { return first + count - ringRows_ <= FirstNeeded(); }
    int RingRows() const { return ringRows_; }

    // One thread only: the destination rows that the first `complete` source rows allow.
    void Vertical(int complete) {
        int ready = filtered_;
        while (ready < destination_.Height() && needed_[static_cast<std::size_t>(ready)] <= complete) {
            ++ready;
        }
        if (ready > filtered_) {
            RunVerticalPass(rows_, table_.data(), destination_.Width(), out_.data(), filtered_, ready);
            filtered_ = ready;
        }
    }
    // The first source row that a destination row not yet filtered still reads.
    int FirstNeeded() const { return firstNeeded_[static_cast<std::size_t>(filtered_)]; }

    const TBitmap& Destination() const { return destination_; }

private:
    AxisPlan columns_;
    AxisPlan rows_;
    int sourceWidth_;
    int ringRows_ = 0;
    TBitmap ring_;
    std::vector<const std::uint8_t*> table_;
    TBitmap destination_;
    std::vector<int> needed_;
    std::vector<int> firstNeeded_;
    std::vector<std::uint8_t*> out_;
    int filtered_ = 0;
};

struct RowBatch {
    std::vector<std::uint8_t> storage;
    std::uint8_t* rows[kBatchRows];
    int first = 0;
    int count = 0;
};

void AllocateBatch(RowBatch& batch, int width) {
    batch.storage.resize(static_cast<std::size_t>(kBatchRows) * width * 3);
    for (int i = 0; i < kBatchRows; ++i) {
        batch.rows[i] = batch.storage.data() + static_cast<std::size_t>(i) * width * 3;
    }
}

void DecodeAndResampleOnOneThread(JpegRowReader& reader, RowSink& sink) {
    RowBatch batch;
    AllocateBatch(batch, reader.Width());
    HorizontalPass pass = sink.MakePass();
    while (reader.RowsRead() < reader.Height()) {
        const int first = reader.RowsRead();
        const int count = std::min(kBatchRows, reader.Height() - first);
        reader.ReadBgrRows(batch.rows, count);
        if (!sink.SlotsFree(first, count)) {
            throw std::logic_error("intermediate ring too small");
        }
        sink.Horizontal(pass, batch.rows, first, count);
        sink.Vertical(first + count);
    }
}

// Two threads: one decodes batches of rows into a ring; both take decoded batches through the
// horizontal pass (the decoding one when it is ahead or done); the other also runs the vertical
// pass as rows complete. Batch n lives in slot n % kBatches.
class TwoThreadRun {
public:
    TwoThreadRun(JpegRowReader& reader, RowSink& sink)
        : reader_(reader), sink_(sink), total_((reader.Height() + kBatchRows - 1) / kBatchRows) {
        for (RowBatch& batch : ring_) {
            AllocateBatch(batch, reader.Width());
        }
        done_.assign(static_cast<std::size_t>(total_), false);
    }

    void Run() {
        std::thread decoder([this] { Decode(); });
        try {
            HorizontalPass pass = sink_.MakePass();
            int filteredUpTo = 0;
            while (true) {
                int n = -1;
                int complete = 0;
                bool finished = false;
                {
                    std::unique_lock lock(mutex_);
                    changed_.wait(lock, [&] {
                        return failure_ || RowsComplete() > filteredUpTo || CanTake() ||
                               contiguous_ == total_;
                    });
                    if (failure_) {
                        break;
                    }
                    complete = RowsComplete();
                    finished = contiguous_ == total_;
                    if (CanTake()) {
                        n = taken_++;
                    }
                }
                if (complete > filteredUpTo) {
                    sink_.Vertical(complete);
                    filteredUpTo = complete;
                    const std::lock_guard lock(mutex_);
                    firstNeeded_ = sink_.FirstNeeded();
                    changed_.notify_all();
                }
                if (n >= 0) {
                    Process(pass, n);
                } else if (finished) {
                    break;
                }
            }
        } catch (...) {
            Fail(std::current_exception());
        }
        decoder.join();
        if (failure_) {
            std::rethrow_exception(failure_);
        }
        sink_.Vertical(reader_.Height());
    }

private:
    int RowsComplete() const { return std::min(reader_.Height(), contiguous_ * kBatchRows); }
    // With the mutex held: the decoding ring's slot for batch n can be filled.
    bool SlotFree(int n) const { return n < kBatches || done_[static_cast<std::size_t>(n - kBatches)]; }
    // With the mutex held: the next batch is decoded and its ring rows are no longer needed.
    bool CanTake() const {
        if (taken_ >= decoded_) {
            return false;
        }
        const int first = taken_ * kBatchRows;
        const int count = std::min(kBatchRows, reader_.Height() - first);
        return first + count - sink_.RingRows() <= firstNeeded_;
    }

    void Process(HorizontalPass& pass, int n) {
        RowBatch& batch = ring_[static_cast<std::size_t>(n % kBatches)];
        sink_.Horizontal(pass, batch.rows, batch.first, batch.count);
        const std::lock_guard lock(mutex_);
        done_[static_cast<std::size_t>(n)] = true;
        while (contiguous_ < total_ && done_[static_cast<std::size_t>(contiguous_)]) {
            ++contiguous_;
        }
        changed_.notify_all();
    }

    // The decoding thread; helps with the horizontal pass when two batches wait or when decoding
    // is over.
    void Decode() {
        try {
            HorizontalPass pass = sink_.MakePass();
            for (int n = 0; n < total_; ++n) {
                // Slot n % kBatches is free once batch n - kBatches went through its pass; until
                // then, rather than wait, take a batch through the pass when one is ready.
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
                batch.first = reader_.RowsRead();
                batch.count = std::min(kBatchRows, reader_.Height() - batch.first);
                reader_.ReadBgrRows(batch.rows, batch.count);
                int help = -1;
                {
                    const std::lock_guard lock(mutex_);
                    decoded_ = n + 1;
                    if (decoded_ - taken_ >= 2 && CanTake()) {
                        help = taken_++;
                    }
                    changed_.notify_all();
                }
                if (help >= 0) {
                    Process(pass, help);
                }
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
        } catch (...) {
            Fail(std::current_exception());
        }
    }

    void Fail(std::exception_ptr failure) {
        const std::lock_guard lock(mutex_);
        if (!failure_) {
            failure_ = failure;
        }
        changed_.notify_all();
    }

    JpegRowReader& reader_;
    RowSink& sink_;
    const int total_;
    RowBatch ring_[kBatches];
    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<bool> done_;
    int decoded_ = 0;
    int taken_ = 0;
    int contiguous_ = 0;
    int firstNeeded_ = 0;
    std::exception_ptr failure_;
};

} // namespace

namespace {

StreamedPhoto Convert(JpegRowReader& reader, int longSide, int quality, const TKernelEntry& kernel,
                      int threads) {
    StreamedPhoto result;
    result.before = {reader.Width(), reader.Height()};
    result.after = OutputSize(reader.Width(), reader.Height(), longSide);
    RowSink sink(reader.Width(), reader.Height(), result.after, kernel);
    if (threads >= 2) {
        TwoThreadRun(reader, sink).Run();
    } else {
        DecodeAndResampleOnOneThread(reader, sink);
    }
    reader.Finish();
    result.jpeg = EncodeJpeg(sink.Destination(), quality);
    return result;
}

struct FileCloser {
    void operator()(std::FILE* file) const noexcept { std::fclose(file); }
};

} // namespace

StreamedPhoto ConvertJpegStreaming(std::span<const std::uint8_t> photo, int longSide, int quality,
                                   const TKernelEntry& kernel, int threads) {
    JpegRowReader reader(photo);
    return Convert(reader, longSide, quality, kernel, threads);
}

StreamedPhoto ConvertJpegFileStreaming(const std::string& path, int longSide, int quality,
                                       const TKernelEntry& kernel, int threads) {
    std::error_code ec;
    std::unique_ptr<std::FILE, FileCloser> file(
        std::filesystem::is_directory(path, ec) ? nullptr : std::fopen(path.c_str(), "rb"));
    if (!file) {
        throw EFOpenError(path);
    }
    JpegRowReader reader(file.get());
    return Convert(reader, longSide, quality, kernel, threads);
}

} // namespace varnelio
