#include "platform/qt/Dialogs.h"

#include <QGuiApplication>
#include <QLabel>
#include <QMessageBox>
#include <QScreen>

#include <algorithm>

namespace varnelio {

namespace {

class QtMessageBoxes : public TMessageBoxPresenter {
public:
    TModalResult Show(const TMessageBox& box) override {
        QMessageBox dialog;
        dialog.setIcon(IconOf(box.Kind));
        dialog.setWindowTitle(QString::fromStdString(box.Caption));
        dialog.setTextFormat(Qt::PlainText);
        dialog.setText(QString::fromStdString(DisplayLines(box.Text)));
        dialog.setStandardButtons(QMessageBox::Ok);
        KeepLinesWhole(dialog);
        // No parent: Qt centres the box on the screen and makes it application modal.
        dialog.exec();
        return mrOk;
    }

private:
    // QMessageBox wraps any text wider than half the screen or 500 pixels; the program's lines
    // (a size report line is about 450 pixels) read better whole, as long as the screen has room.
    static void KeepLinesWhole(QMessageBox& dialog) {
        auto* label = dialog.findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
        const QScreen* screen = QGuiApplication::primaryScreen();
        if (label == nullptr || screen == nullptr) {
            return;
        }
        int widest = 0;
        for (const QString& line : label->text().split(QLatin1Char('\n'))) {
            widest = std::max(widest, label->fontMetrics().horizontalAdvance(line));
        }
        label->setMinimumWidth(std::min(widest + 1, screen->availableGeometry().width() * 3 / 4));
    }

    static QMessageBox::Icon IconOf(TMsgDlgType kind) {
        switch (kind) {
        case mtWarning:
            return QMessageBox::Warning;
        case mtError:
            return QMessageBox::Critical;
        case mtInformation:
            return QMessageBox::Information;
        case mtConfirmation:
            return QMessageBox::Question;
        case mtCustom:
            break;
        }
        return QMessageBox::NoIcon;
    }
};

} // namespace

template <> TMessageBoxPresenter& DefaultPresenter<TMessageBoxPresenter>() {
    static QtMessageBoxes presenter;
    return presenter;
}

} // namespace varnelio
