#pragma once
// Docking of child controls to the sides of their parent, as a window description states it with
// each control's Align: top, bottom, left and right controls in that order take a strip of the
// room that is left (keeping their height or width), then client controls fill what remains.
// Hidden controls take no room.

#include "platform/core/FormDescription.h"

#include <QRect>

class QWidget;

namespace varnelio {

// A control that a window description can dock.
class TAlignable {
public:
    virtual ~TAlignable() = default;
    virtual TAlign Align() const = 0;
};

// Places the direct children of parent that are TAlignable inside room.
void AlignControls(QWidget& parent, QRect room);

} // namespace varnelio
