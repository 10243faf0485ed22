#include "controls/UrlLabel.h"

#include "platform/qt/FormBuilder.h"
#include "platform/qt/HandlerGuard.h"
#include "platform/qt/Screen.h"
#include "platform/qt/Shell.h"

#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QMenu>

#include <algorithm>

namespace varnelio {

namespace {

constexpr TCursor crUrlHand = 5;

} // namespace

TUrlLabel::TUrlLabel(QWidget* owner) : TLabel(owner) {
    // Every label loads the cursor again, so the last one created decides what number 5 is.
    Screen->setCursors(crUrlHand, LoadCursorResource("HAND"));
    setCursor(Screen->Cursors(crUrlHand));
    activeColor_ = clPurple;
    setFontColor(clBlue);
    QFont underlined;
    underlined.setUnderline(true);
    setFont(underlined);

    copyPopupMenu_ = new QMenu(this);
    copyMenuItem_ = copyPopupMenu_->addAction(QStringLiteral("Copy"));
    connect(copyMenuItem_, &QAction::triggered, this, [this] { CopyClick(); });
    setPopupMenu(copyPopupMenu_);
}

TUrlLabel::~TUrlLabel() {
    setPopupMenu(nullptr);
    delete copyPopupMenu_;
}

void TUrlLabel::Click() {
    TLabel::Click();
    const std::string chosen = IsBlank(url_) ? Caption() : url_;
    if (!IsBlank(chosen)) {
        // Click comes from the mouse event, outside any handler's guard: a failed opening is shown
        // in the error box here.
        Guarded([&chosen] { ShellOpen(chosen); });
    }
}

void TUrlLabel::MouseDown(TMouseButton button, Qt::KeyboardModifiers shift, int x, int y) {
    if (button == mbLeft) {
        savedColor_ = FontColor();
        setFontColor(activeColor_);
    }
    TLabel::MouseDown(button, shift, x, y);
}

void TUrlLabel::MouseUp(TMouseButton button, Qt::KeyboardModifiers shift, int x, int y) {
    if (button == mbLeft) {
        setFontColor(savedColor_);
    }
    TLabel::MouseUp(button, shift, x, y);
}

void TUrlLabel::CopyClick() {
    QGuiApplication::clipboard()->setText(text());
}

bool IsBlank(const std::string& text) {
    return std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) <= 32; });
}

void RegisterUrlLabel() {
    RegisterControlClass("TUrlLabel", {[](QWidget* parent) -> QObject* { return new TUrlLabel(parent); },
                                       [](QObject& label, const TControlDescription& description) {
                                           auto& link = static_cast<TUrlLabel&>(label);
                                           LoadLabel(link, description);
                                           link.setURL(QString::fromStdString(description.Address));
                                       }});
}

} // namespace varnelio
