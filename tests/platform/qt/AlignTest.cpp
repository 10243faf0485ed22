/*
 * Checks the rectangles that AlignControls gives a parent's panels and the room that bevels leave
 * inside a panel. Child builds each panel with its alignment and starting bounds, and the tests
 * read back the resulting geometry.
 */
#include "platform/qt/Align.h"
#include "platform/qt/TPanel.h"

#include <gtest/gtest.h>

namespace varnelio {
namespace {

TPanel* Child(QWidget& parent, TAlign align, QRect bounds) {
    auto* child = new TPanel(&parent);
    child->setAlign(align);
    child->setGeometry(bounds);
    return child;
}

TEST(AlignControls, SidesTakeTheirStripsInOrderAndTheClientTheRest) {
    QWidget parent;
    TPanel* client = Child(parent, alClient, {0, 0, 10, 10});
    TPanel* right = Child(parent, alRight, {0, 0, 100, 10});
    TPanel* top = Child(parent, alTop, {0, 0, 10, 50});
    TPanel* hiddenTop = Child(parent, alTop, {0, 0, 10, 70});
    hiddenTop->hide();
    TPanel* free = Child(parent, alNone, {5, 6, 7, 8});

    // The top strip is cut first although it was created after the others: it spans all 398
    // pixels. The right one then has 298 - 50 = 248 pixels of height and starts at 1 + 398 - 100 =
    // 299.
    AlignControls(parent, QRect(1, 1, 398, 298));
    EXPECT_EQ(top->geometry(), QRect(1, 1, 398, 50));
    EXPECT_EQ(right->geometry(), QRect(299, 51, 100, 248));
    EXPECT_EQ(client->geometry(), QRect(1, 51, 298, 248));
    EXPECT_EQ(hiddenTop->geometry(), QRect(0, 0, 10, 70));
    EXPECT_EQ(free->geometry(), QRect(5, 6, 7, 8));
}

TEST(TPanel, EachBevelTakesOnePixelOfTheRoomForItsChildren) {
    QWidget form;
    TPanel* panel = Child(form, alNone, {0, 0, 200, 100});
    panel->setBevelOuter(bvLowered);
    panel->setBevelInner(bvLowered);
    // Two bevels take 2 pixels from each side: 200 - 4 = 196 and 100 - 4 = 96.
    EXPECT_EQ(panel->contentsRect(), QRect(2, 2, 196, 96));
    panel->setBevelInner(bvNone);
    EXPECT_EQ(panel->contentsRect(), QRect(1, 1, 198, 98));
}

} // namespace
} // namespace varnelio
