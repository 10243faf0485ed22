#pragma once
// A bevel: a lowered line drawn along one edge of its box (only the shapes a description uses).

#include "platform/core/FormDescription.h"

#include <QWidget>

namespace varnelio {

class TBevel : public QWidget {
    Q_OBJECT
public:
    explicit TBevel(QWidget* parent = nullptr);

    TBevelShape Shape() const { return shape_; }
    void setShape(TBevelShape shape);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    TBevelShape shape_ = bsBox;
};

} // namespace varnelio
