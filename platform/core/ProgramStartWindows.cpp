#include "platform/core/ProgramStart.h"

#include "platform/core/windows/WideText.h"

#include <fcntl.h>
#include <io.h>
#include <windows.h>

// The C library's own parse of the UTF-16 command line, as a wmain program gets it; shell32's
// CommandLineToArgvW would load the shell and the window system at every start.
extern "C" int __wgetmainargs(int* argc, wchar_t*** argv, wchar_t*** environment, int expandWildcards,
                              int* startInfo);

namespace varnelio {

ProgramStart::ProgramStart(int, char**) {
    int count = 0;
    wchar_t** words = nullptr;
    wchar_t** environment = nullptr;
    int startInfo = 0;
    if (__wgetmainargs(&count, &words, &environment, 0, &startInfo) == 0 && words != nullptr) {
        for (int i = 0; i < count; ++i) {
            arguments_.push_back(Utf8(words[i]));
        }
    }
    Point();
    SetConsoleOutputCP(CP_UTF8);
    for (const int fd : {0, 1, 2}) {
        _setmode(fd, _O_BINARY);
    }
    outputClosed_ = GetStdHandle(STD_OUTPUT_HANDLE) == nullptr;
}

} // namespace varnelio
