#pragma once
// A progress dialog over a window, window-modal: a line of text, a bar and a cancel button, while
// work runs on a thread of its own and the window's events go on (it repaints, its timers run).
// The cancel button, Escape and the close box only raise OnCancel, once, and grey the button: the
// dialog stays until the work has returned.
//
//   TProgressDialog dialog(*Form1, "Recherche des photos...", "Annuler");
//   dialog.OnCancel = [&](TObject*) { stop = true; };
//   dialog.Run([&] { ...; dialog.Queue([&] { dialog.setPosition(1); }); ... });

#include "platform/qt/TObject.h"

#include <QDialog>

#include <functional>
#include <string>

class QLabel;
class QProgressBar;
class QPushButton;

namespace varnelio {

class TForm;

class TProgressDialog : public QDialog {
    Q_OBJECT
public:
    // Captioned with the application's title.
    TProgressDialog(TForm& owner, const std::string& text, const std::string& cancelCaption);

    void setText(const std::string& text);
    // The bar goes from 0 to max; until a max is given it shows that work goes on, no end known.
    void setMax(int max);
    void setPosition(int position);

    TNotifyEvent OnCancel;

    // Shows the dialog and runs work on a thread of its own until it returns.
    // Exceptions that leave work are the work's to catch.
    void Run(const std::function<void()>& work);
    // From any thread: runs update on the dialog's thread, after those queued before it.
    void Queue(std::function<void()> update);

protected:
    void reject() override;
    void closeEvent(QCloseEvent* event) override;

private:
    void Cancelling();

    QLabel* label_;
    QProgressBar* bar_;
    QPushButton* cancel_;
    bool cancelled_ = false;
};

} // namespace varnelio
