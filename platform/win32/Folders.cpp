/*
 * Answers the program's questions about folders by asking the system, converting paths with Wide
 * on the way in and Utf8 on the way out. Failures come back as "" or false, so callers test the
 * result. FolderIsWritable builds on DirectoryExists and then tries a real file.
 */
#include "platform/win32/Folders.h"

#include "platform/core/FilePaths.h"
#include "platform/core/windows/WideText.h"

#include <windows.h>

#include <shlobj.h>

namespace varnelio {

namespace {

// CSIDL_FLAG_CREATE makes a folder that does not exist yet, so a new user profile still gets a
// path.
std::string KnownFolder(int csidl) {
    wchar_t path[MAX_PATH];
    if (SHGetFolderPathW(nullptr, csidl | CSIDL_FLAG_CREATE, nullptr, SHGFP_TYPE_CURRENT, path) != S_OK) {
        return {};
    }
    return Utf8(path);
}

} // namespace

std::string ExpandFileName(const std::string& path) {
    if (path.empty()) {
        return path;
    }
    const std::wstring wide = Wide(path);
    // The first call, given no buffer, returns the length needed; the second fills the buffer and
    // returns the length written, which cuts off the spare zeros. A failure returns 0, and the
    // path comes back unchanged.
    std::wstring full(GetFullPathNameW(wide.c_str(), 0, nullptr, nullptr) + 1, L'\0');
    full.resize(GetFullPathNameW(wide.c_str(), static_cast<DWORD>(full.size()), full.data(), nullptr));
    return full.empty() ? path : Utf8(full);
}

bool DirectoryExists(const std::string& path) {
    if (path.empty()) {
        return false;
    }
    const DWORD attributes = GetFileAttributesW(Wide(path).c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

bool FolderIsWritable(const std::string& path) {
    if (!DirectoryExists(path)) {
        return false;
    }
    // Trying is the only sure answer: access lists, read-only media and virtualisation all decide.
    const std::wstring probe =
        Wide(JoinPath(path, "varnelio-" + std::to_string(GetCurrentProcessId()) + ".tmp"));
    // CREATE_NEW refuses to touch an existing file, and closing the handle deletes the probe.
    HANDLE file = CreateFileW(probe.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                              FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        return false;
    }
    CloseHandle(file);
    return true;
}

bool IsInstalledProgramFolder(const std::string&, const std::string&) {
    return false;
}

std::string DefaultPhotoFolder() {
    return "c:\\";
}

std::string UserDataFolder() {
    return KnownFolder(CSIDL_APPDATA);
}

std::string UserCacheFolder() {
    return KnownFolder(CSIDL_LOCAL_APPDATA);
}

} // namespace varnelio
