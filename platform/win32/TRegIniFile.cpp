/*
 * Reads and writes text values in subkeys of one registry key, held open from constructor to
 * destructor. ReadString and WriteString each open their section under that key, pass names and
 * text as wide strings, and close the section before they judge the status.
 */
#include "platform/win32/TRegIniFile.h"

#include "platform/core/windows/WideText.h"

#include <windows.h>

namespace varnelio {

namespace {

// Every key is opened with full access, as the framework's registry class opens them: a section
// the user may only read counts as missing.
HKEY Opened(HKEY parent, const std::string& path, bool make) {
    // The caller closes the key returned; null stands for every failure, whatever its status.
    HKEY key = nullptr;
    const std::wstring name = Wide(path);
    const LSTATUS status = make ? RegCreateKeyExW(parent, name.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE,
                                                  KEY_ALL_ACCESS, nullptr, &key, nullptr)
                                : RegOpenKeyExW(parent, name.c_str(), 0, KEY_ALL_ACCESS, &key);
    return status == ERROR_SUCCESS ? key : nullptr;
}

HKEY Root(void* key) {
    return key != nullptr ? static_cast<HKEY>(key) : HKEY_CURRENT_USER;
}

} // namespace

// key_ is opened from keyPath_, which is declared first and so already holds the path moved out of
// the argument.
TRegIniFile::TRegIniFile(std::string keyPath)
    : keyPath_(std::move(keyPath)), key_(Opened(HKEY_CURRENT_USER, keyPath_, true)) {}

TRegIniFile::~TRegIniFile() {
    if (key_ != nullptr) {
        RegCloseKey(static_cast<HKEY>(key_));
    }
}

std::string TRegIniFile::ReadString(const std::string& section, const std::string& name,
                                    const std::string& def) const {
    HKEY key = Opened(Root(key_), section, false);
    if (key == nullptr) {
        return def;
    }
    const std::wstring value = Wide(name);
    DWORD type = 0;
    DWORD bytes = 0;
    // This call asks only for type and size, so data of another type is never fetched.
    LSTATUS status = RegQueryValueExW(key, value.c_str(), nullptr, &type, nullptr, &bytes);
    std::wstring text;
    // The buffer has one character more than the stored size, left zero, which ends the text even
    // if it was stored without a terminator: "abc" with its zero is 8 bytes, so 5 characters, or
    // 10 bytes, are offered.
    if (status == ERROR_SUCCESS && (type == REG_SZ || type == REG_EXPAND_SZ)) {
        // RegQueryValueExW expands nothing: an expandable text is taken as it is written.
        text.resize(bytes / sizeof(wchar_t) + 1, L'\0');
        bytes = static_cast<DWORD>(text.size() * sizeof(wchar_t));
        status = RegQueryValueExW(key, value.c_str(), nullptr, &type, reinterpret_cast<BYTE*>(text.data()),
                                  &bytes);
    }
    RegCloseKey(key);
    // Only a missing value gives def here, also when it vanishes between the two calls; any other
    // failure raises, as a wrong type does.
    if (status == ERROR_FILE_NOT_FOUND) {
        return def;
    }
    if (status != ERROR_SUCCESS || (type != REG_SZ && type != REG_EXPAND_SZ)) {
        throw ERegistryException("Type de données incorrect pour '" + name + "'");
    }
    return Utf8(text.c_str());
}

void TRegIniFile::WriteString(const std::string& section, const std::string& name, const std::string& value) {
    HKEY key = Opened(Root(key_), section, true);
    if (key == nullptr) {
        throw ERegistryException("Erreur de création de la clé " + section);
    }
    // The size passed counts the closing zero, as REG_SZ data needs: "abc" is stored as 8 bytes.
    const std::wstring text = Wide(value);
    const LSTATUS status =
        RegSetValueExW(key, Wide(name).c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                       static_cast<DWORD>((text.size() + 1) * sizeof(wchar_t)));
    RegCloseKey(key);
    if (status != ERROR_SUCCESS) {
        throw ERegistryException("Erreur à définition des données pour '" + name + "'");
    }
}

std::string TRegIniFile::Location() const {
    return "HKEY_CURRENT_USER\\" + keyPath_;
}

} // namespace varnelio
