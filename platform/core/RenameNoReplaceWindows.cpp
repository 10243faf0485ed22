/*
 * Renames a file through an open handle, with the target given relative to the folder's handle, so
 * that the check for an existing name and the rename are one system call. MoveWithoutReplacing
 * opens the file by its old name, wraps the handle in a descriptor and passes it to
 * RenameOpenFile, which also serves callers that already hold a descriptor or want to replace.
 * Failures are reported through errno.
 */
#include "platform/core/RenameNoReplace.h"

#include "platform/core/windows/PosixCalls.h"
#include "platform/core/windows/WideText.h"
#include "platform/core/windows/WindowsFiles.h"

#include <windows.h>
#include <winternl.h>

#include <vector>

namespace varnelio {

namespace {

// The layout NtSetInformationFile's FileRenameInformation (10) takes.
struct RenameInformation {
    BOOLEAN replaceIfExists;
    HANDLE rootDirectory;
    ULONG fileNameLength;
    // First character of a name that runs on past the end of the struct; fileNameLength gives its
    // extent.
    WCHAR fileName[1];
};
constexpr int kFileRenameInformation = 10;

} // namespace

void SetBetweenLinkAndUnlinkForTests(void (*)()) {
    // Windows renames in one step: nothing comes between.
}

MoveResult RenameOpenFile(int fd, int folder, const char* to, bool replace) {
    const std::wstring name = Wide(to);
    // The name must be a single component, since a separator would lead out of the folder itself.
    if (name.empty() || name.find_first_of(L"/\\") != std::wstring::npos) {
        errno = EINVAL;
        return MoveResult::Failed;
    }
    // The struct already includes padding and one character, so the name fits with room to spare.
    // No terminator is needed, because the length is passed.
    std::vector<unsigned char> buffer(sizeof(RenameInformation) + name.size() * sizeof(wchar_t));
    auto* rename = reinterpret_cast<RenameInformation*>(buffer.data());
    rename->replaceIfExists = replace ? TRUE : FALSE;
    rename->rootDirectory = reinterpret_cast<HANDLE>(HandleOfDescriptor(folder));
    // The length is in bytes: "a.jpg" has 5 characters and gives 10.
    rename->fileNameLength = static_cast<ULONG>(name.size() * sizeof(wchar_t));
    std::copy(name.begin(), name.end(), rename->fileName);
    IO_STATUS_BLOCK status{};
    const NTSTATUS result = NtSetInformationFile(reinterpret_cast<HANDLE>(HandleOfDescriptor(fd)), &status,
                                                 buffer.data(), static_cast<ULONG>(buffer.size()),
                                                 static_cast<FILE_INFORMATION_CLASS>(kFileRenameInformation));
    if (result >= 0) {
        return MoveResult::Moved;
    }
    errno = ErrnoOfStatus(result);
    return errno == EEXIST ? MoveResult::NameTaken : MoveResult::Failed;
}

MoveResult MoveWithoutReplacing(int folder, const char* from, const char* to, MoveMethod first) {
    if (first == MoveMethod::None) {
        return MoveResult::Unsupported;
    }
    // Renaming needs DELETE access to the file. FILE_OPEN_REPARSE_POINT opens a symbolic link
    // itself, so the link is renamed and not its target.
    const HandleRequest request{DELETE | FILE_READ_ATTRIBUTES, 7, FILE_OPEN, FILE_OPEN_REPARSE_POINT};
    HANDLE handle = OpenHandleAt(folder, from, request);
    if (handle == nullptr) {
        return MoveResult::Failed;
    }
    const int fd = DescriptorOfHandle(handle);
    if (fd < 0) {
        return MoveResult::Failed;
    }
    const MoveResult result = RenameOpenFile(fd, folder, to, false);
    // close may change errno, so the rename's error is kept across it.
    const int error = errno;
    ::close(fd);
    errno = error;
    return result;
}

} // namespace varnelio
