#pragma once
// The base of a window built from a window description. It raises the form's own events as
// signals (OnCreate, OnShow, OnResize, OnClose) that the description connects to the form's
// handlers, lays out the children that have an alignment, and shows itself where and how its
// Position and WindowState say. A form that accepts files takes the local files dragged onto it
// from any program when TakesFiles says it can use them, and hands them to DropFiles; a drag it
// cannot use is refused while it hovers (the refusal cursor).
//
//   class TForm1 : public TForm, public Ui_TForm1 {
//       TForm1() { setupUi(this); DoCreate(); }    // OnCreate runs here
//   };

#include <QWidget>

#include <string>
#include <vector>

namespace varnelio {

enum TPosition { poDesigned, poScreenCenter };
enum TWindowState { wsNormal, wsMinimized, wsMaximized };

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

signals:
    void OnCreate();
    void OnShow();
    void OnResize();
    void OnClose();

protected:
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
