#pragma once
// The user's settings in the registry: sections of named text values under a key of
// HKEY_CURRENT_USER such as "Software\QUINTRA\Varnelio", each section a subkey. Each object opens
// the key for one read or one write.
//
//   TRegIniFile settings("Software\\QUINTRA\\Varnelio");
//   std::string folder = settings.ReadString("Options", "CheminImagesPerso", DefaultPhotoFolder());

#include "platform/core/Exceptions.h"

#include <string>

namespace varnelio {

class ERegistryException : public Exception {
public:
    using Exception::Exception;
};

class TRegIniFile {
public:
    explicit TRegIniFile(std::string keyPath);

    // The stored text, or def when the section or the value is missing. A value that is not text
    // raises "Type de données incorrect pour '<name>'".
    std::string ReadString(const std::string& section, const std::string& name, const std::string& def) const;
    // Stores the text (REG_SZ). A failure raises "Erreur à définition des données pour '<name>'".
    void WriteString(const std::string& section, const std::string& name, const std::string& value);

    // Where the settings are: "HKEY_CURRENT_USER\<key path>".
    std::string Location() const;

private:
    std::string keyPath_;
};

} // namespace varnelio
