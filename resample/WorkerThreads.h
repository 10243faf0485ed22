#pragma once
// The resampler's threads. Work handed to another thread runs inside a catch there, so that a
// failure on any thread (out of memory included) reaches the caller as an exception once every
// thread has been joined; work whose thread cannot be started is done by the caller instead.
//
//   RunInBands(rows, 2, 8, [&](int begin, int end) { FilterRows(begin, end); });
//
// Tests make the next thread starts, or the work of the next started threads, fail through the
// two hooks at the end.

#include <exception>
#include <functional>
#include <thread>

namespace varnelio {

// body(begin, end) over [0, count) in up to `threads` bands, each a multiple of `grain` long, one
// thread per band. Rethrows the first failure once every band is over.
void RunInBands(int count, int threads, int grain, const std::function<void(int, int)>& body);

// A thread running work(); whatever work() throws is handed to failed() on that thread. Throws
// (and starts nothing) when the system gives no thread.
std::thread StartWorker(std::function<void()> work, std::function<void(std::exception_ptr)> failed);

// The next `count` StartWorker calls throw std::system_error as when the system has no thread to
// give; or they start, and their work throws std::bad_alloc on the new thread.
void FailWorkerStartsForTest(int count);
void FailWorkersForTest(int count);

} // namespace varnelio
