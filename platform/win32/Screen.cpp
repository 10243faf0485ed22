/*
 * Keeps one application-wide cursor and a list of numbered ones. Override tells what must be shown
 * now: nullptr at crDefault, otherwise a handle found by number. Positive numbers come from the
 * list filled by setCursors, negative ones from the system.
 */
#include "platform/win32/Screen.h"

#include "platform/core/windows/WideText.h"

#include <windows.h>

namespace varnelio {

namespace {

HCURSOR SystemCursor(TCursor cursor) {
    switch (cursor) {
    case crHourGlass:
        return LoadCursorW(nullptr, IDC_WAIT);
    case crHandPoint:
        return LoadCursorW(nullptr, IDC_HAND);
    default:
        return LoadCursorW(nullptr, IDC_ARROW);
    }
}

TScreen screen;

} // namespace

TScreen* const Screen = &screen;

void TScreen::setCursor(TCursor cursor) {
    cursor_ = cursor;
    if (cursor == crDefault) {
        // The window under the mouse sets its own again.
        POINT at;
        GetCursorPos(&at);
        // Putting the mouse back where it is makes the system ask the window below for its cursor,
        // without waiting for a real move.
        SetCursorPos(at.x, at.y);
        return;
    }
    // Shows the new cursor at once, even if the mouse stays still.
    SetCursor(static_cast<HCURSOR>(Override()));
}

TCursorHandle TScreen::Override() const {
    if (cursor_ == crDefault) {
        return nullptr;
    }
    return cursor_ > 0 ? Cursors(cursor_) : SystemCursor(cursor_);
}

TCursorHandle TScreen::Cursors(TCursor index) const {
    const auto own = own_.find(index);
    // A null entry, as left by a resource that failed to load, counts as missing and gives the
    // arrow.
    if (own != own_.end() && own->second != nullptr) {
        return own->second;
    }
    return index > 0 ? SystemCursor(crArrow) : SystemCursor(index);
}

void TScreen::setCursors(TCursor index, TCursorHandle cursor) {
    own_[index] = cursor;
}

TCursorHandle LoadCursorResource(const std::string& name) {
    return LoadCursorW(GetModuleHandleW(nullptr), Wide(name).c_str());
}

} // namespace varnelio
