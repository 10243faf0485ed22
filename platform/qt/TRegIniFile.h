#pragma once
// The user's settings as sections of named text values under a key path such as
// "Software\QUINTRA\Varnelio". Each object opens the settings for one read or one write.
//
//   TRegIniFile settings("Software\\QUINTRA\\Varnelio");
//   std::string folder = settings.ReadString("Options", "CheminImagesPerso", DefaultPhotoFolder());
//
// The part of the key path after "Software\" names an INI file in the user's configuration folder:
// $XDG_CONFIG_HOME/QUINTRA/Varnelio.conf, one [section] per section. (The registry that holds
// these values on Windows comes with a Windows build.)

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
    // Stores the text, replacing whatever the value held. A failure to store raises
    // "Erreur à définition des données pour '<name>'".
    void WriteString(const std::string& section, const std::string& name, const std::string& value);

    // The file that holds the settings of the key path.
    std::string Location() const;

private:
    std::string keyPath_;
};

} // namespace varnelio
