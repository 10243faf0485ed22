/*
 * Checks the application object: error box texts, the guard that turns an escaped exception into a
 * message box, command-line parameters, early termination and Qt's French texts. The fixture
 * supplies a private home, an application whose program folder lies in it, and a recorder that
 * stands in for the real boxes. Those tests therefore read what would have been shown without
 * anyone closing a box.
 */
#include "platform/qt/Application.h"
#include "platform/qt/HandlerGuard.h"
#include "platform/qt/Screen.h"
#include "tests/platform/qt/FakeSeams.h"
#include "tests/platform/qt/TempHome.h"
#include "tests/platform/qt/TestApplication.h"

#include <QCoreApplication>
#include <QGuiApplication>

#include <gtest/gtest.h>

#include <stdexcept>

namespace varnelio {
namespace {

TEST(ErrorBoxText, AddsAFullStopOnlyAfterCharactersAboveIt) {
    // The last character decides. '3' and '/' sort after '.' and get a full stop, while ')', '!'
    // and '-' sort before it and get none. "Enregistrée." shows that accented text counts as above
    // '.' too, and an empty message stays empty.
    const std::pair<std::string, std::string> cases[] = {
        {"Image bitmap incorrecte", "Image bitmap incorrecte."},
        {"Erreur JPEG #53", "Erreur JPEG #53."},
        {"Impossible de créer le fichier /tmp/a/", "Impossible de créer le fichier /tmp/a/."},
        {"Déjà fini.", "Déjà fini."},
        {"Extension de fichier graphique inconnue (.)", "Extension de fichier graphique inconnue (.)"},
        {"Attention !", "Attention !"},
        {"a-", "a-"},
        {"Enregistrée", "Enregistrée."},
        {"", ""},
    };
    for (const auto& [message, shown] : cases) {
        EXPECT_EQ(ErrorBoxText(message), shown) << message;
    }
}

class ApplicationObject : public ::testing::Test {
protected:
    // Must stay declared before app_, whose initializer calls home_.Path().
    test::TempHome home_;
    test::TestApplication app_{home_.Path() / "bin"};
    test::RecordingMessageBoxes boxes_;
};

TEST_F(ApplicationObject, TheGuardShowsTheDefaultErrorBoxWithTheWaitCursorOff) {
    Screen->setCursor(crHourGlass);
    TCursor duringBox = crHourGlass;
    // The cursor is sampled while the box is up, since looking after Guarded returns could not
    // tell when it changed. Starting duringBox at crHourGlass makes the check fail if the callback
    // does not run.
    boxes_.OnShow = [&](const TMessageBox&) { duringBox = Screen->Cursor(); };
    Guarded([] { throw std::runtime_error("Impossible d'ouvrir le fichier /photos/a.jpg"); });
    ASSERT_EQ(boxes_.Shown.size(), 1u);
    EXPECT_EQ(boxes_.Shown[0].Kind, mtError);
    EXPECT_EQ(boxes_.Shown[0].Caption, "Varnelio");
    EXPECT_EQ(boxes_.Shown[0].Text, "Impossible d'ouvrir le fichier /photos/a.jpg.");
    EXPECT_EQ(duringBox, crDefault);
    // The wait cursor is not put back once the box has closed.
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);

    // Something that is not an exception class still reaches the box.
    Guarded([] { throw 42; });
    ASSERT_EQ(boxes_.Shown.size(), 2u);
    EXPECT_EQ(boxes_.Shown[1].Text, "Exception inconnue.");

    // An allocation that failed says so in French, never the library's "std::bad_alloc".
    Guarded([] { throw std::bad_alloc(); });
    ASSERT_EQ(boxes_.Shown.size(), 3u);
    EXPECT_EQ(boxes_.Shown[2].Text, "mémoire insuffisante pour cette photo.");
}

TEST_F(ApplicationObject, ParamStrGivesTheProgramPathThenTheArguments) {
    app_->setParams({"/photos/a.jpg", "second"});
    // Index 0 comes from the program folder and is not part of setParams. Indexes past the last
    // argument, or below zero, give an empty string.
    EXPECT_EQ(app_->ParamStr(0), (home_.Path() / "bin" / "varnelio").string());
    EXPECT_EQ(app_->ParamStr(1), "/photos/a.jpg");
    EXPECT_EQ(app_->ParamStr(2), "second");
    EXPECT_EQ(app_->ParamStr(3), "");
    EXPECT_EQ(app_->ParamStr(-1), "");
}

TEST_F(ApplicationObject, RunAfterTerminateReturnsItsStatusWithoutShowingAnything) {
    TForm* form = nullptr;
    app_->CreateForm(form);
    ASSERT_EQ(app_->MainForm(), form);
    // Terminate comes before Run here, so Run must return at once with status 3 and leave the main
    // form hidden.
    app_->Terminate(3);
    EXPECT_EQ(app_->Run(), 3);
    EXPECT_FALSE(form->isVisible());
}

TEST_F(ApplicationObject, QtsOwnDialogsSpeakFrench) {
    EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "Cancel"), QStringLiteral("Annuler"));
}

} // namespace
} // namespace varnelio
