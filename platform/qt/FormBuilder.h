#pragma once
// Makes a form's controls from its description, each of the class it names: the classes of this
// layer, and those another library registers (a control of its own, made with the same common
// settings: name, place, size, font, hint, cursor, visibility).
//
//   RegisterControlClassOf<TUrlLabel>("TUrlLabel", [](TUrlLabel& label, const TControlDescription& d) {
//       LoadLabel(label, d);
//       label.setURL(d.Address);
//   });

#include "platform/core/FormDescription.h"

#include <functional>
#include <string>

class QObject;
class QWidget;

namespace varnelio {

class TLabel;

// How a class's controls are made for their parent (none for the one control of a scroll box,
// which takes it afterwards), and how they take their class's own settings (once placed).
struct TControlClass {
    std::function<QObject*(QWidget* parent)> Make;
    std::function<void(QObject& control, const TControlDescription& description)> Load;
};

void RegisterControlClass(const std::string& className, TControlClass controlClass);
// The same for a class T made with its parent, whose own settings load takes.
template <class T>
void RegisterControlClassOf(const std::string& className,
                            std::function<void(T& control, const TControlDescription& description)> load) {
    RegisterControlClass(className, {[](QWidget* parent) -> QObject* { return new T(parent); },
                                     [load](QObject& control, const TControlDescription& description) {
                                         load(static_cast<T&>(control), description);
                                     }});
}

// A label's own settings: its text, AutoSize and word wrap.
void LoadLabel(TLabel& label, const TControlDescription& description);

// Sets the settings every window has (name, size, font, drops) and makes its controls, in the
// description's order; a TForm sets its own besides (TForm::Build). Throws
// std::logic_error for a class nobody registered or a parent that comes after its child.
void BuildForm(QWidget& form, const TFormDescription& description);

} // namespace varnelio
