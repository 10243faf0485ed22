#pragma once
// The application object: title, the program's own path, the command line, the main form and the
// message loop. One exists per process; `Application` points at it.
//
//   TApplication app(argc, argv);
//   Application->setNoDisplayExit({"...", 1});   // what to say where there is no display
//   Application->Initialize();              // Qt, its French translation, fonts, the icon
//   Application->setTitle("Varnelio");
//   Application->setDesktopFileName("org.example.Varnelio");
//   Application->setWindowClass("varnelio");
//   Application->CreateForm(Form1);         // the form's OnCreate runs inside
//   return Application->Run();              // shows the main form unless start-up ended the program

#include "platform/qt/DisplayStart.h"
#include "platform/qt/TForm.h"

#include <QApplication>

#include <memory>
#include <optional>
#include <string>
#include <vector>

class QTranslator;

namespace varnelio {

class TApplication {
public:
    // argc and argv must outlive the object (Qt keeps them). Qt's own options are taken out of
    // the command line by Initialize.
    TApplication(int& argc, char** argv);
    ~TApplication();
    TApplication(const TApplication&) = delete;
    TApplication& operator=(const TApplication&) = delete;

    // Creates the QApplication unless one exists, loads Qt's French texts, sets the font
    // fallbacks for the families the window names and gives every window the program's icon.
    void Initialize();
    // When Initialize finds no display Qt can open, it ends the program this way (DisplayStart.h)
    // rather than with Qt's abort. Unset: Qt's own behaviour.
    void setNoDisplayExit(NoDisplayExit exit) { noDisplayExit_ = std::move(exit); }

    const std::string& Title() const { return title_; }
    void setTitle(std::string title) { title_ = std::move(title); }

    // The program's name on the desktop: its installed desktop file is <name>.desktop and its
    // icon <name>. Empty until set; call after Initialize.
    const std::string& DesktopFileName() const { return desktopFileName_; }
    void setDesktopFileName(std::string name);
    // The class of the program's windows, by which desktops pair them with their launcher
    // (StartupWMClass); set, rather than taken from the program file's name, so that a renamed or
    // linked program still matches. Call after Initialize.
    void setWindowClass(const std::string& name);

    // The full path of the running program; a test can stand in another path.
    const std::string& ExeName() const { return exeName_; }
    void setExeName(std::string path) { exeName_ = std::move(path); }

    // ParamStr(0) is ExeName; arguments past the end are empty.
    std::string ParamStr(int index) const;
    int ParamCount() const { return static_cast<int>(params_.size()); }
    void setParams(std::vector<std::string> params) { params_ = std::move(params); }

    // Creates the form (its OnCreate runs in its constructor), makes the first one the main form
    // and owns it.
    template <class T> void CreateForm(T*& reference) {
        auto form = std::make_unique<T>();
        reference = form.get();
        AdoptForm(std::move(form));
    }
    TForm* MainForm() const { return mainForm_; }

    // Shows the main form and runs the message loop until it closes. Returns the exit status:
    // the one given to Terminate, or 0.
    int Run();
    // Ends the program: before Run, Run returns at once without showing anything.
    void Terminate(int exitStatus);
    bool Terminated() const { return terminated_; }
    int ExitStatus() const { return exitStatus_; }

    // The default error box: the message, with "." added when its last character's code is above
    // ".", captioned with the title, error icon, one OK.
    void ShowException(const std::string& message);

private:
    void AdoptForm(std::unique_ptr<TForm> form);

    int& argc_;
    char** argv_;
    std::unique_ptr<QApplication> ownQt_;
    std::optional<NoDisplayExit> noDisplayExit_;
    std::unique_ptr<QTranslator> translator_;
    std::string title_;
    std::string desktopFileName_;
    std::string exeName_;
    std::vector<std::string> params_;
    std::vector<std::unique_ptr<TForm>> forms_;
    TForm* mainForm_ = nullptr;
    bool running_ = false;
    bool terminated_ = false;
    int exitStatus_ = 0;
};

extern TApplication* Application;

// The text the default error box shows for a message.
std::string ErrorBoxText(const std::string& message);

} // namespace varnelio
