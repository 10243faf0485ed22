#pragma once
// The main window as the toolkits build it: every control of TForm1 with its parent, place, size,
// docking, texts and settings (Unit1.h says what each one is for).

#include "platform/core/FormDescription.h"

namespace varnelio {

const TFormDescription& Form1Description();

} // namespace varnelio
