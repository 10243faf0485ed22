// The main of every GUI test program: one QApplication on the offscreen platform, in a private
// home, for all the tests of the program.

#include "tests/platform/qt/TempHome.h"

#include <QApplication>

#include <gtest/gtest.h>

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    qputenv("QT_QPA_PLATFORM", "offscreen");
    const varnelio::test::TempHome home;
    QApplication application(argc, argv);
    return RUN_ALL_TESTS();
}
