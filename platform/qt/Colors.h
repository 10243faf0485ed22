#pragma once
// Colours by the names a window description uses.

#include <QColor>

namespace varnelio {

using TColor = QColor;

inline const TColor clBlack{0, 0, 0};
inline const TColor clBlue{0, 0, 255};
inline const TColor clPurple{128, 0, 128};
inline const TColor clWhite{255, 255, 255};

} // namespace varnelio
