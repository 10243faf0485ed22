#pragma once
// Makes a form's controls from its description, each of the class it names: the classes of this
// layer, and those another library registers (a control of its own, made with the same common
// settings: name, place, size, font, hint, cursor, visibility).

#include "platform/core/FormDescription.h"

#include <functional>
#include <string>

namespace varnelio {

class TControl;
class TLabel;

// How a class's controls are made inside their parent, and how they take their class's own
// settings (once placed).
struct TControlClass {
    std::function<TControl*(TControl* parent)> Make;
    std::function<void(TControl& control, const TControlDescription& description)> Load;
};

void RegisterControlClass(const std::string& className, TControlClass controlClass);
// The same for a class T made with its parent, whose own settings load takes.
template <class T>
void RegisterControlClassOf(const std::string& className,
                            std::function<void(T& control, const TControlDescription& description)> load) {
    RegisterControlClass(className, {[](TControl* parent) -> TControl* { return new T(parent); },
                                     [load](TControl& control, const TControlDescription& description) {
                                         load(static_cast<T&>(control), description);
                                     }});
}

// A label's own settings: its text, AutoSize and word wrap.
void LoadLabel(TLabel& label, const TControlDescription& description);

// Names the form, gives it its font and makes its controls, in the description's order; the tab stops
// are visited in the description's tab order. Throws std::logic_error for a class nobody
// registered or a parent that comes after its child.
void BuildForm(TControl& form, const TFormDescription& description);

} // namespace varnelio
