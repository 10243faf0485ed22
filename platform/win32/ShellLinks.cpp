/*
 * Finds special folders and writes and reads shell links through COM. Both link functions create a
 * shell link object, then ask it for IPersistFile to save or load the .lnk file. CreateShellLink
 * throws when the object or an interface is missing and returns false when saving fails;
 * ShellLinkTarget answers each failure with "". COM must already be initialised on the calling
 * thread.
 */
#include "platform/win32/ShellLinks.h"

#include "platform/core/FilePaths.h"
#include "platform/core/windows/WideText.h"

#include <windows.h>

#include <objbase.h>
#include <shlobj.h>
#include <shobjidl.h>

#include <cstdio>

namespace varnelio {

namespace {

// Holds one COM reference and releases it on every way out, exceptions and early returns included.
// It has no copy handling, so copying one would release the same reference twice.
template <class T> struct Released {
    T* object = nullptr;
    ~Released() {
        if (object != nullptr) {
            object->Release();
        }
    }
};

// The extension is the text from the last "." that no "\" or ":" follows.
bool HasLinkExtension(const std::string& path) {
    const auto dot = path.rfind('.');
    // In "c:\a.b\Varnelio" a "\" follows the last ".", so that dot belongs to the folder and the
    // file has no extension.
    if (dot == std::string::npos || path.find_first_of("\\:", dot) != std::string::npos) {
        return false;
    }
    return LowerCaseAscii(path.substr(dot)) == ".lnk";
}

// The system's words for a COM failure, or the code itself when it has none.
std::string OleErrorText(HRESULT code) {
    wchar_t* text = nullptr;
    // The system allocates the text, so it goes back through LocalFree; on failure the pointer
    // stays null, which LocalFree accepts.
    const DWORD length = FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
        static_cast<DWORD>(code), 0, reinterpret_cast<LPWSTR>(&text), 0, nullptr);
    std::string message = length != 0 ? Utf8(std::wstring_view(text, length)) : std::string();
    LocalFree(text);
    // System messages end in a line break, which would spoil the text inside an error message.
    while (!message.empty() && (message.back() == '\n' || message.back() == '\r' || message.back() == ' ')) {
        message.pop_back();
    }
    if (message.empty()) {
        // Eight hex digits and the closing zero: E_NOINTERFACE would read "Erreur OLE 80004002".
        char hex[9];
        std::snprintf(hex, sizeof hex, "%.8lx", static_cast<unsigned long>(code));
        message = std::string("Erreur OLE ") + hex;
    }
    return message;
}

} // namespace

std::string GetSpecialFolderPath(int csidl) {
    LPITEMIDLIST items = nullptr;
    if (SHGetSpecialFolderLocation(nullptr, csidl, &items) != S_OK) {
        return {};
    }
    wchar_t path[MAX_PATH] = L"";
    // Virtual folders have an item list but no path in the file system, and give "". The list is
    // the caller's to free either way.
    const BOOL found = SHGetPathFromIDListW(items, path);
    CoTaskMemFree(items);
    return found ? Utf8(path) : std::string();
}

bool CreateShellLink(const std::string& target, std::string linkPath, const std::string&) {
    Released<IUnknown> object;
    const HRESULT made =
        CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER | CLSCTX_LOCAL_SERVER, IID_IUnknown,
                         reinterpret_cast<void**>(&object.object));
    if (FAILED(made)) {
        throw EOleSysError(OleErrorText(made));
    }
    Released<IShellLinkW> link;
    if (object.object->QueryInterface(IID_IShellLinkW, reinterpret_cast<void**>(&link.object)) != S_OK) {
        throw EOleSysError("Interface non supportée");
    }
    // As the shell's own shortcuts: no description, shown normally; what these say is not looked at.
    link.object->SetDescription(L"");
    link.object->SetPath(Wide(target).c_str());
    link.object->SetShowCmd(SW_SHOW);
    Released<IPersistFile> file;
    if (link.object->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&file.object)) != S_OK) {
        throw EOleSysError("Interface non supportée");
    }
    // "Varnelio 1.2" has the extension ".2" and becomes "Varnelio 1.2.lnk", while "Varnelio.LNK"
    // stays as it is.
    if (!HasLinkExtension(linkPath)) {
        linkPath += ".lnk";
    }
    return file.object->Save(Wide(linkPath).c_str(), TRUE) == S_OK;
}

std::string ShellLinkTarget(const std::string& linkFile) {
    Released<IShellLinkW> link;
    if (CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW,
                         reinterpret_cast<void**>(&link.object)) != S_OK) {
        return {};
    }
    Released<IPersistFile> file;
    if (link.object->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&file.object)) != S_OK ||
        file.object->Load(Wide(linkFile).c_str(), STGM_READ) != S_OK) {
        return {};
    }
    wchar_t path[MAX_PATH] = L"";
    // SLGP_RAWPATH gives the path as stored, so environment variables in it are not expanded. A
    // link that holds no path answers something other than S_OK.
    if (link.object->GetPath(path, MAX_PATH, nullptr, SLGP_RAWPATH) != S_OK) {
        return {};
    }
    return Utf8(path);
}

} // namespace varnelio
