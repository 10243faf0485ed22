#include "platform/win32/ShellLinks.h"

#include "platform/core/windows/WideText.h"

#include <windows.h>

#include <objbase.h>
#include <shlobj.h>
#include <shobjidl.h>

namespace varnelio {

namespace {

template <class T> struct Released {
    T* object = nullptr;
    ~Released() {
        if (object != nullptr) {
            object->Release();
        }
    }
};

} // namespace

std::string GetSpecialFolderPath(int csidl) {
    LPITEMIDLIST items = nullptr;
    if (SHGetSpecialFolderLocation(nullptr, csidl, &items) != S_OK) {
        return {};
    }
    wchar_t path[MAX_PATH] = L"";
    const BOOL found = SHGetPathFromIDListW(items, path);
    CoTaskMemFree(items);
    return found ? Utf8(path) : std::string();
}

bool CreateShellLink(const std::string& target, std::string linkPath, const std::string&) {
    Released<IShellLinkW> link;
    if (CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW,
                         reinterpret_cast<void**>(&link.object)) != S_OK) {
        return false;
    }
    link.object->SetPath(Wide(target).c_str());
    Released<IPersistFile> file;
    if (link.object->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&file.object)) != S_OK) {
        return false;
    }
    if (linkPath.size() < 4 || _wcsicmp(Wide(linkPath.substr(linkPath.size() - 4)).c_str(), L".lnk") != 0) {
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
    if (link.object->GetPath(path, MAX_PATH, nullptr, SLGP_RAWPATH) != S_OK) {
        return {};
    }
    return Utf8(path);
}

} // namespace varnelio
