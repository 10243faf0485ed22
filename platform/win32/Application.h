#pragma once
// The application object: title, the program's own path, the command line (as the system gives
// it, in UTF-16, taken to UTF-8), the main form and the message loop. One exists per process;
// `Application` points at it.
//
//   TApplication app(argc, argv);
//   Application->Initialize();              // COM, the common controls, the thread's arithmetic
//   Application->setTitle("Varnelio");
//   Application->CreateForm(Form1);         // the form's OnCreate runs inside
//   return Application->Run();              // shows the main form unless start-up ended the program

#include "platform/win32/TForm.h"

#include <memory>
#include <string>
#include <vector>

namespace varnelio {

// What a program without a display says: Windows always has one, so this is kept for the
// program's sake and never used.
struct NoDisplayExit {
    std::string message;
    int status = 1;
};

class TApplication {
public:
    TApplication(int& argc, char** argv);
    ~TApplication();
    TApplication(const TApplication&) = delete;
    TApplication& operator=(const TApplication&) = delete;

    // COM for this thread (the shell link object, the dialogs), the common controls, and the x87
    // precision the resampler needs.
    void Initialize();
    void setNoDisplayExit(NoDisplayExit) {}

    const std::string& Title() const { return title_; }
    void setTitle(std::string title) { title_ = std::move(title); }
    const std::string& DesktopFileName() const { return desktopFileName_; }
    void setDesktopFileName(std::string name) { desktopFileName_ = std::move(name); }
    void setWindowClass(const std::string&) {}

    const std::string& ExeName() const { return exeName_; }
    void setExeName(std::string path) { exeName_ = std::move(path); }
    std::string ParamStr(int index) const;
    int ParamCount() const { return static_cast<int>(params_.size()); }
    void setParams(std::vector<std::string> params) { params_ = std::move(params); }

    template <class T> void CreateForm(T*& reference) {
        auto form = std::make_unique<T>();
        reference = form.get();
        AdoptForm(std::move(form));
    }
    TForm* MainForm() const { return mainForm_; }

    int Run();
    void Terminate(int exitStatus);
    bool Terminated() const { return terminated_; }
    int ExitStatus() const { return exitStatus_; }

    void ShowException(const std::string& message);

private:
    void AdoptForm(std::unique_ptr<TForm> form);

    bool comStarted_ = false;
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

std::string ErrorBoxText(const std::string& message);

} // namespace varnelio
