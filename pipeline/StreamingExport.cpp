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
#include <thread>

namespace varnelio {

namespace {

constexpr int kBatchRows = 16;
constexpr int kBatches = 6;

// The resampling side: the horizontal pass of each batch of rows into the intermediate bitmap,
// and, once the rows it reads are all in, each destination row's vertical pass.
class RowSink {
public:
    RowSink(int sourceWidth, int sourceHeight, TSize size, const TKernelEntry& kernel)
        : columns_(BuildTapLists(size.Width, sourceWidth, AxisScale(size.Width, sourceWidth), kernel.Kernel,
                                 kernel.Radius)),
          rows_(BuildTapLists(size.Height, sourceHeight, AxisScale(size.Height, sourceHeight), kernel.Kernel,
                              kernel.Radius)),
          sourceWidth_(sourceWidth) {
        intermediate_.SetSize(size.Width, sourceHeight);
        destination_.SetSize(size.Width, size.Height);
        needed_.resize(static_cast<std::size_t>(size.Height));
        int most = 0;
        for (int i = 0; i < size.Height; ++i) {
            const TTapList& list = rows_.List(i);
            for (int t = 0; t < list.Count; ++t) {
                most = std::max(most, list.Taps[static_cast<std::size_t>(t)].SourceIndex + 1);
            }
            needed_[static_cast<std::size_t>(i)] = most;
        }
        for (int y = 0; y < destination_.Height(); ++y) {
            out_.push_back(destination_.ScanLine(y));
        }
    }

    // Any thread, each with its own pass object; rows [first, first + count) of the source.
    HorizontalPass MakePass() const { return HorizontalPass(columns_, sourceWidth_); }
    void Horizontal(HorizontalPass& pass, const std::uint8_t* const* rows, int first, int count) {
        std::uint8_t* targets[kBatchRows];
        for (int i = 0; i < count; ++i) {
            targets[i] = intermediate_.ScanLine(first + i);
        }
        pass.Run(rows, targets, count);
    }

    // One thread only: the destination rows that the first `complete` source rows allow.
    void Vertical(int complete) {
        int ready = filtered_;
        while (ready < destination_.Height() && needed_[static_cast<std::size_t>(ready)] <= complete) {
            ++ready;
        }
        if (ready > filtered_) {
            RunVerticalPass(rows_, intermediate_.ScanLine(0), intermediate_.RowDistance(), destination_.Width(),
                            out_.data(), filtered_, ready);
            filtered_ = ready;
        }
    }

    const TBitmap& Destination() const { return destination_; }

private:
    AxisPlan columns_;
    AxisPlan rows_;
    int sourceWidth_;
    TBitmap intermediate_;
    TBitmap destination_;
    std::vector<int> needed_;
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
            while (true) {
                int n = -1;
                int complete = 0;
                {
                    std::unique_lock lock(mutex_);
                    changed_.wait(lock, [&] { return taken_ < decoded_ || contiguous_ == total_ || failure_; });
                    if (failure_) {
                        break;
                    }
                    complete = RowsComplete();
                    if (taken_ < decoded_) {
                        n = taken_++;
                    }
                }
                sink_.Vertical(complete);
                if (n < 0) {
                    break; // every batch done
                }
                Process(pass, n);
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
                {
                    std::unique_lock lock(mutex_);
                    // Slot n % kBatches is free once batch n - kBatches went through its pass.
                    changed_.wait(lock, [&] { return n < kBatches || done_[static_cast<std::size_t>(n - kBatches)] || failure_; });
                    if (failure_) {
                        return;
                    }
                }
                RowBatch& batch = ring_[static_cast<std::size_t>(n % kBatches)];
                batch.first = reader_.RowsRead();
                batch.count = std::min(kBatchRows, reader_.Height() - batch.first);
                reader_.ReadBgrRows(batch.rows, batch.count);
                int help = -1;
                {
                    const std::lock_guard lock(mutex_);
                    decoded_ = n + 1;
                    if (decoded_ - taken_ >= 2) {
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
                    if (taken_ < decoded_ && !failure_) {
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
    std::exception_ptr failure_;
};

} // namespace

namespace {

StreamedPhoto Convert(JpegRowReader& reader, int longSide, int quality, const TKernelEntry& kernel, int threads) {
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

StreamedPhoto ConvertJpegFileStreaming(const std::string& path, int longSide, int quality, const TKernelEntry& kernel,
                                       int threads) {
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
