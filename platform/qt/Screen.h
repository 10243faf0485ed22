#pragma once
// The screen's cursor for the whole application and the numbered cursor list.
//
//   Screen->setCursor(crHourGlass);     // long work
//   Screen->setCursor(crDefault);       // each control's own cursor again
//   Screen->setCursors(5, LoadCursorResource("HAND"));
//   label->setCursor(Screen->Cursors(5));

#include <QCursor>

#include <map>
#include <optional>
#include <string>

namespace varnelio {

using TCursor = int;
// The predefined numbers are 0 and below; the program's own cursors take positive numbers.
inline constexpr TCursor crDefault = 0;
inline constexpr TCursor crArrow = -2;
inline constexpr TCursor crHourGlass = -11;
inline constexpr TCursor crHandPoint = -21;

class TScreen {
public:
    TCursor Cursor() const { return cursor_; }
    // Any cursor but crDefault overrides every window's cursor until crDefault is set again.
    void setCursor(TCursor cursor);

    // The cursor of a number; the default arrow for a number with no cursor.
    QCursor Cursors(TCursor index) const;
    bool HasCursor(TCursor index) const;
    // Replaces the cursor of a number; nullopt removes it.
    void setCursors(TCursor index, std::optional<QCursor> cursor);

private:
    TCursor cursor_ = crDefault;
    std::map<TCursor, QCursor> own_;
};

extern TScreen* const Screen;

// A 32 x 32 monochrome cursor of the program's resources: image ":/cursors/NAME.xbm" (its hot spot
// is the XBM's own NAME_x_hot and NAME_y_hot), mask ":/cursors/NAME-mask.xbm"; nullopt when
// missing or inconsistent.
std::optional<QCursor> LoadCursorResource(const std::string& name);

} // namespace varnelio
