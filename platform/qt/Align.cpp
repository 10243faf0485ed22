#include "platform/qt/Align.h"

#include <QWidget>

namespace varnelio {

void AlignControls(QWidget& parent, QRect room) {
    for (TAlign kind : {alTop, alBottom, alLeft, alRight, alClient}) {
        for (QObject* object : parent.children()) {
            auto* control = qobject_cast<QWidget*>(object);
            auto* alignable = dynamic_cast<TAlignable*>(object);
            if (control == nullptr || alignable == nullptr || control->isHidden() ||
                alignable->Align() != kind) {
                continue;
            }
            const QSize size = control->size();
            switch (kind) {
            case alTop:
                control->setGeometry(room.left(), room.top(), room.width(), size.height());
                room.setTop(room.top() + size.height());
                break;
            case alBottom:
                // QRect's bottom() is the last row inside, hence the + 1: in a room of rows 0 to
                // 99, a control 20 high goes to y 80 and bottom becomes 79.
                control->setGeometry(room.left(), room.bottom() + 1 - size.height(), room.width(),
                                     size.height());
                room.setBottom(room.bottom() - size.height());
                break;
            case alLeft:
                control->setGeometry(room.left(), room.top(), size.width(), room.height());
                room.setLeft(room.left() + size.width());
                break;
            case alRight:
                control->setGeometry(room.right() + 1 - size.width(), room.top(), size.width(),
                                     room.height());
                room.setRight(room.right() - size.width());
                break;
            case alClient:
                // The room is not reduced here, so several client controls get the same rectangle.
                control->setGeometry(room);
                break;
            case alNone:
                break;
            }
        }
    }
}

} // namespace varnelio
