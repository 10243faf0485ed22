#include "Application.h"
#include "PhotoImport.h"
#include "TemporaryFiles.h"
#include "Unit1.h"

using namespace varnelio;

int main(int argc, char** argv) {
    // A save or preview cut short by SIGINT, SIGTERM or SIGHUP leaves no temporary file behind.
    InstallTemporaryFileCleanup();
    TApplication application(argc, argv);
    Application->Initialize();
    Application->setTitle("Varnelio");
    Application->setDesktopFileName(VARNELIO_DESKTOP_FILE_NAME);
    RegisterPhotoFormats();
    Application->CreateForm(Form1);
    return Application->Run();
}
