#pragma once
// The screen's cursor for the whole application and the numbered cursor list.
//
//   Screen->setCursor(crHourGlass);     // long work
//   Screen->setCursor(crDefault);       // each control's own cursor again
//   Screen->setCursors(5, LoadCursorResource("HAND"));

#include <map>
#include <string>

namespace varnelio {

using TCursor = int;
using TCursorHandle = void*; // an HCURSOR
inline constexpr TCursor crDefault = 0;
inline constexpr TCursor crArrow = -2;
inline constexpr TCursor crHourGlass = -11;
inline constexpr TCursor crHandPoint = -21;

class TScreen {
public:
    TCursor Cursor() const { return cursor_; }
    // Any cursor but crDefault overrides every window's cursor until crDefault is set again.
    void setCursor(TCursor cursor);
    // The cursor a window shows now: the override, or nullptr for the window's own.
    TCursorHandle Override() const;

    // The cursor of a number; the arrow for a number with no cursor.
    TCursorHandle Cursors(TCursor index) const;
    void setCursors(TCursor index, TCursorHandle cursor);

private:
    TCursor cursor_ = crDefault;
    std::map<TCursor, TCursorHandle> own_;
};

extern TScreen* const Screen;

// A cursor of the program's resources by name ("HAND"); nullptr when missing.
TCursorHandle LoadCursorResource(const std::string& name);

} // namespace varnelio
