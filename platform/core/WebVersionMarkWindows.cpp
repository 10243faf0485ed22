#include "platform/core/WebVersionMark.h"

#include "platform/core/windows/PosixCalls.h"

#include <windows.h>
#include <winternl.h>

#include <string>

namespace varnelio {

namespace {

// An alternate data stream of the file, where the volume keeps them (NTFS); FAT and exFAT keep
// none, and the name rule alone applies there, as on Linux without extended attributes.
constexpr const char* kStream = ":varnelio.web-version";

bool KeepsStreams(HANDLE file) {
    DWORD flags = 0;
    return GetVolumeInformationByHandleW(file, nullptr, 0, nullptr, nullptr, &flags, nullptr, 0) &&
           (flags & FILE_NAMED_STREAMS) != 0;
}

} // namespace

void MarkAsWebVersion(int fd) {
    const HANDLE file = reinterpret_cast<HANDLE>(HandleOfDescriptor(fd));
    if (file == INVALID_HANDLE_VALUE || !KeepsStreams(file)) {
        return;
    }
    // The stream is named relative to the open file itself, whatever name it has yet.
    const HandleRequest request{FILE_GENERIC_WRITE, FILE_SHARE_READ, FILE_OVERWRITE_IF,
                                FILE_NON_DIRECTORY_FILE};
    if (HANDLE stream = OpenHandleAt(fd, kStream, request)) {
        DWORD written = 0;
        WriteFile(stream, "1", 1, &written, nullptr);
        CloseHandle(stream);
    }
}

bool IsMarkedWebVersion(int folder, const char* name) {
    const std::string stream = std::string(name) + kStream;
    const HandleRequest request{FILE_READ_ATTRIBUTES, 7, FILE_OPEN, FILE_NON_DIRECTORY_FILE};
    HANDLE handle = OpenHandleAt(folder, stream.c_str(), request);
    if (handle == nullptr) {
        return false;
    }
    CloseHandle(handle);
    return true;
}

} // namespace varnelio
