/*
 * The Windows counterpart of the child process runner: it starts the batch with CreateProcessW,
 * its streams going to files in a private folder, and reads them once it has ended. Windows takes
 * one command line instead of a list of words, so the arguments are quoted and joined first. Here
 * pid_ holds the process handle, not an id: the constructor stores it, and Wait uses it, closes it
 * and resets it to -1.
 */
#include "tests/cli/BatchProcess.h"

#include "platform/core/windows/WideText.h"

#include <windows.h>

#include <atomic>
#include <fstream>
#include <sstream>

namespace varnelio::test {

namespace fs = std::filesystem;

namespace {

std::string Slurp(const fs::path& path) {
    // Binary mode keeps the child's bytes as written, so line ends are not translated before a
    // test compares them.
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

fs::path FreshCaptureFolder() {
    static std::atomic<int> counter{0};
    const fs::path folder =
        fs::temp_directory_path() /
        ("varnelio-process-" + std::to_string(GetCurrentProcessId()) + "-" + std::to_string(counter++));
    fs::remove_all(folder);
    fs::create_directories(folder);
    return folder;
}

// A word of the command line as the C library's parser reads it back.
std::wstring Quoted(const std::wstring& word) {
    // Backslashes are counted and held back, because their meaning depends on what follows: before
    // a quote they are doubled and one more is added to escape it, elsewhere they stay as they
    // are. One backslash followed by a quote thus becomes three backslashes and the quote.
    std::wstring quoted = L"\"";
    std::size_t backslashes = 0;
    for (const wchar_t c : word) {
        if (c == L'\\') {
            ++backslashes;
            continue;
        }
        quoted.append(c == L'"' ? backslashes * 2 + 1 : backslashes, L'\\');
        backslashes = 0;
        quoted += c;
    }
    // Backslashes at the end come just before the closing quote, so they are doubled; otherwise a
    // folder ending in one would escape that quote and swallow the next word.
    quoted.append(backslashes * 2, L'\\');
    return quoted + L"\"";
}

HANDLE Inherited(const std::wstring& path, DWORD access, DWORD disposition) {
    // The TRUE makes the handle inheritable; without it the child could not use it as a standard
    // stream.
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    return CreateFileW(path.c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit, disposition,
                       FILE_ATTRIBUTE_NORMAL, nullptr);
}

} // namespace

BatchProcess::BatchProcess(const std::vector<std::string>& arguments, const fs::path& folder,
                           const std::string& input)
    : captures_(FreshCaptureFolder()) {
    // No program path is passed separately, so the system takes it from the first word; the quotes
    // keep a path with spaces whole.
    std::wstring command = Quoted(Wide(VARNELIO_BATCH_EXE));
    for (const std::string& a : arguments) {
        command += L" " + Quoted(Wide(a));
    }
    // The header's default input is a POSIX path, so it is mapped to the Windows null device.
    const std::wstring in = input.empty() || input == "/dev/null" ? L"NUL" : Wide(input);
    STARTUPINFOW start{};
    start.cb = sizeof start;
    start.dwFlags = STARTF_USESTDHANDLES;
    start.hStdInput = Inherited(in, GENERIC_READ, OPEN_EXISTING);
    start.hStdOutput = Inherited((captures_ / "out").wstring(), GENERIC_WRITE, CREATE_ALWAYS);
    start.hStdError = Inherited((captures_ / "err").wstring(), GENERIC_WRITE, CREATE_ALWAYS);
    PROCESS_INFORMATION process{};
    // CreateProcessW may write into the command line, hence the mutable buffer. Inheritance is on
    // so that the three stream handles reach the child.
    if (CreateProcessW(nullptr, command.data(), nullptr, nullptr, TRUE, 0, nullptr, folder.wstring().c_str(),
                       &start, &process)) {
        CloseHandle(process.hThread);
        // A process handle fits in 32 bits, as Windows keeps them for 32-bit programs.
        pid_ = static_cast<pid_t>(reinterpret_cast<std::intptr_t>(process.hProcess));
    }
    // The child has its own copies by now. Closing these, whether or not it started, leaves the
    // capture files to the child alone.
    for (HANDLE handle : {start.hStdInput, start.hStdOutput, start.hStdError}) {
        CloseHandle(handle);
    }
}

// The wrappers the tests use (sh, taskset, prlimit) are POSIX programs: such a run starts nothing,
// and its tests are left out on Windows (tests/CMakeLists.txt).
BatchProcess::BatchProcess(const std::vector<std::string>&, const std::vector<std::string>&, const fs::path&,
                           const std::string&)
    : captures_(FreshCaptureFolder()) {}

BatchProcess::~BatchProcess() {
    // Also closes the process handle when the test never called Wait, and lets the child finish
    // before its files are removed.
    Wait();
    std::error_code ec;
    fs::remove_all(captures_, ec);
}

ProcessEnd BatchProcess::Wait() {
    ProcessEnd end;
    if (pid_ < 0) {
        return end;
    }
    const HANDLE process = reinterpret_cast<HANDLE>(static_cast<std::intptr_t>(pid_));
    DWORD status = 0;
    // The wait has to come first: asked about a running process, GetExitCodeProcess succeeds with
    // a placeholder instead of an exit status.
    if (WaitForSingleObject(process, INFINITE) == WAIT_OBJECT_0 && GetExitCodeProcess(process, &status)) {
        end.status = static_cast<int>(status);
    }
    CloseHandle(process);
    pid_ = -1;
    end.out = Slurp(captures_ / "out");
    end.err = Slurp(captures_ / "err");
    return end;
}

ProcessEnd RunBatchProcess(const std::vector<std::string>& arguments, const fs::path& folder,
                           const std::string& input) {
    const fs::path inputFile = FreshCaptureFolder() / "in";
    std::ofstream(inputFile, std::ios::binary) << input;
    // The temporary process object is gone at the end of this statement, and its capture folder
    // with it; only the input's folder is left to remove.
    ProcessEnd end = BatchProcess(arguments, folder, inputFile.string()).Wait();
    fs::remove_all(inputFile.parent_path());
    return end;
}

ProcessEnd RunBatchProcessUnder(const std::vector<std::string>& wrapper,
                                const std::vector<std::string>& arguments, const fs::path& folder) {
    // The constructor taking a wrapper starts nothing here, so the result is status -1 with empty
    // texts.
    return BatchProcess(wrapper, arguments, folder).Wait();
}

} // namespace varnelio::test
