#pragma once
// The base of a window built from a window description (FormDescription.h): a top-level window
// that raises the form's own events (OnCreate, OnShow, OnResize, OnClose), docks the children
// that have an alignment, and shows itself where and how its Position and WindowState say. A form
// that accepts files takes the files dropped on it from Explorer (WM_DROPFILES) when TakesFiles
// says it can use them, and hands them to DropFiles once the drop is over. Events and DropFiles
// run inside the application's guard.
//
//   class TForm1 : public TForm {
//       TForm1() { Build(Form1Description()); Bind(Button1, "Button1"); ...; DoCreate(); }
//   };

#include "platform/win32/TControl.h"

#include <stdexcept>
#include <string>
#include <vector>

namespace varnelio {

class TForm : public TControl {
public:
    TForm();

    TPosition Position() const { return position_; }
    void setPosition(TPosition position) { position_ = position; }
    TWindowState WindowState() const { return windowState_; }
    void setWindowState(TWindowState state) { windowState_ = state; }

    std::string Caption() const;
    void setCaption(const std::string& caption);
    int ClientHeight() const;
    int ClientWidth() const;
    // The client area's size: the window around it is as large as it needs.
    void setClientSize(int width, int height);

    // Places the restored window by Position, then shows it in its WindowState.
    void Show();
    // As the close box does: OnClose runs, then the window closes.
    void Close();
    bool Showing() const;

    bool AcceptFiles() const { return acceptFiles_; }
    void setAcceptFiles(bool accept);

    TNotifyEvent OnCreate;
    TNotifyEvent OnShow;
    TNotifyEvent OnResize;
    TNotifyEvent OnClose;

protected:
    void Build(const TFormDescription& description);
    template <class T> void Bind(T*& control, const char* name) {
        control = dynamic_cast<T*>(Find(name));
        if (control == nullptr) {
            throw std::logic_error(std::string("the window has no control ") + name + " of its class");
        }
    }
    // Ends construction: aligned children placed, then OnCreate.
    void DoCreate();
    virtual void DropFiles(const std::vector<std::string>& files);
    virtual bool TakesFiles(const std::vector<std::string>& files) const;

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    TPosition position_ = poDesigned;
    TWindowState windowState_ = wsNormal;
    bool acceptFiles_ = false;
    bool shown_ = false;
    std::vector<std::string> dropped_;
};

// The messages to go to the window with the focus first (Tab, the arrows, Return): true when one
// of the program's forms took it.
bool FormKeyboardMessage(MSG& message);

} // namespace varnelio
