/*
 * Checks settings kept in an INI file under the user's configuration folder and reached through a
 * registry-style key. The tests plant file contents with Store, or put something unusual at the
 * path, and then read and write through settings_. Reading falls back to the caller's default when
 * there is nothing to read, while a value of the wrong type or a failed write throws
 * ERegistryException with a French message.
 */
#include "platform/core/FileBytes.h"
#include "platform/qt/TRegIniFile.h"
#include "tests/platform/qt/TempHome.h"

#include <QSettings>

#include <gtest/gtest.h>

#include <fstream>
#include <functional>

#include <sys/stat.h>

namespace varnelio {
namespace {

class RegIniFile : public ::testing::Test {
protected:
    // The key "Software\QUINTRA\Varnelio" loses its first part; the second becomes a folder and
    // the last the file name, with ".conf" added.
    std::filesystem::path SettingsFile() const { return home_.ConfigHome() / "QUINTRA" / "Varnelio.conf"; }
    void Store(const std::string& text) {
        std::filesystem::create_directories(SettingsFile().parent_path());
        // Replaces any earlier content. The stream is a temporary, so the text is flushed and the
        // file closed when the statement ends, before a test reads it.
        std::ofstream(SettingsFile()) << text;
    }

    // Declared before settings_, so the private home is in place first and is removed last.
    test::TempHome home_;
    TRegIniFile settings_{"Software\\QUINTRA\\Varnelio"};
};

TEST_F(RegIniFile, TheKeyIsAFileInTheUsersConfigurationFolder) {
    EXPECT_EQ(settings_.Location(), SettingsFile().string());
}

TEST_F(RegIniFile, AMissingFileSectionOrValueGivesTheDefaultAndCreatesNothing) {
    EXPECT_EQ(settings_.ReadString("Options", "CheminImagesPerso", "/défaut/"), "/défaut/");
    // Reading must not leave an empty settings file behind.
    EXPECT_FALSE(std::filesystem::exists(SettingsFile()));
    Store("[Autre]\nCheminImagesPerso=/ailleurs/\n");
    EXPECT_EQ(settings_.ReadString("Options", "CheminImagesPerso", "/défaut/"), "/défaut/");
    Store("[Options]\nAutreValeur=/ailleurs/\n");
    EXPECT_EQ(settings_.ReadString("Options", "CheminImagesPerso", "/défaut/"), "/défaut/");
}

TEST_F(RegIniFile, StoredTextComesBackAsWrittenEvenEmptyOrOdd) {
    // These values hold characters with a meaning in an INI file, such as the comma, ';', '=' and
    // '#'. The empty string must come back as stored and not turn into the default.
    for (const std::string folder : {"/photos/2004/", "", "/a, b/c=d;e/", "/été #1/", "$HOME/photos/"}) {
        settings_.WriteString("Options", "CheminImagesPerso", folder);
        EXPECT_EQ(settings_.ReadString("Options", "CheminImagesPerso", "/défaut/"), folder);
    }
    const QSettings raw(QString::fromStdString(SettingsFile().string()), QSettings::IniFormat);
    // The loop leaves its last value in the file. Reading it with plain QSettings shows that
    // "$HOME" is stored unexpanded and that the file remains ordinary INI.
    EXPECT_EQ(raw.value("Options/CheminImagesPerso").toString(), QStringLiteral("$HOME/photos/"));
}

TEST_F(RegIniFile, AValueThatIsNotTextIsATypeError) {
    // QSettings reads the first two forms as a byte array and a variant, and an unquoted comma
    // makes the third a list of strings. None of them is accepted as text.
    for (const std::string stored :
         {"@ByteArray(/photos/)", "@Variant(\\0\\0\\0\\x2\\0\\0\\0*)", "/a/, /b/"}) {
        Store("[Options]\nCheminImagesPerso=" + stored + "\n");
        try {
            settings_.ReadString("Options", "CheminImagesPerso", "/défaut/");
            // Reached only if the read returned without throwing, which makes the missing error a
            // test failure.
            ADD_FAILURE() << "no error for " << stored;
        } catch (const ERegistryException& e) {
            EXPECT_EQ(e.Message(), "Type de données incorrect pour 'CheminImagesPerso'");
        }
    }
    // Written as text again, it reads again.
    settings_.WriteString("Options", "CheminImagesPerso", "/photos/");
    EXPECT_EQ(settings_.ReadString("Options", "CheminImagesPerso", "/défaut/"), "/photos/");
}

TEST_F(RegIniFile, AWriteThatCannotBeStoredSaysSo) {
    // The configuration folder is a file: nothing can be created under it.
    std::filesystem::remove_all(home_.ConfigHome());
    // With a plain file where the folder should be, the QUINTRA folder cannot be created, so the
    // write has nowhere to go.
    WriteFileReplacing(home_.ConfigHome().string(), std::vector<std::uint8_t>{'x'});
    try {
        settings_.WriteString("Options", "CheminImagesPerso", "/photos/");
        ADD_FAILURE() << "no error";
    } catch (const ERegistryException& e) {
        EXPECT_EQ(e.Message(), "Erreur à définition des données pour 'CheminImagesPerso'");
    }
}

// Reading a FIFO would wait for a writer that never comes; neither kind can hold settings.
TEST_F(RegIniFile, ASettingsFileThatIsNoRegularFileReadsAsMissingAndRefusesWrites) {
    const std::pair<const char*, std::function<void(const std::filesystem::path&)>> kinds[] = {
        {"fifo", [](const std::filesystem::path& at) { ASSERT_EQ(mkfifo(at.c_str(), 0600), 0); }},
        {"folder", [](const std::filesystem::path& at) { std::filesystem::create_directory(at); }},
    };
    for (const auto& [kind, make] : kinds) {
        // Clears what the previous turn left, since neither mkfifo nor create_directory can make
        // its entry over the FIFO. The parent folder is then created, as the first turn starts
        // without it.
        std::filesystem::remove_all(SettingsFile());
        std::filesystem::create_directories(SettingsFile().parent_path());
        make(SettingsFile());
        EXPECT_EQ(settings_.ReadString("Options", "CheminImagesPerso", "/défaut/"), "/défaut/") << kind;
        try {
            settings_.WriteString("Options", "CheminImagesPerso", "/photos/");
            ADD_FAILURE() << "no error for a " << kind;
        } catch (const ERegistryException& e) {
            EXPECT_EQ(e.Message(), "Erreur à définition des données pour 'CheminImagesPerso'");
        }
        // The refused write must not have swapped the FIFO or folder for a regular file.
        EXPECT_NE(std::filesystem::status(SettingsFile()).type(), std::filesystem::file_type::regular)
            << kind;
    }
}

} // namespace
} // namespace varnelio
