#include "platform/win32/TRegIniFile.h"

#include "platform/core/windows/WideText.h"

#include <windows.h>

namespace varnelio {

TRegIniFile::TRegIniFile(std::string keyPath) : keyPath_(std::move(keyPath)) {}

std::string TRegIniFile::ReadString(const std::string& section, const std::string& name,
                                    const std::string& def) const {
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, Wide(keyPath_ + "\\" + section).c_str(), 0, KEY_QUERY_VALUE, &key) !=
        ERROR_SUCCESS) {
        return def;
    }
    const std::wstring value = Wide(name);
    DWORD type = 0;
    DWORD bytes = 0;
    LSTATUS status = RegQueryValueExW(key, value.c_str(), nullptr, &type, nullptr, &bytes);
    std::wstring text;
    if (status == ERROR_SUCCESS && (type == REG_SZ || type == REG_EXPAND_SZ)) {
        text.resize(bytes / sizeof(wchar_t) + 1, L'\0');
        bytes = static_cast<DWORD>(text.size() * sizeof(wchar_t));
        status = RegQueryValueExW(key, value.c_str(), nullptr, &type, reinterpret_cast<BYTE*>(text.data()),
                                  &bytes);
    }
    RegCloseKey(key);
    if (status == ERROR_FILE_NOT_FOUND) {
        return def;
    }
    if (status != ERROR_SUCCESS || (type != REG_SZ && type != REG_EXPAND_SZ)) {
        throw ERegistryException("Type de données incorrect pour '" + name + "'");
    }
    return Utf8(text.c_str());
}

void TRegIniFile::WriteString(const std::string& section, const std::string& name, const std::string& value) {
    HKEY key = nullptr;
    LSTATUS status = RegCreateKeyExW(HKEY_CURRENT_USER, Wide(keyPath_ + "\\" + section).c_str(), 0, nullptr,
                                     0, KEY_SET_VALUE, nullptr, &key, nullptr);
    if (status == ERROR_SUCCESS) {
        const std::wstring text = Wide(value);
        status =
            RegSetValueExW(key, Wide(name).c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                           static_cast<DWORD>((text.size() + 1) * sizeof(wchar_t)));
        RegCloseKey(key);
    }
    if (status != ERROR_SUCCESS) {
        throw ERegistryException("Erreur à définition des données pour '" + name + "'");
    }
}

std::string TRegIniFile::Location() const {
    return "HKEY_CURRENT_USER\\" + keyPath_;
}

} // namespace varnelio
