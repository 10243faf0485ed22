#pragma once
// The progress of a drop's conversion: how many photos are done out of how many, and "Annuler".
// It stays until the work ends: "Annuler", Escape and the close box only ask the work to stop,
// which then takes the moment the photos under way need.
//
//   DropProgressDialog dialog(*Form1);     // window-modal over the window
//   connect(&dialog, &DropProgressDialog::Cancel, ...);
//   dialog.SetTotal(12); dialog.SetDone(3);

#include <QDialog>

class QLabel;
class QProgressBar;
class QPushButton;

namespace varnelio {

class DropProgressDialog : public QDialog {
    Q_OBJECT
public:
    explicit DropProgressDialog(QWidget& window);

    // Until a total is known, the photos are being looked for.
    void SetTotal(int total);
    void SetDone(int done);

signals:
    void Cancel();

protected:
    void reject() override;
    void closeEvent(QCloseEvent* event) override;

private:
    void Cancelling();
    void ShowCount();

    QLabel* label_;
    QProgressBar* bar_;
    QPushButton* cancel_;
    int total_ = -1;
    int done_ = 0;
    bool cancelling_ = false;
};

} // namespace varnelio
