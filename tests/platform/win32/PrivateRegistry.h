#pragma once
// For the object's life, HKEY_CURRENT_USER is, for this process, a fresh key of its own
// (RegOverridePredefKey), and the user's shell folders named in it (Send To, the per-user
// application data) are folders of the test's: nothing a test does reaches the user's registry or
// shell folders. The key and its content are deleted at the end.
//
//   PrivateRegistry registry(dir.Path());
//   CreateWindow();  ...  EXPECT_TRUE(exists(registry.SendTo() / "Varnelio.lnk"));

#include <windows.h>

#include <filesystem>
#include <string>

namespace varnelio::test {

class PrivateRegistry {
public:
    explicit PrivateRegistry(const std::filesystem::path& folders);
    ~PrivateRegistry();
    PrivateRegistry(const PrivateRegistry&) = delete;
    PrivateRegistry& operator=(const PrivateRegistry&) = delete;

    const std::filesystem::path& SendTo() const { return sendTo_; }
    const std::filesystem::path& LocalAppData() const { return localAppData_; }

private:
    std::wstring name_;
    HKEY key_ = nullptr;
    std::filesystem::path sendTo_;
    std::filesystem::path localAppData_;
};

// A value as the registry holds it, under HKEY_CURRENT_USER.
struct RegistryValue {
    DWORD Type = REG_NONE;
    std::wstring Text; // for the text types
    bool Found = false;
};
RegistryValue ReadRegistryValue(const std::string& key, const std::string& name);
bool RegistryKeyExists(const std::string& key);
// Sets a value of any type (the key made as needed).
void WriteRegistryValue(const std::string& key, const std::string& name, DWORD type, const void* data,
                        DWORD bytes);
void WriteRegistryText(const std::string& key, const std::string& name, DWORD type, const std::wstring& text);

} // namespace varnelio::test
