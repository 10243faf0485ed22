/*
 * Checks the file dialogs at three levels: the parsing of filter strings, the logic around Execute
 * with scripted answers, and the setup of the real Qt dialog. For the last, Look opens the dialog,
 * copies its settings from inside the modal loop and cancels it. The tests then compare that copy
 * with the properties they set before the call.
 */
#include "platform/qt/FileDialogs.h"
#include "tests/platform/qt/FakeSeams.h"
#include "tests/platform/qt/TempHome.h"

#include <QApplication>
#include <QFileDialog>
#include <QTimer>

#include <gtest/gtest.h>

namespace varnelio {
namespace {

TEST(ParseFilter, PairsDescriptionsWithTheirPatterns) {
    // Fields between bars are taken two at a time, description then patterns. The semicolons
    // inside the first description do not split it; those in "*.jpg;*.bmp" give two patterns.
    EXPECT_EQ(ParseFilter("Tout (*.jpg;*.bmp)|*.jpg;*.bmp|Bitmaps (*.bmp)|*.bmp"),
              (std::vector<TFilterRow>{{"Tout (*.jpg;*.bmp)", {"*.jpg", "*.bmp"}},
                                       {"Bitmaps (*.bmp)", {"*.bmp"}}}));
    EXPECT_EQ(ParseFilter("Image|*.jpg;*.jpeg"), (std::vector<TFilterRow>{{"Image", {"*.jpg", "*.jpeg"}}}));
    EXPECT_TRUE(ParseFilter("").empty());
}

TEST(FileDialog, ExecuteKeepsTheChosenFileAndACancelChangesNothing) {
    test::ScriptedFileDialogs dialogs;
    // One answer for each Execute below: the first picks a file, and nullopt stands for a cancel.
    dialogs.Answers = {"/photos/plage.jpg", std::nullopt};
    TOpenPictureDialog dialog;
    dialog.setTitle(QStringLiteral("Choix d'une photo"));
    dialog.setInitialDir("/photos/");
    EXPECT_TRUE(dialog.Execute());
    EXPECT_EQ(dialog.FileName(), "/photos/plage.jpg");
    EXPECT_FALSE(dialog.Execute());
    // The cancelled call returns false but leaves the name from the first call in place.
    EXPECT_EQ(dialog.FileName(), "/photos/plage.jpg");
    ASSERT_EQ(dialogs.Requests.size(), 2u);
    EXPECT_FALSE(dialogs.Requests[0].Save);
    EXPECT_EQ(dialogs.Requests[0].Title, "Choix d'une photo");
    // The second request carries the file chosen by the first, so a reopened dialog starts from
    // the last choice.
    EXPECT_EQ(dialogs.Requests[1].FileName, "/photos/plage.jpg");
}

// The Qt dialog itself, looked at from inside its modal loop and cancelled.
struct SeenDialog {
    QString title;
    QStringList filters;
    QString selectedFilter;
    QFileDialog::FileMode mode = QFileDialog::AnyFile;
    QFileDialog::AcceptMode accept = QFileDialog::AcceptOpen;
    QString directory;
    QString suffix;
    bool confirmsOverwrite = false;
};

// Runs the dialog for real and returns what it looked like. Execute blocks in a nested event loop,
// so the inspection has to be queued beforehand. The reference to seen stays valid because the
// local outlives that call.
SeenDialog Look(TOpenDialog& dialog) {
    SeenDialog seen;
    QTimer::singleShot(0, [&seen] {
        auto* shown = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (shown == nullptr) {
            ADD_FAILURE() << "no file dialog is open";
            return;
        }
        // The values go in by position and must follow the order of the fields in SeenDialog. The
        // last one is negated because Qt's option says not to confirm, while the field says that
        // it does.
        seen = {shown->windowTitle(),        shown->nameFilters(),
                shown->selectedNameFilter(), shown->fileMode(),
                shown->acceptMode(),         shown->directory().absolutePath(),
                shown->defaultSuffix(),      !shown->testOption(QFileDialog::DontConfirmOverwrite)};
        // Closes the dialog as a cancel, which ends the modal loop and makes Execute return false
        // below.
        shown->reject();
    });
    EXPECT_FALSE(dialog.Execute());
    return seen;
}

TEST(QtFileDialog, TheOpenDialogTakesExistingPhotosOfAnyCaseFromTheInitialFolder) {
    test::TempHome home;
    TOpenPictureDialog dialog;
    dialog.setTitle(QStringLiteral("Choix d'une photo"));
    dialog.setFilter(QStringLiteral("Tout (*.jpg;*.bmp)|*.jpg;*.bmp|Bitmaps (*.bmp)|*.bmp"));
    dialog.setOptions(TOpenDialog::TOpenOptions(TOpenDialog::ofFileMustExist) | TOpenDialog::ofPathMustExist);
    dialog.setInitialDir(home.Path().string());
    const SeenDialog seen = Look(dialog);
    EXPECT_EQ(seen.title, QStringLiteral("Choix d'une photo"));
    // Each letter of a pattern becomes a pair of both cases, so "*.jpg" also matches "PLAGE.JPG".
    // The patterns written in the description stay as plain text, and the real ones follow in
    // their own parentheses.
    EXPECT_EQ(seen.filters, (QStringList{QStringLiteral("Tout (*.jpg;*.bmp) (*.[jJ][pP][gG] *.[bB][mM][pP])"),
                                         QStringLiteral("Bitmaps (*.bmp) (*.[bB][mM][pP])")}));
    // The first row is chosen, and shown by its description alone.
    EXPECT_EQ(seen.selectedFilter, QStringLiteral("Tout (*.jpg;*.bmp)"));
    EXPECT_EQ(seen.mode, QFileDialog::ExistingFile);
    EXPECT_EQ(seen.accept, QFileDialog::AcceptOpen);
    EXPECT_EQ(seen.directory.toStdString(), home.Path().string());
}

TEST(QtFileDialog, TheSaveDialogProposesTheNameAddsJpgAndAsksBeforeReplacing) {
    test::TempHome home;
    TSaveDialog dialog;
    dialog.setFilter(QStringLiteral("Image|*.jpg;*.jpeg"));
    dialog.setDefaultExt(QStringLiteral("jpg"));
    dialog.setOptions(TOpenDialog::TOpenOptions(TOpenDialog::ofOverwritePrompt) |
                      TOpenDialog::ofPathMustExist);
    dialog.setFileName((home.Path() / "plage_web.jpg").string());
    const SeenDialog seen = Look(dialog);
    EXPECT_EQ(seen.accept, QFileDialog::AcceptSave);
    EXPECT_EQ(seen.suffix, QStringLiteral("jpg"));
    EXPECT_TRUE(seen.confirmsOverwrite);
    // No initial folder was set, so the dialog's folder comes from the path in the file name.
    EXPECT_EQ(seen.directory.toStdString(), home.Path().string());
    // Look cancelled the dialog, so the proposed name is still the full path given above.
    EXPECT_EQ(dialog.FileName(), (home.Path() / "plage_web.jpg").string());
}

} // namespace
} // namespace varnelio
