#pragma once
// An image view: shows its picture at its natural size at its top-left corner. With AutoSize it
// takes the picture's size; with Transparent, a bitmap's pixels of the colour of its bottom-left
// pixel let the parent show through.
//
//   Image4->Picture().LoadFromFile(path);
//   Image4->PictureChanged();          // after every change made through Picture()

#include "platform/core/TPicture.h"

#include <QImage>
#include <QPixmap>
#include <QWidget>

namespace varnelio {

class TImage : public QWidget {
    Q_OBJECT
public:
    explicit TImage(QWidget* parent = nullptr);

    TPicture& Picture() { return picture_; }
    const TPicture& Picture() const { return picture_; }
    void PictureChanged();
    // A picture given by the window description.
    void setPicture(const QPixmap& pixmap);

    bool AutoSize() const { return autoSize_; }
    void setAutoSize(bool autoSize);
    bool Transparent() const { return transparent_; }
    void setTransparent(bool transparent);

    // What the view paints (decoding the picture when needed); null when the picture is empty.
    const QImage& Shown();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    TPicture picture_;
    bool autoSize_ = false;
    bool transparent_ = false;
    QImage shown_;
    bool stale_ = true;
};

} // namespace varnelio
