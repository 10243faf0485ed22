#include "platform/win32/TImage.h"

#include "platform/core/windows/WideText.h"

#include <cstring>
#include <memory>

namespace varnelio {

namespace {

// A bitmap resource as 24-bit rows, top first.
TBitmap BitmapOfResource(const std::string& name) {
    TBitmap bitmap;
    HBITMAP handle = static_cast<HBITMAP>(
        LoadImageW(GetModuleHandleW(nullptr), Wide(name).c_str(), IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION));
    if (handle == nullptr) {
        return bitmap;
    }
    BITMAP info;
    GetObjectW(handle, sizeof info, &info);
    bitmap.SetPixelFormat(TPixelFormat::pf24bit);
    bitmap.SetSize(info.bmWidth, info.bmHeight);
    BITMAPINFO format{};
    format.bmiHeader.biSize = sizeof format.bmiHeader;
    format.bmiHeader.biWidth = info.bmWidth;
    format.bmiHeader.biHeight = -info.bmHeight;
    format.bmiHeader.biPlanes = 1;
    format.bmiHeader.biBitCount = 24;
    format.bmiHeader.biCompression = BI_RGB;
    HDC dc = GetDC(nullptr);
    GetDIBits(dc, handle, 0, static_cast<UINT>(info.bmHeight), bitmap.ScanLine(0), &format, DIB_RGB_COLORS);
    ReleaseDC(nullptr, dc);
    DeleteObject(handle);
    return bitmap;
}

} // namespace

TImage::TImage(TControl* parent) : TControl(parent) {
    MakeWindow(OwnClass(), WS_VISIBLE, 0);
}

void TImage::PictureChanged() {
    stale_ = true;
    if (autoSize_ && picture_.Graphic() != nullptr) {
        SetBounds(Left(), Top(), picture_.Width(), picture_.Height());
    }
    InvalidateRect(Handle(), nullptr, TRUE);
}

void TImage::setPictureResource(const std::string& name) {
    TBitmap bitmap = BitmapOfResource(name);
    if (bitmap.Width() == 0) {
        picture_.Clear();
    } else {
        picture_.SetGraphic(std::make_unique<TBitmap>(std::move(bitmap)));
    }
    PictureChanged();
}

void TImage::setAutoSize(bool autoSize) {
    autoSize_ = autoSize;
    if (autoSize_ && picture_.Graphic() != nullptr) {
        SetBounds(Left(), Top(), picture_.Width(), picture_.Height());
    }
}

void TImage::setTransparent(bool transparent) {
    transparent_ = transparent;
    PictureChanged();
}

const TBitmap& TImage::Shown() {
    if (stale_) {
        stale_ = false;
        shown_ = TBitmap();
        TGraphic* graphic = picture_.Graphic();
        if (graphic != nullptr && !graphic->Empty()) {
            shown_.SetPixelFormat(TPixelFormat::pf24bit);
            shown_.SetSize(graphic->Width(), graphic->Height());
            graphic->Draw(shown_);
            if (transparent_ && dynamic_cast<TBitmap*>(graphic) != nullptr) {
                const COLORREF face = GetSysColor(COLOR_BTNFACE);
                const std::uint8_t* corner = shown_.ScanLine(shown_.Height() - 1);
                const std::uint8_t key[3] = {corner[0], corner[1], corner[2]};
                for (int y = 0; y < shown_.Height(); ++y) {
                    std::uint8_t* pixel = shown_.ScanLine(y);
                    for (int x = 0; x < shown_.Width(); ++x, pixel += 3) {
                        if (std::memcmp(pixel, key, 3) == 0) {
                            pixel[0] = GetBValue(face);
                            pixel[1] = GetGValue(face);
                            pixel[2] = GetRValue(face);
                        }
                    }
                }
            }
        }
    }
    return shown_;
}

LRESULT TImage::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_PAINT) {
        PAINTSTRUCT paint;
        HDC dc = BeginPaint(Handle(), &paint);
        const TBitmap& image = Shown();
        if (image.Width() > 0) {
            BITMAPINFO format{};
            format.bmiHeader.biSize = sizeof format.bmiHeader;
            format.bmiHeader.biWidth = image.Width();
            format.bmiHeader.biHeight = -image.Height(); // rows top first
            format.bmiHeader.biPlanes = 1;
            format.bmiHeader.biBitCount = 24;
            format.bmiHeader.biCompression = BI_RGB;
            SetDIBitsToDevice(dc, 0, 0, static_cast<DWORD>(image.Width()), static_cast<DWORD>(image.Height()),
                              0, 0, 0, static_cast<UINT>(image.Height()), image.ScanLine(0), &format,
                              DIB_RGB_COLORS);
        }
        EndPaint(Handle(), &paint);
        return 0;
    }
    return TControl::WindowProc(message, wParam, lParam);
}

} // namespace varnelio
