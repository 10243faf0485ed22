#include "Application.h"
#include "PhotoImport.h"
#include "Unit1.h"

using namespace varnelio;

int main(int argc, char** argv) {
    TApplication application(argc, argv);
    Application->Initialize();
    Application->setTitle("Varnelio");
    Application->setDesktopFileName(VARNELIO_DESKTOP_FILE_NAME);
    RegisterPhotoFormats();
    Application->CreateForm(Form1);
    return Application->Run();
}
