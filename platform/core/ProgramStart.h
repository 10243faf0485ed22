#pragma once
// What a command-line program sets up before anything else, and its arguments in UTF-8.
//
//   const ProgramStart start(argc, argv);
//   if (start.outputClosed) ...                       // standard output was closed
//   Parse(start.argc(), start.argv());
//
// On POSIX: a closed pipe shows as a failed write (SIGPIPE ignored); a standard descriptor left
// closed is held by /dev/null, so that no file the program opens takes its place; the open-file
// limit is raised to its hard limit, for deep folder walks. On Windows: the arguments come from
// the UTF-16 command line; the console shows UTF-8 text; standard input and output carry bytes
// unchanged.

#include <string>
#include <vector>

namespace varnelio {

class ProgramStart {
public:
    ProgramStart(int argc, char** argv);
    ProgramStart(const ProgramStart&) = delete;
    ProgramStart& operator=(const ProgramStart&) = delete;

    int argc() const { return static_cast<int>(arguments_.size()); }
    const char* const* argv() const { return pointers_.data(); }
    // Standard output was closed when the program started.
    bool outputClosed() const { return outputClosed_; }

private:
    void Point() {
        for (const std::string& argument : arguments_) {
            pointers_.push_back(argument.c_str());
        }
        pointers_.push_back(nullptr);
    }

    std::vector<std::string> arguments_;
    std::vector<const char*> pointers_; // into arguments_, then null
    bool outputClosed_ = false;
};

} // namespace varnelio
