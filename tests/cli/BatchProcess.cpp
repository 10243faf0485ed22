/*
 * Runs the batch program as a child process and gathers its exit status and both output streams.
 * The constructor spawns it with its streams sent to files in a private folder, Wait reaps it and
 * reads those files, and the destructor waits if nobody has, then deletes the folder. Files rather
 * than pipes mean the child cannot stall on a full pipe while the test does something else.
 */
#include "tests/cli/BatchProcess.h"

#include <atomic>
#include <fcntl.h>
#include <fstream>
#include <spawn.h>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>

namespace varnelio::test {

namespace fs = std::filesystem;

namespace {

std::string Slurp(const fs::path& path) {
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

// The process id keeps test programs running at the same time apart, the counter the runs within
// one. A folder left by an earlier process with the same id is emptied first.
fs::path FreshCaptureFolder() {
    static std::atomic<int> counter{0};
    const fs::path folder = fs::temp_directory_path() / ("varnelio-process-" + std::to_string(::getpid()) +
                                                         "-" + std::to_string(counter++));
    fs::remove_all(folder);
    fs::create_directories(folder);
    return folder;
}

} // namespace

BatchProcess::BatchProcess(const std::vector<std::string>& arguments, const fs::path& folder,
                           const std::string& input)
    : BatchProcess({}, arguments, folder, input) {}

BatchProcess::BatchProcess(const std::vector<std::string>& wrapper, const std::vector<std::string>& arguments,
                           const fs::path& folder, const std::string& input)
    : captures_(FreshCaptureFolder()) {
    // The pointers borrow the strings' own storage, so the vectors must outlive the spawn, as the
    // constructor's parameters do.
    std::vector<char*> argv;
    for (const std::string& w : wrapper) {
        argv.push_back(const_cast<char*>(w.c_str()));
    }
    argv.push_back(const_cast<char*>(VARNELIO_BATCH_EXE));
    for (const std::string& a : arguments) {
        argv.push_back(const_cast<char*>(a.c_str()));
    }
    argv.push_back(nullptr);
    const std::string out = (captures_ / "out").string();
    const std::string err = (captures_ / "err").string();
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The actions run in the order they are added: the files are opened before the change of
    // folder, so a relative input path is resolved from the test's own folder.
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, input.c_str(), O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0600);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0600);
    posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
    // Without a wrapper the first word is the batch's own path. If nothing starts, pid_ stays
    // negative and Wait reports status -1 with empty texts.
    if (posix_spawnp(&pid_, argv.front(), &actions, nullptr, argv.data(), environ) != 0) {
        pid_ = -1;
    }
    posix_spawn_file_actions_destroy(&actions);
}

BatchProcess::~BatchProcess() {
    // The child must have ended before its capture files go. After an earlier Wait this returns at
    // once.
    Wait();
    std::error_code ec;
    fs::remove_all(captures_, ec);
}

ProcessEnd BatchProcess::Wait() {
    ProcessEnd end;
    if (pid_ < 0) {
        return end;
    }
    int status = 0;
    if (::waitpid(pid_, &status, 0) == pid_ && WIFEXITED(status)) {
        end.status = WEXITSTATUS(status);
    }
    // A child can be reaped only once, so a second Wait returns an empty result instead of the
    // first one again.
    pid_ = -1;
    end.out = Slurp(captures_ / "out");
    end.err = Slurp(captures_ / "err");
    return end;
}

ProcessEnd RunBatchProcess(const std::vector<std::string>& arguments, const fs::path& folder,
                           const std::string& input) {
    const fs::path inputFile = FreshCaptureFolder() / "in";
    // The temporary stream is closed at the end of this statement, so the text is on disk before
    // the child opens it.
    std::ofstream(inputFile, std::ios::binary) << input;
    ProcessEnd end = BatchProcess(arguments, folder, inputFile.string()).Wait();
    fs::remove_all(inputFile.parent_path());
    return end;
}

ProcessEnd RunBatchProcessUnder(const std::vector<std::string>& wrapper,
                                const std::vector<std::string>& arguments, const fs::path& folder) {
    return BatchProcess(wrapper, arguments, folder).Wait();
}

} // namespace varnelio::test
