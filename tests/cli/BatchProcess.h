#pragma once
// Runs the real varnelio-batch as a separate process, for what only a whole process shows: exit
// statuses, what goes to which stream, several runs at once.
//
//   BatchProcess run({"--json", "a.jpg"}, folder);     // started, in `folder`
//   ProcessEnd end = run.Wait();                       // end.status, end.out, end.err
//   ProcessEnd same = RunBatchProcess({"--json", "a.jpg"}, folder, "stdin text");
//   ProcessEnd bound = RunBatchProcessUnder({"taskset", "-c", "0"}, {"--json", "a.jpg"}, folder);

#include <filesystem>
#include <string>
#include <sys/types.h>
#include <vector>

namespace varnelio::test {

struct ProcessEnd {
    int status = -1; // the exit status, or -1 when a signal ended it
    std::string out;
    std::string err;
};

class BatchProcess {
public:
    // Standard input is `input` (a file's path), or empty when not given.
    BatchProcess(const std::vector<std::string>& arguments, const std::filesystem::path& folder,
                 const std::string& input = "/dev/null");
    // Run by another program, `wrapper` (found on the PATH), given the batch's path and arguments.
    BatchProcess(const std::vector<std::string>& wrapper, const std::vector<std::string>& arguments,
                 const std::filesystem::path& folder, const std::string& input = "/dev/null");
    BatchProcess(const BatchProcess&) = delete;
    BatchProcess& operator=(const BatchProcess&) = delete;
    ~BatchProcess();

    ProcessEnd Wait();

private:
    std::filesystem::path captures_;
    pid_t pid_ = -1;
};

// Runs it to the end with `input` as its standard input.
ProcessEnd RunBatchProcess(const std::vector<std::string>& arguments, const std::filesystem::path& folder,
                           const std::string& input = "");

// Runs it to the end under `wrapper`, standard input empty.
ProcessEnd RunBatchProcessUnder(const std::vector<std::string>& wrapper,
                                const std::vector<std::string>& arguments,
                                const std::filesystem::path& folder);

} // namespace varnelio::test
