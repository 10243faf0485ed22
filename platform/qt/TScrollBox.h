#pragma once
// A scroll box: a scroll area that docks by its Align, shows its one control at its natural size
// at the top-left corner and scrolls when the control is larger. Never a tab stop.

#include "platform/qt/Align.h"

#include <QScrollArea>

namespace varnelio {

class TScrollBox : public QScrollArea, public TAlignable {
    Q_OBJECT
public:
    explicit TScrollBox(QWidget* parent = nullptr);

    TAlign Align() const override { return align_; }
    void setAlign(TAlign align) { align_ = align; }
    int Height() const { return height(); }
    void setHeight(int height) { resize(width(), height); }

private:
    TAlign align_ = alNone;
};

} // namespace varnelio
