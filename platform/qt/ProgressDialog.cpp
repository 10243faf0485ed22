#include "platform/qt/ProgressDialog.h"

#include "platform/qt/Application.h"

#include <QCloseEvent>
#include <QEventLoop>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include <thread>

namespace varnelio {

TProgressDialog::TProgressDialog(TForm& owner, const std::string& text, const std::string& cancelCaption)
    : QDialog(&owner), label_(new QLabel(QString::fromStdString(text), this)), bar_(new QProgressBar(this)),
      cancel_(new QPushButton(QString::fromStdString(cancelCaption), this)) {
    setWindowTitle(QString::fromStdString(Application->Title()));
    setWindowModality(Qt::WindowModal);
    label_->setMinimumWidth(320);
    bar_->setRange(0, 0);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(label_);
    layout->addWidget(bar_);
    layout->addWidget(cancel_, 0, Qt::AlignRight);
    connect(cancel_, &QPushButton::clicked, this, &TProgressDialog::Cancelling);
}

void TProgressDialog::setText(const std::string& text) {
    label_->setText(QString::fromStdString(text));
}

void TProgressDialog::setMax(int max) {
    bar_->setRange(0, max);
}

void TProgressDialog::setPosition(int position) {
    bar_->setValue(position);
}

void TProgressDialog::Run(const std::function<void()>& work) {
    QEventLoop loop;
    std::thread worker([&] {
        work();
        QMetaObject::invokeMethod(
            &loop, [&loop] { loop.quit(); }, Qt::QueuedConnection);
    });
    show();
    loop.exec();
    worker.join();
}

void TProgressDialog::Queue(std::function<void()> update) {
    QMetaObject::invokeMethod(this, std::move(update), Qt::QueuedConnection);
}

void TProgressDialog::Cancelling() {
    if (cancelled_) {
        return;
    }
    cancelled_ = true;
    cancel_->setEnabled(false);
    Notify(OnCancel, this);
}

void TProgressDialog::reject() {
    Cancelling();
}

void TProgressDialog::closeEvent(QCloseEvent* event) {
    event->ignore();
    Cancelling();
}

} // namespace varnelio
