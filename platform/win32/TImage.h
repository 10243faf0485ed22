#pragma once
// An image view: shows its picture at its natural size at its top-left corner. With AutoSize it
// takes the picture's size; with Transparent, a bitmap's pixels of the colour of its bottom-left
// pixel let the parent show through.
//
//   Image4->Picture().LoadFromFile(path);
//   Image4->PictureChanged();          // after every change made through Picture()

#include "platform/core/TBitmap.h"
#include "platform/core/TPicture.h"
#include "platform/win32/TControl.h"

#include <string>

namespace varnelio {

class TImage : public TControl {
public:
    explicit TImage(TControl* parent);

    TPicture& Picture() { return picture_; }
    const TPicture& Picture() const { return picture_; }
    void PictureChanged();
    // A bitmap of the program's resources, by name ("LOGO").
    void setPictureResource(const std::string& name);

    bool AutoSize() const { return autoSize_; }
    void setAutoSize(bool autoSize);
    bool Transparent() const { return transparent_; }
    void setTransparent(bool transparent);

    // What the view paints, 24-bit (decoding the picture when needed); width 0 when empty.
    const TBitmap& Shown();

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    TPicture picture_;
    bool autoSize_ = false;
    bool transparent_ = false;
    TBitmap shown_;
    bool stale_ = true;
};

} // namespace varnelio
