/*
 * Maps a registry-style key path to a settings file and reads or writes one text value at a time
 * through a short-lived QSettings. Both directions work out the location and turn away special
 * files before QSettings touches them: a read then gives the default, a write raises.
 */
#include "platform/qt/TRegIniFile.h"

#include <QSettings>
#include <QStandardPaths>
#include <QStringList>

#include <filesystem>

namespace varnelio {

namespace {

// The slash makes the section a QSettings group, which the INI file shows as [section].
QString Key(const std::string& section, const std::string& name) {
    return QString::fromStdString(section) + QLatin1Char('/') + QString::fromStdString(name);
}

// A FIFO, a device or a folder where the settings file belongs: reading it could wait forever or
// never end, and writing it would not store anything.
bool IsSpecialFile(const std::string& path) {
    // The error_code form does not throw. A missing file or a failed status counts as not
    // existing, so it is not special and QSettings deals with it.
    std::error_code error;
    const std::filesystem::file_status status = std::filesystem::status(path, error);
    return std::filesystem::exists(status) && !std::filesystem::is_regular_file(status);
}

} // namespace

TRegIniFile::TRegIniFile(std::string keyPath) : keyPath_(std::move(keyPath)) {}

std::string TRegIniFile::Location() const {
    const QString key = QString::fromStdString(keyPath_);
    // Empty parts are dropped, so doubled or leading backslashes do no harm: "Software\A\B"
    // becomes A/B.conf under the configuration folder, and "software" in any case is removed.
    QStringList parts = key.split(QLatin1Char('\\'), Qt::SkipEmptyParts);
    if (!parts.isEmpty() && parts.front().compare(QLatin1String("Software"), Qt::CaseInsensitive) == 0) {
        parts.removeFirst();
    }
    // Read afresh each time: the configuration folder is the one of the moment.
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    return (folder + QLatin1Char('/') + parts.join(QLatin1Char('/')) + QStringLiteral(".conf")).toStdString();
}

std::string TRegIniFile::ReadString(const std::string& section, const std::string& name,
                                    const std::string& def) const {
    const std::string location = Location();
    if (IsSpecialFile(location)) {
        return def;
    }
    const QSettings settings(QString::fromStdString(location), QSettings::NativeFormat);
    const QString key = Key(section, name);
    if (!settings.contains(key)) {
        return def;
    }
    const QVariant value = settings.value(key);
    // An INI value with unquoted commas is read back as a string list, for example, and is refused
    // here.
    if (value.typeId() != QMetaType::QString) {
        throw ERegistryException("Type de données incorrect pour '" + name + "'");
    }
    return value.toString().toStdString();
}

void TRegIniFile::WriteString(const std::string& section, const std::string& name, const std::string& value) {
    const std::string location = Location();
    const auto refused = [&name] {
        return ERegistryException("Erreur à définition des données pour '" + name + "'");
    };
    if (IsSpecialFile(location)) {
        throw refused();
    }
    QSettings settings(QString::fromStdString(location), QSettings::NativeFormat);
    settings.setValue(Key(section, name), QString::fromStdString(value));
    // setValue only changes memory; sync writes the file, so a failure shows in status() before
    // the object goes.
    settings.sync();
    if (settings.status() != QSettings::NoError) {
        throw refused();
    }
}

} // namespace varnelio
