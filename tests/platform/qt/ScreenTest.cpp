/*
 * Checks how the screen object's cursor numbers map to Qt cursors. Setting the wait cursor
 * installs an application-wide override in Qt, and the default cursor removes it. Cursors loaded
 * by resource name can be registered under a number and taken away again.
 */
#include "platform/qt/Screen.h"

#include <QBitmap>
#include <QGuiApplication>

#include <gtest/gtest.h>

namespace varnelio {
namespace {

TEST(ScreenCursor, TheWaitCursorCoversTheApplicationUntilTheDefaultComesBack) {
    Screen->setCursor(crHourGlass);
    ASSERT_NE(QGuiApplication::overrideCursor(), nullptr);
    EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::WaitCursor);
    // Asking twice does not stack: one crDefault takes it off.
    Screen->setCursor(crHourGlass);
    Screen->setCursor(crDefault);
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    EXPECT_EQ(Screen->Cursor(), crDefault);
}

TEST(ScreenCursor, TheHandResourceIsA32By32MonochromeCursorPointingFromTheFingertip) {
    const std::optional<QCursor> hand = LoadCursorResource("HAND");
    ASSERT_TRUE(hand.has_value());
    EXPECT_EQ(hand->shape(), Qt::BitmapCursor);
    EXPECT_EQ(hand->hotSpot(), QPoint(5, 0));
    EXPECT_EQ(hand->bitmap().size(), QSize(32, 32));
    EXPECT_EQ(hand->mask().size(), QSize(32, 32));
    // The hot spot is on the drawing, not beside it.
    EXPECT_EQ(hand->mask().toImage().pixelIndex(5, 0), 1);
}

TEST(ScreenCursor, AMissingResourceRemovesTheNumberAndLeavesTheArrow) {
    EXPECT_FALSE(LoadCursorResource("NOPE").has_value());
    Screen->setCursors(5, LoadCursorResource("HAND"));
    EXPECT_TRUE(Screen->HasCursor(5));
    // An unknown name loads as an empty optional, and storing that clears number 5 instead of
    // keeping the hand registered above.
    Screen->setCursors(5, LoadCursorResource("NOPE"));
    EXPECT_FALSE(Screen->HasCursor(5));
    // Asking for a number without a cursor still gives a usable one, the arrow.
    EXPECT_EQ(Screen->Cursors(5).shape(), Qt::ArrowCursor);
    EXPECT_EQ(Screen->Cursors(crHandPoint).shape(), Qt::PointingHandCursor);
}

} // namespace
} // namespace varnelio
