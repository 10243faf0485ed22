#include "platform/qt/Screen.h"

#include <QBitmap>
#include <QCoreApplication>
#include <QFile>
#include <QGuiApplication>
#include <QRegularExpression>

namespace varnelio {

namespace {

TScreen screenInstance;

std::optional<Qt::CursorShape> PredefinedShape(TCursor index) {
    switch (index) {
    case crDefault:
    case crArrow:
        return Qt::ArrowCursor;
    case crHourGlass:
        return Qt::WaitCursor;
    case crHandPoint:
        return Qt::PointingHandCursor;
    default:
        return std::nullopt;
    }
}

// The hot spot is written in the bitmap file itself ("#define NAME_x_hot 5"), as X bitmaps do.
std::optional<int> HotSpotCoordinate(const QString& text, const QString& axis) {
    // For axis "x", "#define HAND_x_hot 5" matches at "_x_hot 5" and gives 5, whatever name
    // precedes it.
    const QRegularExpression pattern(QStringLiteral("_%1_hot\\s+(\\d+)").arg(axis));
    const QRegularExpressionMatch match = pattern.match(text);
    if (!match.hasMatch()) {
        return std::nullopt;
    }
    return match.captured(1).toInt();
}

} // namespace

TScreen* const Screen = &screenInstance;

void TScreen::setCursor(TCursor cursor) {
    // Setting the same cursor twice does not nest: a single crDefault still ends it.
    if (cursor == cursor_) {
        return;
    }
    // Qt stacks override cursors, so the old one is popped before the new one is pushed. Going
    // from crHourGlass to crHandPoint without this would leave the wait cursor showing after
    // crDefault.
    if (cursor_ != crDefault) {
        QGuiApplication::restoreOverrideCursor();
    }
    cursor_ = cursor;
    if (cursor_ != crDefault) {
        QGuiApplication::setOverrideCursor(Cursors(cursor_));
    }
}

QCursor TScreen::Cursors(TCursor index) const {
    if (const auto shape = PredefinedShape(index)) {
        return QCursor(*shape);
    }
    const auto found = own_.find(index);
    return found != own_.end() ? found->second : QCursor(Qt::ArrowCursor);
}

bool TScreen::HasCursor(TCursor index) const {
    return PredefinedShape(index).has_value() || own_.contains(index);
}

void TScreen::setCursors(TCursor index, std::optional<QCursor> cursor) {
    // Predefined numbers cannot be replaced or removed; such a call changes nothing.
    if (PredefinedShape(index)) {
        return;
    }
    if (cursor) {
        // The static's initializer runs once, when the first cursor is stored, so the cleanup is
        // registered a single time.
        static const bool releaseWithQt = [] {
            // Cursor images belong to the GUI: they go with it, not at the end of the process.
            qAddPostRoutine([] { Screen->own_.clear(); });
            return true;
        }();
        (void)releaseWithQt;
        own_.insert_or_assign(index, *cursor);
    } else {
        own_.erase(index);
    }
}

std::optional<QCursor> LoadCursorResource(const std::string& name) {
    const QString base = QStringLiteral(":/cursors/") + QString::fromStdString(name);
    QFile file(base + QStringLiteral(".xbm"));
    if (!file.open(QIODevice::ReadOnly)) {
        return std::nullopt;
    }
    const QByteArray text = file.readAll();
    const QBitmap image = QBitmap::fromImage(QImage::fromData(text, "XBM"));
    const QBitmap mask(base + QStringLiteral("-mask.xbm"));
    const auto hotX = HotSpotCoordinate(QString::fromLatin1(text), QStringLiteral("x"));
    const auto hotY = HotSpotCoordinate(QString::fromLatin1(text), QStringLiteral("y"));
    // QCursor needs image and mask of one size. The hot spot counts from 0, so in an image 32 wide
    // 31 is the last x accepted.
    if (image.isNull() || mask.isNull() || image.size() != mask.size() || !hotX || !hotY ||
        *hotX >= image.width() || *hotY >= image.height()) {
        return std::nullopt;
    }
    return QCursor(image, mask, *hotX, *hotY);
}

} // namespace varnelio
