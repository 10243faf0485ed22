#pragma once
// The base of a window built from a window description (FormDescription.h). It raises the
// form's own events (OnCreate, OnShow, OnResize, OnClose), lays out the children that have an
// alignment, and shows itself where and how its Position and WindowState say. A form that accepts
// files takes the local files dragged onto it from any program when TakesFiles says it can use
// them, and hands them to DropFiles; a drag it cannot use is refused while it hovers (the refusal
// cursor). Events and DropFiles run inside the application's guard.
//
//   class TForm1 : public TForm {
//       TForm1() {
//           Build(Form1Description());          // the controls
//           Bind(Button1, "Button1");
//           OnCreate = [this](TObject* Sender) { FormCreate(Sender); };
//           DoCreate();                         // OnCreate runs here
//       }
//   };

#include "platform/core/FormDescription.h"
#include "platform/qt/TObject.h"

#include <QWidget>

#include <stdexcept>
#include <string>
#include <vector>

namespace varnelio {

class TForm : public QWidget {
    Q_OBJECT
public:
    explicit TForm(QWidget* parent = nullptr);

    TPosition Position() const { return position_; }
    void setPosition(TPosition position) { position_ = position; }
    TWindowState WindowState() const { return windowState_; }
    void setWindowState(TWindowState state) { windowState_ = state; }

    std::string Caption() const;
    void setCaption(const std::string& caption);
    int ClientHeight() const { return height(); }
    int ClientWidth() const { return width(); }

    // Places the restored window by Position, then shows it in its WindowState.
    void Show();
    // As the close box does: OnClose runs, then the window closes.
    void Close() { close(); }

    bool AcceptFiles() const { return acceptDrops(); }
    void setAcceptFiles(bool accept) { setAcceptDrops(accept); }

    TNotifyEvent OnCreate;
    TNotifyEvent OnShow;
    TNotifyEvent OnResize;
    TNotifyEvent OnClose;

protected:
    // Makes the form and its controls as the description gives them (FormBuilder.h).
    void Build(const TFormDescription& description);
    // The control of the name among the form's, of the class T; throws when there is none.
    template <class T> void Bind(T*& control, const char* name) {
        // By its class's own type: a control of the framework's classes needs no meta-object of its
        // own (TUrlLabel has none).
        control = dynamic_cast<T*>(findChild<QObject*>(QString::fromLatin1(name)));
        if (control == nullptr) {
            throw std::logic_error(std::string("the window has no control ") + name + " of its class");
        }
    }
    // Ends construction: fonts in whole pixels, aligned children placed, then OnCreate.
    void DoCreate();
    // The local files of a drop, in the order they came; never empty. Runs once the drop is over,
    // so that the program that gave the files is not kept waiting by whatever this does.
    virtual void DropFiles(const std::vector<std::string>& files);
    // Whether a drag of these local files (never empty) may be dropped here. Asked when the drag
    // comes in and when it is dropped, so it should be quick.
    virtual bool TakesFiles(const std::vector<std::string>& files) const;

    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    bool TakeDrag(QDropEvent& event, bool askAgain);

    TPosition position_ = poDesigned;
    // What TakesFiles said of the drag now hovering.
    bool dragUsable_ = false;
    TWindowState windowState_ = wsNormal;
};

} // namespace varnelio
