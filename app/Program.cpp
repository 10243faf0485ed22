#include "app/Program.h"

#include "app/CommandLineInfo.h"
#include "app/Unit1.h"
#include "pipeline/PhotoImport.h"
#include "platform/Framework.h"
#include "platform/core/TemporaryFiles.h"

namespace varnelio {

int RunProgram(int argc, char** argv) {
    // Answered before the toolkit starts, so that it works on a terminal without a display.
    if (const auto info = CommandLineInfo(argc, argv)) {
        return PrintInfo(*info) ? 0 : 1;
    }
    // A save or preview cut short by SIGINT, SIGTERM or SIGHUP leaves no temporary file behind.
    InstallTemporaryFileCleanup();
    TApplication application(argc, argv);
    Application->setNoDisplayExit(
        {"varnelio : aucun affichage graphique n'a pu être ouvert, et la fenêtre de "
         "Varnelio en a besoin.\n"
         "Sans affichage, varnelio-batch convertit les photos (varnelio-batch --help).\n",
         1});
    Application->Initialize();
    Application->setTitle("Varnelio");
    Application->setDesktopFileName(VARNELIO_DESKTOP_FILE_NAME);
    Application->setWindowClass("varnelio");
    RegisterPhotoFormats();
    Application->CreateForm(Form1);
    const int status = Application->Run();
    FinishOpenWithUpdates();
    return status;
}

} // namespace varnelio
