#include "platform/qt/FormBuilder.h"

#include "platform/qt/FileDialogs.h"
#include "platform/qt/TBevel.h"
#include "platform/qt/TButton.h"
#include "platform/qt/TImage.h"
#include "platform/qt/TLabel.h"
#include "platform/qt/TPanel.h"
#include "platform/qt/TScrollBox.h"
#include "platform/qt/TTrackBar.h"

#include <QPixmap>

#include <map>
#include <stdexcept>

namespace varnelio {

namespace {

QFont FontOf(const TFontDescription& description) {
    QFont font;
    font.setFamilies({QString::fromStdString(description.Name)});
    font.setPointSize(description.Size);
    if (description.Bold) {
        font.setBold(true);
    }
    if (description.Underline) {
        font.setUnderline(true);
    }
    return font;
}

QRect RectOf(const TBounds& bounds) {
    return {bounds.Left, bounds.Top, bounds.Width, bounds.Height};
}

void LoadDialog(TOpenDialog& dialog, const TControlDescription& description) {
    dialog.setTitle(QString::fromStdString(description.Title));
    dialog.setFilter(QString::fromStdString(description.Filter));
    dialog.setFilterIndex(description.FilterIndex);
    dialog.setDefaultExt(QString::fromStdString(description.DefaultExt));
    dialog.setOptions(TOpenDialog::TOpenOptions::fromInt(static_cast<int>(description.Options)));
}

template <class T> TControlClass ClassOf(std::function<void(T&, const TControlDescription&)> load) {
    return {[](QWidget* parent) -> QObject* { return new T(parent); },
            [load](QObject& object, const TControlDescription& d) { load(static_cast<T&>(object), d); }};
}

std::map<std::string, TControlClass>& Classes() {
    static std::map<std::string, TControlClass> classes = {
        {"TPanel", ClassOf<TPanel>([](TPanel& panel, const TControlDescription& d) {
             panel.setAlign(d.AlignTo);
             panel.setBevelInner(d.Inner);
             panel.setBevelOuter(d.Outer);
         })},
        {"TLabel", ClassOf<TLabel>(LoadLabel)},
        {"TButton", ClassOf<TButton>(
                        [](TButton& button, const TControlDescription& d) { button.setCaption(d.Caption); })},
        {"TTrackBar", ClassOf<TTrackBar>([](TTrackBar& bar, const TControlDescription& d) {
             bar.setMin(d.Min);
             bar.setMax(d.Max);
             bar.setSingleStep(d.LineSize);
             bar.setPageStep(d.PageSize);
             bar.setPosition(d.Position);
             bar.setTickMarks(d.TickMarks);
             bar.setTickInterval(d.Frequency);
         })},
        {"TImage", ClassOf<TImage>([](TImage& image, const TControlDescription& d) {
             image.setAutoSize(d.SizesItself.value_or(false));
             image.setTransparent(d.IsTransparent);
             if (!d.PictureResource.empty()) {
                 image.setPicture(QPixmap(QString::fromStdString(":/varnelio/" + d.PictureResource)));
             }
         })},
        {"TScrollBox",
         ClassOf<TScrollBox>([](TScrollBox& box, const TControlDescription& d) { box.setAlign(d.AlignTo); })},
        {"TBevel",
         ClassOf<TBevel>([](TBevel& bevel, const TControlDescription& d) { bevel.setShape(d.BevelShape); })},
        {"TOpenPictureDialog", ClassOf<TOpenPictureDialog>(LoadDialog)},
        {"TSaveDialog", ClassOf<TSaveDialog>(LoadDialog)},
    };
    return classes;
}

// The settings every control has: its name and place first, then its class's own, then the rest.
void LoadPlace(QObject& object, const TControlDescription& d) {
    object.setObjectName(QString::fromStdString(d.Name));
    if (auto* control = qobject_cast<QWidget*>(&object)) {
        control->setGeometry(RectOf(d.Bounds));
    }
}

void LoadLooks(QObject& object, const TControlDescription& d) {
    auto* control = qobject_cast<QWidget*>(&object);
    if (control == nullptr) {
        return; // a dialog: not on the window
    }
    if (d.OwnFont) {
        control->setFont(FontOf(*d.OwnFont));
    }
    if (!d.HintText.empty()) {
        control->setToolTip(QString::fromStdString(d.HintText));
    }
    if (d.HandCursor) {
        control->setCursor(QCursor(Qt::PointingHandCursor));
    }
    if (!d.IsVisible) {
        control->setVisible(false);
    }
}

} // namespace

void RegisterControlClass(const std::string& className, TControlClass controlClass) {
    Classes()[className] = std::move(controlClass);
}

void LoadLabel(TLabel& label, const TControlDescription& description) {
    label.setText(QString::fromStdString(description.Caption));
    if (description.SizesItself) {
        label.setAutoSize(*description.SizesItself);
    }
    if (description.Wraps) {
        label.setWordWrap(true);
    }
}

void BuildForm(QWidget& form, const TFormDescription& description) {
    form.setObjectName(QString::fromStdString(description.Name));
    form.resize(description.ClientBounds.Width, description.ClientBounds.Height);
    form.setFont(FontOf(description.Font));
    form.setAcceptDrops(description.AcceptFiles);

    std::map<std::string, QWidget*> parents = {{description.Name, &form}};
    for (const TControlDescription& d : description.Controls) {
        const auto parent = parents.find(d.Parent);
        const auto controlClass = Classes().find(d.ClassName);
        if (parent == parents.end() || controlClass == Classes().end()) {
            throw std::logic_error("the window description cannot make " + d.Name);
        }
        auto* box = qobject_cast<TScrollBox*>(parent->second);
        QObject* made = controlClass->second.Make(box != nullptr ? nullptr : parent->second);
        LoadPlace(*made, d);
        controlClass->second.Load(*made, d);
        LoadLooks(*made, d);
        if (auto* control = qobject_cast<QWidget*>(made)) {
            if (box != nullptr) {
                box->setWidget(control);
            }
            parents[d.Name] = control;
        }
    }
    for (std::size_t i = 1; i < description.TabOrder.size(); ++i) {
        QWidget::setTabOrder(parents.at(description.TabOrder[i - 1]), parents.at(description.TabOrder[i]));
    }
}

} // namespace varnelio
