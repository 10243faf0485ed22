/*
 * Redirects this process's HKEY_CURRENT_USER to a fresh key, and reads and writes values under
 * that root. The constructor fills the key before the override takes effect, and the destructor
 * lifts the override before deleting the key. The read and write functions name HKEY_CURRENT_USER
 * itself, so they reach the private key only while a PrivateRegistry lives.
 */
#include "tests/platform/win32/PrivateRegistry.h"

#include "platform/core/windows/WideText.h"

#include <atomic>
#include <stdexcept>

namespace varnelio::test {

namespace {

const wchar_t* const ShellFolders =
    L"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\User Shell Folders";

void SetFolder(HKEY folders, const wchar_t* name, const std::filesystem::path& folder) {
    std::filesystem::create_directories(folder);
    const std::wstring path = folder.wstring();
    // The size is in bytes and counts the closing null: a path of 10 characters gives (10 + 1) * 2
    // = 22.
    RegSetValueExW(folders, name, 0, REG_EXPAND_SZ, reinterpret_cast<const BYTE*>(path.c_str()),
                   static_cast<DWORD>((path.size() + 1) * sizeof(wchar_t)));
}

} // namespace

PrivateRegistry::PrivateRegistry(const std::filesystem::path& folders)
    : sendTo_(folders / "SendTo"), localAppData_(folders / "LocalAppData") {
    // The process id keeps test programs running side by side apart, and the counter the objects
    // of one process: 1234-0, then 1234-1.
    static std::atomic<int> made{0};
    name_ = L"Software\\VarnelioTests\\" + std::to_wstring(GetCurrentProcessId()) + L"-" +
            std::to_wstring(made++);
    if (RegCreateKeyExW(HKEY_CURRENT_USER, name_.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key_,
                        nullptr) != ERROR_SUCCESS) {
        throw std::runtime_error("no private registry key");
    }
    HKEY shellFolders = nullptr;
    RegCreateKeyExW(key_, ShellFolders, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &shellFolders, nullptr);
    SetFolder(shellFolders, L"SendTo", sendTo_);
    SetFolder(shellFolders, L"Local AppData", localAppData_);
    SetFolder(shellFolders, L"AppData", folders / "AppData");
    RegCloseKey(shellFolders);
    // From here on, HKEY_CURRENT_USER leads to key_, where the shell folders written above sit at
    // their usual path.
    RegOverridePredefKey(HKEY_CURRENT_USER, key_);
}

PrivateRegistry::~PrivateRegistry() {
    // This has to come first: under the override, name_ would be looked up inside the private key
    // and the tree would stay in the user's registry.
    RegOverridePredefKey(HKEY_CURRENT_USER, nullptr);
    RegCloseKey(key_);
    RegDeleteTreeW(HKEY_CURRENT_USER, name_.c_str());
}

RegistryValue ReadRegistryValue(const std::string& key, const std::string& name) {
    RegistryValue value;
    HKEY opened = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, Wide(key).c_str(), 0, KEY_QUERY_VALUE, &opened) != ERROR_SUCCESS) {
        return value;
    }
    DWORD bytes = 0;
    const std::wstring valueName = Wide(name);
    // Called without a buffer, this gives only the type and the size in bytes.
    if (RegQueryValueExW(opened, valueName.c_str(), nullptr, &value.Type, nullptr, &bytes) == ERROR_SUCCESS) {
        value.Found = true;
        // One character more than the data needs, because stored text may lack its closing null:
        // 22 bytes give 12 characters.
        std::wstring data(bytes / sizeof(wchar_t) + 1, L'\0');
        RegQueryValueExW(opened, valueName.c_str(), nullptr, nullptr, reinterpret_cast<BYTE*>(data.data()),
                         &bytes);
        if (value.Type == REG_SZ || value.Type == REG_EXPAND_SZ) {
            value.Text = data.c_str();
        }
    }
    RegCloseKey(opened);
    return value;
}

bool RegistryKeyExists(const std::string& key) {
    HKEY opened = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, Wide(key).c_str(), 0, KEY_QUERY_VALUE, &opened) != ERROR_SUCCESS) {
        return false;
    }
    RegCloseKey(opened);
    return true;
}

void WriteRegistryValue(const std::string& key, const std::string& name, DWORD type, const void* data,
                        DWORD bytes) {
    HKEY made = nullptr;
    RegCreateKeyExW(HKEY_CURRENT_USER, Wide(key).c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &made,
                    nullptr);
    RegSetValueExW(made, Wide(name).c_str(), 0, type, static_cast<const BYTE*>(data), bytes);
    RegCloseKey(made);
}

void WriteRegistryText(const std::string& key, const std::string& name, DWORD type,
                       const std::wstring& text) {
    WriteRegistryValue(key, name, type, text.c_str(),
                       static_cast<DWORD>((text.size() + 1) * sizeof(wchar_t)));
}

} // namespace varnelio::test
