/*
 * Turns a form description into live controls through a table from class name to a pair of
 * functions, one that makes the control and one that loads its class's own settings. BuildForm
 * walks the description once: it looks up parent and class, makes, names and places the control,
 * then loads the class settings and the common looks. Each finished control is recorded by name so
 * that later entries can be placed inside it. A class must therefore be registered before the
 * BuildForm that uses it, and a parent described before its children.
 */
#include "platform/win32/FormBuilder.h"

#include "platform/win32/FileDialogs.h"
#include "platform/win32/TBevel.h"
#include "platform/win32/TButton.h"
#include "platform/win32/TImage.h"
#include "platform/win32/TLabel.h"
#include "platform/win32/TPanel.h"
#include "platform/win32/TScrollBox.h"
#include "platform/win32/TTrackBar.h"

#include <algorithm>
#include <cctype>
#include <map>
#include <stdexcept>

namespace varnelio {

namespace {

// Make and Load are built from the same T, which is what makes the static_cast valid: Load must be
// given only a control that this entry's Make returned.
template <class T> TControlClass ClassOf(std::function<void(T&, const TControlDescription&)> load) {
    return {[](TControl* parent) -> TControl* { return new T(parent); },
            [load](TControl& control, const TControlDescription& d) { load(static_cast<T&>(control), d); }};
}

// Takes the base class, so one function serves both the open picture dialog and the save dialog.
void LoadDialog(TOpenDialog& dialog, const TControlDescription& d) {
    dialog.setTitle(d.Title);
    dialog.setFilter(d.Filter);
    dialog.setFilterIndex(d.FilterIndex);
    dialog.setDefaultExt(d.DefaultExt);
    dialog.setOptions(d.Options);
}

// "logo.bmp" is the resource LOGO.
std::string ResourceName(const std::string& file) {
    // Cuts at the first ".", so "logo.small.bmp" also gives LOGO; a name without "." is kept
    // whole.
    std::string name = file.substr(0, file.find('.'));
    std::ranges::transform(name, name.begin(),
                           [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return name;
}

// The table is a local static, built on first use, so a registration made while other globals are
// still being initialised finds it ready.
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
             bar.setLineSize(d.LineSize);
             bar.setPageSize(d.PageSize);
             bar.setTickMarks(d.TickMarks);
             bar.setFrequency(d.Frequency);
             // The position goes in last, when the range it belongs to is already set.
             bar.setPosition(d.Position);
         })},
        {"TImage", ClassOf<TImage>([](TImage& image, const TControlDescription& d) {
             // An image without a stated AutoSize gets false, whereas LoadLabel leaves a label at
             // its own default.
             image.setAutoSize(d.SizesItself.value_or(false));
             image.setTransparent(d.IsTransparent);
             if (!d.PictureResource.empty()) {
                 image.setPictureResource(ResourceName(d.PictureResource));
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

void LoadLooks(TControl& control, const TControlDescription& d) {
    // Without a font of its own the control is left with the one it already has.
    if (d.OwnFont) {
        control.setFont(*d.OwnFont);
    }
    control.setHint(d.HintText);
    if (d.HandCursor) {
        control.setCursor(Screen->Cursors(crHandPoint));
    }
    if (!d.IsVisible) {
        control.setVisible(false);
    }
}

} // namespace

void RegisterControlClass(const std::string& className, TControlClass controlClass) {
    // Registering a name again replaces the earlier entry, the built-in ones included.
    Classes()[className] = std::move(controlClass);
}

void LoadLabel(TLabel& label, const TControlDescription& description) {
    // Sizing and wrapping are set before the caption, so the text arrives under its final rules.
    if (description.SizesItself) {
        label.setAutoSize(*description.SizesItself);
    }
    if (description.Wraps) {
        label.setWordWrap(true);
    }
    label.setCaption(description.Caption);
}

void BuildForm(TControl& form, const TFormDescription& description) {
    form.setName(description.Name);
    form.setFont(description.Font);

    // The form stands in the map under its own name, so top-level controls find it as their parent
    // like any other.
    std::map<std::string, TControl*> parents = {{description.Name, &form}};
    for (const TControlDescription& d : description.Controls) {
        const auto parent = parents.find(d.Parent);
        const auto controlClass = Classes().find(d.ClassName);
        // Checked before anything is made for this entry, so neither iterator is used when its
        // lookup failed.
        if (parent == parents.end() || controlClass == Classes().end()) {
            throw std::logic_error("the window description cannot make " + d.Name);
        }
        TControl* made = controlClass->second.Make(parent->second);
        made->setName(d.Name);
        made->SetBounds(d.Bounds.Left, d.Bounds.Top, d.Bounds.Width, d.Bounds.Height);
        controlClass->second.Load(*made, d);
        LoadLooks(*made, d);
        parents[d.Name] = made;
    }
    // Tab follows the windows' order among their siblings: the tab stops go last, in tab order.
    for (const std::string& name : description.TabOrder) {
        // Each stop is sent below all its siblings in turn: for A, B, C the last one moved, C,
        // ends lowest, leaving the order A, B, C. A name that was not built makes at() throw
        // std::out_of_range.
        SetWindowPos(parents.at(name)->Handle(), HWND_BOTTOM, 0, 0, 0, 0,
                     SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    }
}

} // namespace varnelio
