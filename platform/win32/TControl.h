#pragma once
// The base of every control on the window: a Win32 window (its Handle) inside its parent's, with
// the framework's place and size (Left, Top, Width, Height in the parent's client area), Align,
// Visible, Font, Hint and cursor. Controls of the system's classes (buttons, static texts, track
// bars) are told what happened through their parent (WM_COMMAND, WM_HSCROLL), which hands it to
// the child as Command or Scrolled; the others are windows of the program's own class whose
// messages come to WindowProc.
//
//   auto* button = new TButton(panel);      // the parent owns its children
//   button->SetBounds(32, 296, 265, 25);

#include "platform/core/FormDescription.h"
#include "platform/win32/TObject.h"

#include <windows.h>

#include <memory>
#include <string>
#include <vector>

namespace varnelio {

class TControl : public TObject {
public:
    // The control is made now, inside parent's window (nullptr: a window of its own).
    explicit TControl(TControl* parent);
    ~TControl() override;

    const std::string& Name() const { return name_; }
    void setName(std::string name) { name_ = std::move(name); }
    TControl* Parent() const { return parent_; }
    const std::vector<std::unique_ptr<TControl>>& Controls() const { return children_; }
    HWND Handle() const { return handle_; }

    int Left() const { return bounds_.Left; }
    int Top() const { return bounds_.Top; }
    int Width() const { return bounds_.Width; }
    int Height() const { return bounds_.Height; }
    virtual void SetBounds(int left, int top, int width, int height);
    void setHeight(int height) { SetBounds(Left(), Top(), Width(), height); }
    void setWidth(int width) { SetBounds(Left(), Top(), width, Height()); }

    TAlign Align() const { return align_; }
    void setAlign(TAlign align) { align_ = align; }
    bool Visible() const { return visible_; }
    void setVisible(bool visible);
    // The font, the parent's when the control has none of its own.
    const TFontDescription& Font() const;
    void setFont(const TFontDescription& font);
    const std::string& Hint() const { return hint_; }
    void setHint(std::string hint) { hint_ = std::move(hint); }
    // The control's own cursor (nullptr: the arrow).
    void setCursor(TCursorHandle cursor) { cursor_ = cursor; }
    TCursorHandle Cursor() const { return cursor_; }

    // Where aligned children are laid: the client area, less any border of the control's own.
    virtual RECT ClientRoom() const;
    // Docks the aligned children (top, bottom, left, right, then client), then theirs.
    void AlignControls();
    // The descendant of the name, or nullptr.
    TControl* Find(const std::string& name);

    // A message a system control sent its parent about this control.
    virtual void Command(WORD /*code*/) {}
    virtual void Scrolled() {}
    // The colours of a static text (WM_CTLCOLORSTATIC); nullptr for the default.
    virtual HBRUSH StaticColours(HDC /*dc*/) { return nullptr; }
    // A child took another place or size.
    virtual void ChildMoved(TControl& /*child*/) {}

    // The control a window stands for, or nullptr.
    static TControl* OfHandle(HWND window);
    // The window class of the program's own windows.
    static const wchar_t* OwnClass();

protected:
    // Makes the control's window: a system class or OwnClass. Call once, from the constructor of
    // the class that knows it.
    void MakeWindow(const wchar_t* className, DWORD style, DWORD exStyle, const std::string& text = {});
    // What a window of OwnClass does with a message; the default is the system's.
    virtual LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam);
    // Once the font changed: a control that sizes itself to its text sizes itself again.
    virtual void FontChanged() {}
    HFONT FontHandle() const;
    void ApplyFont();

private:
    friend LRESULT CALLBACK OwnWindowProc(HWND, UINT, WPARAM, LPARAM);
    friend LRESULT CALLBACK ChildMessages(HWND, UINT, WPARAM, LPARAM, UINT_PTR, DWORD_PTR);

    std::string name_;
    TControl* parent_;
    std::vector<std::unique_ptr<TControl>> children_;
    HWND handle_ = nullptr;
    TBounds bounds_;
    TAlign align_ = alNone;
    bool visible_ = true;
    std::unique_ptr<TFontDescription> font_;
    std::string hint_;
    TCursorHandle cursor_ = nullptr;
};

// A font made once for each description.
HFONT FontFor(const TFontDescription& font);

} // namespace varnelio
