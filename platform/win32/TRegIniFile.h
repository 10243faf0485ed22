#pragma once
// The user's settings in the registry: sections of named text values under a key of
// HKEY_CURRENT_USER such as "Software\QUINTRA\Varnelio", each section a subkey. The object opens
// the key, making it when it is missing, for its life: one read or one write.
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
    // A key that can be neither opened nor made is not reported: sections are then looked for,
    // and made, under HKEY_CURRENT_USER itself.
    explicit TRegIniFile(std::string keyPath);
    ~TRegIniFile();
    TRegIniFile(const TRegIniFile&) = delete;
    TRegIniFile& operator=(const TRegIniFile&) = delete;

    // The stored text (REG_SZ, or REG_EXPAND_SZ taken literally), up to its first zero character;
    // def when the section cannot be opened or the value is missing. A value that is not text
    // raises "Type de données incorrect pour '<name>'".
    std::string ReadString(const std::string& section, const std::string& name, const std::string& def) const;
    // Stores the text as REG_SZ, the section made when missing. Raises "Erreur de création de la clé
    // <section>" or "Erreur à définition des données pour '<name>'".
    void WriteString(const std::string& section, const std::string& name, const std::string& value);

    // Where the settings are: "HKEY_CURRENT_USER\<key path>".
    std::string Location() const;

private:
    std::string keyPath_;
    void* key_; // an HKEY
};

} // namespace varnelio
