#include "platform/qt/Dialogs.h"

#include <QGridLayout>
#include <QGuiApplication>
#include <QLabel>
#include <QMessageBox>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>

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
        ScrollWhenTall(dialog);
        // No parent: Qt centres the box on the screen and makes it application modal.
        dialog.exec();
        return mrOk;
    }

private:
    // QMessageBox wraps any text wider than half the screen or 500 pixels; the program's lines
    // (a size report line is about 450 pixels) read better whole, as long as the screen has room.
    static void KeepLinesWhole(QMessageBox& dialog) {
        // The label is found by the object name Qt gives it internally; if that finds nothing, the
        // box keeps Qt's own wrapping.
        auto* label = dialog.findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
        const QScreen* screen = QGuiApplication::primaryScreen();
        if (label == nullptr || screen == nullptr) {
            return;
        }
        int widest = 0;
        for (const QString& line : label->text().split(QLatin1Char('\n'))) {
            widest = std::max(widest, label->fontMetrics().horizontalAdvance(line));
        }
        // Three quarters of the screen is the cap: with 1920 pixels available, a 450-pixel line
        // asks for 451, while a 2000-pixel line gets 1440 and wraps.
        label->setMinimumWidth(std::min(widest + 1, screen->availableGeometry().width() * 3 / 4));
    }

    // A text taller than most of the screen (a drop's many failures) is shown whole in a frame
    // that scrolls, rather than cut at the screen's edge.
    static void ScrollWhenTall(QMessageBox& dialog) {
        auto* label = dialog.findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
        auto* grid = qobject_cast<QGridLayout*>(dialog.layout());
        const QScreen* screen = QGuiApplication::primaryScreen();
        if (label == nullptr || grid == nullptr || screen == nullptr) {
            return;
        }
        const int tallest = screen->availableGeometry().height() * 2 / 3;
        if (label->sizeHint().height() <= tallest) {
            return;
        }
        const int at = grid->indexOf(label);
        int row = 0;
        int column = 0;
        int rows = 1;
        int columns = 1;
        grid->getItemPosition(at, &row, &column, &rows, &columns);
        grid->removeWidget(label);
        auto* frame = new QScrollArea(&dialog);
        frame->setObjectName(QStringLiteral("varnelio_scrolling_text"));
        frame->setWidgetResizable(true);
        frame->setFrameShape(QFrame::NoFrame);
        frame->setWidget(label);
        frame->setMinimumWidth(label->minimumWidth() + frame->verticalScrollBar()->sizeHint().width());
        frame->setFixedHeight(tallest);
        grid->addWidget(frame, row, column, rows, columns);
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
