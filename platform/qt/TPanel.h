#pragma once
// A panel: a box whose bevels (outer, then inner) are each one pixel of lowered or raised edge,
// that docks by its Align and docks its own aligned children inside its bevels.

#include "platform/qt/Align.h"

#include <QWidget>

namespace varnelio {

class TPanel : public QWidget, public TAlignable {
    Q_OBJECT
public:
    explicit TPanel(QWidget* parent = nullptr);

    TAlign Align() const override { return align_; }
    void setAlign(TAlign align) { align_ = align; }
    TBevelCut BevelOuter() const { return bevelOuter_; }
    void setBevelOuter(TBevelCut cut);
    TBevelCut BevelInner() const { return bevelInner_; }
    void setBevelInner(TBevelCut cut);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void UpdateBorder();

    TAlign align_ = alNone;
    TBevelCut bevelOuter_ = bvRaised;
    TBevelCut bevelInner_ = bvNone;
};

} // namespace varnelio
