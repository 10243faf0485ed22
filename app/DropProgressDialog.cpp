#include "app/DropProgressDialog.h"

#include "platform/qt/Application.h"

#include <QCloseEvent>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace varnelio {

DropProgressDialog::DropProgressDialog(QWidget& window)
    : QDialog(&window), label_(new QLabel(QStringLiteral("Recherche des photos..."), this)),
      bar_(new QProgressBar(this)), cancel_(new QPushButton(QStringLiteral("Annuler"), this)) {
    setWindowTitle(QString::fromStdString(Application->Title()));
    setWindowModality(Qt::WindowModal);
    label_->setMinimumWidth(320);
    bar_->setRange(0, 0);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(label_);
    layout->addWidget(bar_);
    layout->addWidget(cancel_, 0, Qt::AlignRight);
    connect(cancel_, &QPushButton::clicked, this, &DropProgressDialog::Cancelling);
}

void DropProgressDialog::SetTotal(int total) {
    total_ = total;
    bar_->setRange(0, std::max(total, 1));
    ShowCount();
}

void DropProgressDialog::SetDone(int done) {
    done_ = done;
    ShowCount();
}

void DropProgressDialog::ShowCount() {
    bar_->setValue(done_);
    if (!cancelling_ && total_ >= 0) {
        label_->setText(QStringLiteral("Enregistrement des versions web : %1 sur %2").arg(done_).arg(total_));
    }
}

void DropProgressDialog::Cancelling() {
    if (cancelling_) {
        return;
    }
    cancelling_ = true;
    cancel_->setEnabled(false);
    label_->setText(QStringLiteral("Annulation : les photos commencées s'achèvent..."));
    emit Cancel();
}

void DropProgressDialog::reject() {
    Cancelling();
}

void DropProgressDialog::closeEvent(QCloseEvent* event) {
    event->ignore();
    Cancelling();
}

} // namespace varnelio
